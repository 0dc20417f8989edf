#include "ExperimentFile.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <system_error>
#include <unordered_map>

#include "Format.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "SafeWrite.h"

namespace tavrel::files {

namespace fs = std::filesystem;
using tavrel::text::Format;

namespace {

std::string Keyword(std::string_view stem, int32_t i) {
    char digits[16];
    const auto r = std::to_chars(digits, digits + sizeof digits, i);
    std::string k(stem);
    k.append(digits, r.ptr);
    k += '=';
    return k;
}
std::string PointKeyword(int32_t i) {
    return Keyword("MKPOINT", i);
}
std::string TextKeyword(int32_t i) {
    return Keyword("MKTEXT", i);
}

size_t Digits(int32_t v) {
    char digits[16];
    return static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, v).ptr - digits);
}

// Where the line that goes on at `pos` ends: at CR or LF, so that a header edited by hand with
// LF (or CR) line ends reads as one written with CR LF; kHeaderSize when neither follows.
int LineEnd(const char* header, int pos) {
    const auto* end = static_cast<const char*>(
        std::memchr(header + pos, '\r', static_cast<size_t>(kHeaderSize - pos)));
    const auto* lf = static_cast<const char*>(
        std::memchr(header + pos, '\n', static_cast<size_t>((end ? end - header : kHeaderSize) - pos)));
    if (lf)
        end = lf;
    return end ? static_cast<int>(end - header) : kHeaderSize;
}

// Finds MKPOINTn= and MKTEXTn= as FindKeyword would (but a value ends at CR or LF), without scanning the whole header once per
// keyword (a 200-marker header would take 400 scans). One pass notes where each such keyword
// occurs literally. FindKeyword's scan does not back up, so an occurrence counts only if the
// scan is not inside a partial match when it gets there. Both families have their 'M' only at
// the front, so such a partial match can only be one that began at the previous 'M' and still
// matches the keyword's prefix up to this one.
class MarkerKeywordIndex {
public:
    enum Family { Point = 0, Text = 1 };

    // Keywords with a number of at most maxNumber are indexed.
    MarkerKeywordIndex(const char* header, int32_t maxNumber)
        : buf_(header), maxNumber_(maxNumber) {
        for (auto& f : first_)
            f.assign(static_cast<size_t>(maxNumber) + 1, -1);
        for (auto& l : last_)
            l.assign(static_cast<size_t>(maxNumber) + 1, -1);
        const char* p = header;
        const char* end = header + kHeaderSize;
        while ((p = static_cast<const char*>(std::memchr(p, 'M', static_cast<size_t>(end - p))))) {
            ms_.push_back(static_cast<int>(p - header));
            Record(Point, "MKPOINT");
            Record(Text, "MKTEXT");
            ++p;
        }
    }

    // As FindKeyword for "<family stem><number>=": the text after it up to CR or the end;
    // none when the keyword is not there.
    std::optional<std::string_view> Find(Family family, int32_t number) const {
        if (number < 0 || number > maxNumber_)
            return std::nullopt;
        char keyword[32];
        const std::string_view stem = family == Point ? "MKPOINT" : "MKTEXT";
        std::memcpy(keyword, stem.data(), stem.size());
        char* k = std::to_chars(keyword + stem.size(), keyword + sizeof keyword - 1, number).ptr;
        *k++ = '=';
        const std::string_view kw(keyword, static_cast<size_t>(k - keyword));
        for (int e = first_[family][static_cast<size_t>(number)]; e >= 0;
             e = entries_[static_cast<size_t>(e)].Next) {
            const int msIndex = entries_[static_cast<size_t>(e)].MIndex;
            if (!Starts(msIndex, kw))
                continue;
            const int pos = ms_[static_cast<size_t>(msIndex)] + static_cast<int>(kw.size());
            return std::string_view{buf_ + pos, static_cast<size_t>(LineEnd(buf_, pos) - pos)};
        }
        return std::nullopt;
    }

private:
    struct Entry {
        int MIndex; // which 'M'
        int Next;   // next entry of the same keyword, -1 at the end
    };

