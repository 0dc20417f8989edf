#include "ExperimentFile.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#include "Format.h"

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#define TAVREL_HAVE_FSYNC 1
#endif

namespace tavrel::files {

namespace fs = std::filesystem;
using tavrel::text::Format;

namespace {

std::string PointKeyword(int32_t i) { return Format("MKPOINT%d=", {i}); }
std::string TextKeyword(int32_t i) { return Format("MKTEXT%d=", {i}); }

size_t Digits(int32_t v) { return Format("%d", {v}).size(); }

std::string ErrnoText(int e) { return std::generic_category().message(e); }

// Samples on disk are little-endian whatever the machine.
void ToLittleEndian(int16_t* s, size_t n)
{
    if constexpr (std::endian::native == std::endian::big) {
        for (size_t i = 0; i < n; ++i)
        {
            const auto u = static_cast<uint16_t>(s[i]);
            s[i] = static_cast<int16_t>(static_cast<uint16_t>((u >> 8) | (u << 8)));
        }
    } else {
        (void)s;
        (void)n;
    }
}

}  // namespace

int32_t MaxMarkersInHeader()
{
    // Each pair costs at least its two keywords and two CR LFs; the text ends at byte 8189.
    static const int32_t max = [] {
        size_t used = 0;
        int32_t n = 0;
        for (;; ++n) {
            const size_t pair = PointKeyword(n).size() + TextKeyword(n).size() + 4;
            if (used + pair > static_cast<size_t>(kHeaderSize - 1))
                return n;
            used += pair;
        }
    }();
    return max;
}

int32_t BuildHeader(char* header, int32_t numPoints, const std::vector<TMarker>& markers,
                    const ArrayFullWarning& warn)
{
    std::memset(header, 0, kHeaderBytes);
    const size_t room = kHeaderSize - 1;  // the helpers keep the text within bytes 0..8189
    const int32_t total = static_cast<int32_t>(std::min<size_t>(markers.size(), INT32_MAX));

    // Work out how many whole pairs fit before writing, because NMARKERS comes first and must
    // count only the pairs that follow it.
    const size_t fixed = Format("NPOINTS=%d\r\n", {numPoints}).size() + 9 + 2;  // + NMARKERS=
    size_t pairs = 0;
    int32_t stored = 0;
    for (int32_t i = 0; i < total; ++i) {
        const TMarker& m = markers[static_cast<size_t>(i)];
        const size_t pair = PointKeyword(i).size() + Digits(m.Index) + 2 + TextKeyword(i).size() +
                            m.Text.size() + 2;
        if (fixed + Digits(i + 1) + pairs + pair > room)
            break;
        pairs += pair;
        stored = i + 1;
    }

    // Nothing below can overflow any more, so the helpers get no warning to pass on.
    const ArrayFullWarning none;
    AppendInt(header, kHeaderSize, "NPOINTS=", numPoints, none);
    AppendInt(header, kHeaderSize, "NMARKERS=", stored, none);
    for (int32_t i = 0; i < stored; ++i) {
        const TMarker& m = markers[static_cast<size_t>(i)];
        AppendInt(header, kHeaderSize, PointKeyword(i), m.Index, none);
        AppendStr(header, kHeaderSize, TextKeyword(i), m.Text, none);
    }
    if (stored < total && warn)
        warn();
    return stored;
}

ExperimentHeader ParseHeader(const char* header)
{
    ExperimentHeader h;
    int32_t numPoints = 0;
    ReadInt(header, kHeaderSize, "NPOINTS=", numPoints);
    if (numPoints < 0) {
        h.Warnings.push_back(Format("NPOINTS=%d is negative; read as 0", {numPoints}));
        numPoints = 0;
    } else if (numPoints > kMaxSamples) {
        h.Warnings.push_back(Format("NPOINTS=%d is more than the buffer holds; read %d samples",
                                    {numPoints, kMaxSamples}));
        numPoints = kMaxSamples;
    }
    h.NumPoints = numPoints;

    int32_t numMarkers = 0;
    ReadInt(header, kHeaderSize, "NMARKERS=", numMarkers);
    if (numMarkers < 0)
        numMarkers = 0;
    if (numMarkers > MaxMarkersInHeader()) {
        h.Warnings.push_back(Format("NMARKERS=%d is more than a header can hold; read %d markers",
                                    {numMarkers, MaxMarkersInHeader()}));
        numMarkers = MaxMarkersInHeader();
    }

    // Not reset between markers: a missing or empty line repeats the previous marker's value.
    int32_t index = 0;
    std::string text;
    h.Markers.reserve(static_cast<size_t>(numMarkers));
    for (int32_t i = 0; i < numMarkers; ++i) {
        ReadInt(header, kHeaderSize, PointKeyword(i), index);
        ReadStr(header, kHeaderSize, TextKeyword(i), text);
        // A last line without CR runs on into the NUL fill; the text ends at the first NUL.
        const size_t nul = text.find('\0');
        if (nul != std::string::npos)
            text.resize(nul);
        h.Markers.push_back({text, index});
    }
    return h;
}

SaveResult WriteExperimentFile(const fs::path& fileName, const int16_t* samples,
                               int32_t numPoints, const std::vector<TMarker>& markers,
                               const ArrayFullWarning& warn)
{
    SaveResult result;
    numPoints = std::clamp(numPoints, 0, kMaxSamples);

    // Replace the file a link points to, not the link.
    fs::path target = fileName;
    std::error_code ec;
    if (fs::is_symlink(fileName, ec)) {
        const fs::path resolved = fs::canonical(fileName, ec);
        if (!ec)
            target = resolved;
    }
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");

    std::FILE* f = nullptr;
    fs::path tmp;
    std::random_device rd;
    int lastErrno = 0;
    for (int attempt = 0; attempt < 100 && !f; ++attempt) {
        tmp = dir / Format(".%s.%d.tmp", {target.filename().string(),
                                          static_cast<long long>(rd() % 1000000000u)});
        errno = 0;
        f = std::fopen(tmp.c_str(), "wbx");
        lastErrno = errno;
        if (!f && lastErrno != EEXIST)
            break;
    }
    if (!f) {
        result.Reason = Format("cannot create %s: %s", {fileName.string(), ErrnoText(lastErrno)});
        return result;
    }

    std::vector<char> header(kHeaderBytes);
    result.MarkersStored = BuildHeader(header.data(), numPoints, markers, warn);

    bool ok = std::fwrite(header.data(), 1, header.size(), f) == header.size();
    if constexpr (std::endian::native == std::endian::little) {
        if (ok && numPoints > 0)
            ok = std::fwrite(samples, sizeof(int16_t), static_cast<size_t>(numPoints), f) ==
                 static_cast<size_t>(numPoints);
    } else {
        std::vector<int16_t> chunk(65536);
        for (int32_t done = 0; ok && done < numPoints;) {
            const size_t n = std::min<size_t>(chunk.size(), static_cast<size_t>(numPoints - done));
            std::copy_n(samples + done, n, chunk.data());
            ToLittleEndian(chunk.data(), n);
            ok = std::fwrite(chunk.data(), sizeof(int16_t), n, f) == n;
            done += static_cast<int32_t>(n);
        }
    }
    int e = ok ? 0 : errno;
    if (ok && std::fflush(f) != 0) {
        ok = false;
        e = errno;
    }
#ifdef TAVREL_HAVE_FSYNC
    if (ok && ::fsync(fileno(f)) != 0) {
        ok = false;
        e = errno;
    }
#endif
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        fs::remove(tmp, ec);
        result.Reason = Format("cannot write %s: %s", {fileName.string(), ErrnoText(e)});
        result.MarkersStored = 0;
        return result;
    }

    // Keep the permissions of the file being replaced.
    const fs::file_status old = fs::status(target, ec);
    if (!ec && fs::exists(old))
        fs::permissions(tmp, old.permissions(), ec);

    fs::rename(tmp, target, ec);
    if (ec) {
        std::error_code ignore;
        fs::remove(tmp, ignore);
        result.Reason = Format("cannot write %s: %s", {fileName.string(), ec.message()});
        result.MarkersStored = 0;
        return result;
    }
    result.Ok = true;
    return result;
}

ExperimentFileReader::~ExperimentFileReader()
{
    if (file_)
        std::fclose(file_);
}

bool ExperimentFileReader::Open(const fs::path& fileName)
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    error_.clear();
    header_ = {};
    std::error_code ec;
    if (fs::is_directory(fileName, ec)) {
        error_ = Format("cannot open %s: it is a folder", {fileName.string()});
        return false;
    }
    errno = 0;
    file_ = std::fopen(fileName.c_str(), "rb");
    if (!file_) {
        error_ = Format("cannot open %s: %s", {fileName.string(), ErrnoText(errno)});
        return false;
    }
    std::vector<char> header(kHeaderBytes);
    const size_t got = std::fread(header.data(), 1, header.size(), file_);
    if (got != header.size()) {
        std::fclose(file_);
        file_ = nullptr;
        error_ = Format("not an experiment file: %s (%d bytes, shorter than the %d-byte header)",
                        {fileName.string(), static_cast<long long>(got), kHeaderBytes});
        return false;
    }
    header_ = ParseHeader(header.data());
    return true;
}

int32_t ExperimentFileReader::ReadSamples(int16_t* dst, int32_t count)
{
    if (!file_)
        return 0;
    count = std::clamp(count, 0, kMaxSamples);
    size_t got = 0;
    if (count > 0) {
        got = std::fread(dst, sizeof(int16_t), static_cast<size_t>(count), file_);
        ToLittleEndian(dst, got);
    }
    std::fclose(file_);
    file_ = nullptr;
    return static_cast<int32_t>(got);
}

}  // namespace tavrel::files