    // Notes a literal "<stem><number>=" at the newest 'M', the number written as %d would.
    void Record(Family family, std::string_view stem) {
        const int pos = ms_.back();
        int q = pos + static_cast<int>(stem.size());
        if (q + 2 > kHeaderSize || std::memcmp(buf_ + pos, stem.data(), stem.size()) != 0)
            return;
        const int digitsAt = q;
        int64_t n = 0;
        while (q < kHeaderSize && buf_[q] >= '0' && buf_[q] <= '9' && n <= maxNumber_) {
            n = n * 10 + (buf_[q] - '0');
            ++q;
        }
        const int digits = q - digitsAt;
        if (digits == 0 || n > maxNumber_ || q >= kHeaderSize || buf_[q] != '=' ||
            (digits > 1 && buf_[digitsAt] == '0'))
            return;
        const int e = static_cast<int>(entries_.size());
        entries_.push_back({static_cast<int>(ms_.size()) - 1, -1});
        auto& last = last_[family][static_cast<size_t>(n)];
        if (last >= 0)
            entries_[static_cast<size_t>(last)].Next = e;
        else
            first_[family][static_cast<size_t>(n)] = e;
        last = e;
    }

    // Whether the scan for `keyword` arrives at the i-th 'M' outside a partial match. It is
    // inside one exactly when the bytes since the previous 'M' are a proper prefix of the
    // keyword and that 'M' began a match itself; so count such prefixes going back.
    bool Starts(int i, std::string_view keyword) const {
        int chain = 0;
        for (; i > 0; --i, ++chain) {
            const int from = ms_[static_cast<size_t>(i - 1)];
            const int gap = ms_[static_cast<size_t>(i)] - from;
            if (gap >= static_cast<int>(keyword.size()) ||
                std::memcmp(buf_ + from, keyword.data(), static_cast<size_t>(gap)) != 0)
                break;
        }
        return chain % 2 == 0;
    }

    const char* buf_;
    int32_t maxNumber_;
    std::vector<int> ms_; // positions of every 'M' below kHeaderSize
    std::vector<Entry> entries_;
    std::vector<int> first_[2];
    std::vector<int> last_[2];
};

// Whether the number run ExtractInt would take from `s` is a whole number within 32 bits.
bool IsWholeNumber(std::string_view s) {
    constexpr std::string_view numberChars = "+-.0123456789Ee";
    const size_t from = s.find_first_of(numberChars);
    if (from == std::string_view::npos)
        return false;
    size_t to = s.find_first_not_of(numberChars, from);
    std::string_view run = s.substr(from, to == std::string_view::npos ? s.npos : to - from);
    if (run.starts_with('+'))
        run.remove_prefix(1);
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(run.data(), run.data() + run.size(), v);
    return ec == std::errc() && end == run.data() + run.size();
}

std::string ErrnoText(int e) {
    return std::generic_category().message(e);
}

// Samples on disk are little-endian whatever the machine.
void ToLittleEndian(int16_t* s, size_t n) {
    if constexpr (std::endian::native == std::endian::big) {
        for (size_t i = 0; i < n; ++i) {
            const auto u = static_cast<uint16_t>(s[i]);
            s[i] = static_cast<int16_t>(static_cast<uint16_t>((u >> 8) | (u << 8)));
        }
    } else {
        (void)s;
        (void)n;
    }
}


} // namespace

bool BeginsLikeRecording(const char* bytes, size_t size) {
    size_t i = 0;
    while (i < size && i < 32 &&
           ((bytes[i] >= 'A' && bytes[i] <= 'Z') || (i > 0 && bytes[i] >= '0' && bytes[i] <= '9')))
        ++i;
    return i > 0 && i < size && bytes[i] == '=';
}

int32_t MaxMarkersInHeader() {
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
                    const ArrayFullWarning& warn) {
    std::memset(header, 0, kHeaderBytes);
    const size_t room = kHeaderSize - 1; // the helpers keep the text within bytes 0..8189
    const int32_t total = static_cast<int32_t>(std::min<size_t>(markers.size(), INT32_MAX));

    // Work out how many whole pairs fit before writing, because NMARKERS comes first and must
    // count only the pairs that follow it.
    const size_t fixed = Format("NPOINTS=%d\r\n", {numPoints}).size() + 9 + 2; // + NMARKERS=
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

    // Everything below fits, so the lines go straight in at the end of the text: the same bytes
    // AppendInt/AppendStr would give, without their scan for the end before every piece.
    size_t at = 0;
    auto put = [&](std::string_view piece) {
        std::memcpy(header + at, piece.data(), piece.size());
        at += piece.size();
    };
    auto putInt = [&](int32_t v) {
        char digits[16];
        put(std::string_view(
            digits,
            static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, v).ptr - digits)));
    };
    put("NPOINTS=");
    putInt(numPoints);
    put("\r\nNMARKERS=");
    putInt(stored);
    put("\r\n");
    for (int32_t i = 0; i < stored; ++i) {
        const TMarker& m = markers[static_cast<size_t>(i)];
        put(PointKeyword(i));
        putInt(m.Index);
        put("\r\n");
        put(TextKeyword(i));
        const size_t textAt = at;
        put(m.Text);
        // A NUL would end the header's text and a CR or LF the line; neither belongs in a note.
        std::replace_if(
            header + textAt, header + at,
            [](char c) { return c == '\0' || c == '\r' || c == '\n'; }, ' ');
        // A keyword inside a note would be found before the real line further down and give a
        // later marker this one's tail; "Mk" cannot start one.
        for (char* k = header + textAt; k + 1 < header + at; ++k)
            if (k[0] == 'M' && k[1] == 'K' &&
                (std::string_view(k, static_cast<size_t>(header + at - k)).starts_with("MKTEXT") ||
                 std::string_view(k, static_cast<size_t>(header + at - k)).starts_with("MKPOINT")))
                k[1] = 'k';
        put("\r\n");
    }
    if (stored < total && warn)
        warn();
    return stored;
}

ExperimentHeader ParseHeader(const char* header) {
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
    // An unreadable count reads as 1, as the header rules say; that is said, not passed over.
    if (std::string raw; FindKeyword(header, kHeaderSize, "NPOINTS=", raw) && !raw.empty()) {
        raw = raw.substr(0, raw.find_first_of("\n\0", 0, 2));
        if (!IsWholeNumber(raw))
            h.Warnings.push_back(Format("NPOINTS=%s is not a count of samples this program can "
                                        "read; read as %d",
                                        {raw.substr(0, 40), numPoints}));
    }

    int32_t numMarkers = 0;
    ReadInt(header, kHeaderSize, "NMARKERS=", numMarkers);
    if (numMarkers < 0)
        numMarkers = 0;
    if (numMarkers > MaxMarkersInHeader()) {
        h.Warnings.push_back(Format("NMARKERS=%d is more than a header can hold; read %d markers",
                                    {numMarkers, MaxMarkersInHeader()}));
        numMarkers = MaxMarkersInHeader();
    }

    // ReadInt/ReadStr through the index; the values are not reset between markers, so a
    // missing line repeats the previous marker's value, as does an empty MKPOINT line. An
    // empty MKTEXT line is an empty text: that is what the writer stores for one, and a
    // load -> save -> load must not give it the previous marker's text.
    const MarkerKeywordIndex keywords(header, numMarkers - 1);
    int32_t index = 0;
    std::string_view text;
    h.Markers.reserve(static_cast<size_t>(numMarkers));
    for (int32_t i = 0; i < numMarkers; ++i) {
        if (const auto v = keywords.Find(MarkerKeywordIndex::Point, i); v && !v->empty())
            index = ExtractInt(*v);
        if (const auto v = keywords.Find(MarkerKeywordIndex::Text, i))
            text = *v;
        // A last line without CR runs on into the NUL fill; the text ends at the first NUL.
        h.Markers.push_back({std::string(text.substr(0, text.find('\0'))), index});
    }
    return h;
}

std::string ExperimentFileBytes(const int16_t* samples, int32_t numPoints,
                                const std::vector<TMarker>& markers, const ArrayFullWarning& warn,
                                int32_t* markersStored, std::span<const TTrailerSection> sections) {
    numPoints = std::clamp(numPoints, 0, kMaxSamples);
    std::string bytes(kHeaderBytes + sizeof(int16_t) * static_cast<size_t>(numPoints), '\0');
    const int32_t stored = BuildHeader(bytes.data(), numPoints, markers, warn);
    if (numPoints > 0) {
        std::memcpy(bytes.data() + kHeaderBytes, samples,
                    sizeof(int16_t) * static_cast<size_t>(numPoints));
        ToLittleEndian(reinterpret_cast<int16_t*>(bytes.data() + kHeaderBytes),
                       static_cast<size_t>(numPoints));
    }
    if (!sections.empty()) {
        TBindingHash binding;
        binding.Add(bytes.data(), bytes.size());
        bytes += BuildTrailer(binding.Value(), sections);
    }
    if (markersStored)
        *markersStored = stored;
    return bytes;
}

Outcome WriteExperimentFile(const fs::path& fileName, const int16_t* samples, int32_t numPoints,
                            const std::vector<TMarker>& markers, const ArrayFullWarning& warn,
                            int32_t* markersStored, std::span<const TTrailerSection> sections) {
    if (markersStored)
        *markersStored = 0;
    int32_t stored = 0;
    const std::string bytes =
        ExperimentFileBytes(samples, numPoints, markers, warn, &stored, sections);
    Outcome o = WriteFileSafely(fileName, bytes.data(), bytes.size());
    if (o && markersStored)
        *markersStored = stored;
    return o;
}

namespace {

// Whether the first bytes of a file (`got` of them) are a recording's header.
Outcome CheckHeader(const char* header, size_t got, const std::string& name) {
    if (got < static_cast<size_t>(kHeaderBytes))
        return Outcome::Failure(
            OutcomeKind::TooShort,
            Format("not an experiment file: %s (%d bytes, shorter than the %d-byte header)",
                   {name, static_cast<long long>(got), kHeaderBytes}));
    if (!BeginsLikeRecording(header, static_cast<size_t>(kHeaderBytes)))
        return Outcome::Failure(
            OutcomeKind::NotARecording,
            Format("not a recording: %s does not begin with the header of an experiment file",
                   {name}));
    return Outcome::Success();
}

// The trailer after a header and all its samples (both as on disk): trusted only when it is
// whole and bound to them.
TTrailerRead TrailerAfter(std::string_view header, std::string_view samples,
                          std::string_view rest) {
    if (static_cast<int64_t>(rest.size()) > ExperimentFileReader::MaxTrailerBytes) {
        TTrailerRead t;
        t.Present = true;
        t.Problem = "more bytes follow the samples than a trailer of this program has";
        return t;
    }
    TBindingHash binding;
    binding.Add(header.data(), header.size());
    binding.Add(samples.data(), samples.size());
    return ParseTrailer(rest, binding.Value());
}

} // namespace

TExperimentRead ReadExperimentBytes(std::string_view bytes, const std::string& name) {
    TExperimentRead read;
    read.Result = CheckHeader(bytes.data(), bytes.size(), name);
    if (!read.Result)
        return read;
    read.Header = ParseHeader(bytes.data());
    const int32_t count = read.Header.NumPoints;
    const size_t available = (bytes.size() - kHeaderBytes) / sizeof(int16_t);
    const size_t got = std::min(available, static_cast<size_t>(count));
    read.Samples.resize(got);
    if (got > 0)
        std::memcpy(read.Samples.data(), bytes.data() + kHeaderBytes, got * sizeof(int16_t));
    if (got == static_cast<size_t>(count)) {
        const size_t end = kHeaderBytes + got * sizeof(int16_t);
        read.Trailer = TrailerAfter(bytes.substr(0, kHeaderBytes),
                                    bytes.substr(kHeaderBytes, end - kHeaderBytes),
                                    bytes.substr(end));
    }
    ToLittleEndian(read.Samples.data(), read.Samples.size());
    return read;
}

TExperimentRead ReadExperimentFile(const fs::path& fileName) {
    TExperimentRead read;
    ExperimentFileReader reader;
    if (!reader.Open(fileName)) {
        read.Result = reader.Result();
        return read;
    }
    read.Header = reader.Header();
    read.Samples.resize(static_cast<size_t>(read.Header.NumPoints));
    read.Samples.resize(
        static_cast<size_t>(reader.ReadSamples(read.Samples.data(), read.Header.NumPoints)));
    read.Trailer = reader.Trailer();
    return read;
}

ExperimentFileReader::~ExperimentFileReader() {
    if (file_)
        std::fclose(file_);
}

bool ExperimentFileReader::Open(const fs::path& fileName) {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    outcome_ = Outcome::Success();
    header_ = {};
    trailer_ = {};
    headerBytes_.clear();
    // Refuse a folder, pipe or device before opening it; the non-blocking open and the check of
    // what was opened close the gap in which the name could be swapped for a pipe.
    if (const Outcome check = CheckInputSource(fileName); !check) {
        outcome_ = check;
        return false;
    }
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        outcome_ = Outcome::Failure(KindOfSystemError(e, OutcomeKind::ReadError),
                                    Format("cannot open %s: %s", {fileName.string(), ErrnoText(e)}),
                                    {}, e);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        outcome_ = Outcome::Failure(
            OutcomeKind::NotRegularFile,
            Format("cannot open %s: it is not a regular file", {fileName.string()}));
        return false;
    }
    (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file_ = ::fdopen(fd, "rb");
    if (!file_) {
        const int e = errno;
        outcome_ = Outcome::Failure(KindOfSystemError(e, OutcomeKind::ReadError),
                                    Format("cannot open %s: %s", {fileName.string(), ErrnoText(e)}),
                                    {}, e);
        ::close(fd);
        return false;
    }
    std::vector<char> header(kHeaderBytes);
    const size_t got = std::fread(header.data(), 1, header.size(), file_);
    if (Outcome check = CheckHeader(header.data(), got, fileName.string()); !check) {
        std::fclose(file_);
        file_ = nullptr;
        outcome_ = std::move(check);
        return false;
    }
    header_ = ParseHeader(header.data());
    headerBytes_ = std::move(header);
    return true;
}

int32_t ExperimentFileReader::ReadSamples(int16_t* dst, int32_t count) {
    if (!file_)
        return 0;
    count = std::clamp(count, 0, kMaxSamples);
    size_t got = 0;
    if (count > 0)
        got = std::fread(dst, sizeof(int16_t), static_cast<size_t>(count), file_);
    if (count == header_.NumPoints && got == static_cast<size_t>(count)) {
        // The samples are still as on disk: the binding is over those bytes.
        std::string rest;
        char chunk[65536];
        size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof chunk, file_)) > 0 &&
               static_cast<int64_t>(rest.size()) <= MaxTrailerBytes)
            rest.append(chunk, n);
        trailer_ = TrailerAfter(std::string_view(headerBytes_.data(), headerBytes_.size()),
                                std::string_view(reinterpret_cast<const char*>(dst),
                                                 got * sizeof(int16_t)),
                                rest);
    }
    ToLittleEndian(dst, got);
    std::fclose(file_);
    file_ = nullptr;
    return static_cast<int32_t>(got);
}

} // namespace tavrel::files
