// Fuzz entry for the experiment-file reader: the input is a whole file. It is opened, its header
// parsed, its samples and trailer read as a load does; whatever the bytes, the result must be
// usable and a trailer is trusted only whole. The input is also handed to the decoder of each
// trailer section as that section's bytes (the checksum would keep most mutations from it).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "ExperimentFile.h"
#include "RecordingTrailer.h"

namespace fs = std::filesystem;
using namespace tavrel::files;
using tavrel::TMarker;

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// What every parsed header must satisfy, whatever it was made from.
void CheckHeader(const ExperimentHeader& h) {
    Require(h.NumPoints >= 0 && h.NumPoints <= kMaxSamples, "NumPoints out of range");
    Require(static_cast<int64_t>(h.Markers.size()) <= MaxMarkersInHeader(), "too many markers");
    for (const TMarker& m : h.Markers)
        Require(m.Text.find('\0') == std::string::npos, "NUL in a marker text");
}

const fs::path& ScratchFile() {
    static const fs::path path =
        fs::temp_directory_path() / ("tavrel-fuzz-reader-" + std::to_string(getpid()) + ".tvl");
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The header parser alone, on the first block as a buffer of the header's size.
    std::vector<char> block(kHeaderBytes, '\0');
    if (size > 0)
        std::memcpy(block.data(), data, std::min<size_t>(size, kHeaderBytes));
    CheckHeader(ParseHeader(block.data()));

    // The whole reader, through a file as a load reads it.
    const fs::path& path = ScratchFile();
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        Require(f != nullptr, "cannot write the scratch file");
        Require(size == 0 || std::fwrite(data, 1, size, f) == size, "short scratch write");
        std::fclose(f);
    }
    ExperimentFileReader reader;
    const bool opened = reader.Open(path);
    // A whole header block that begins with a keyword and its "=" opens; nothing else does.
    size_t word = 0;
    while (word < size && word < 32 &&
           ((data[word] >= 'A' && data[word] <= 'Z') ||
            (word > 0 && data[word] >= '0' && data[word] <= '9')))
        ++word;
    const bool keyValue = word > 0 && word < size && data[word] == '=';
    Require(opened == (size >= static_cast<size_t>(kHeaderBytes) && keyValue),
            "Open disagrees with size or the header's first bytes");
    if (opened) {
        Require(reader.Error().empty(), "an error after a successful Open");
        CheckHeader(reader.Header());
        const int32_t n = reader.Header().NumPoints;
        std::vector<int16_t> samples(static_cast<size_t>(n));
        const int32_t got = reader.ReadSamples(samples.data(), n);
        const size_t inFile = (size - kHeaderBytes) / sizeof(int16_t);
        Require(got == static_cast<int32_t>(std::min<size_t>(inFile, static_cast<size_t>(n))),
                "sample count");
        for (int32_t i = 0; i < got; ++i) {
            const size_t at = kHeaderBytes + 2 * static_cast<size_t>(i);
            const auto expect = static_cast<int16_t>(data[at] | (data[at + 1] << 8));
            Require(samples[static_cast<size_t>(i)] == expect, "sample value");
        }
        const TTrailerRead& t = reader.Trailer();
        const size_t end = kHeaderBytes + 2 * static_cast<size_t>(n);
        Require(t.Present == (got == n && size > end), "a trailer where there are no bytes");
        Require(!(t.Problem && !t.Sections.empty()), "sections of an untrusted trailer");
        Require(!t.Present || t.Problem || std::string_view(reinterpret_cast<const char*>(data) + end,
                                                            size - end)
                                               .starts_with(kTrailerMark),
                "a trailer trusted without its mark");
        tavrel::DecodeRecord(t.Sections);
    } else {
        Require(!reader.Error().empty(), "a failed Open without a reason");
    }
    std::error_code ec;
    fs::remove(path, ec);

    // Each section decoder on the raw bytes: it reads what it can or leaves the section out,
    // and what it reads is written back to the same bytes.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const char* tag : {"STIM", "BATH", "MARK", "JRNL", "JPRE"}) {
        const std::vector<TTrailerSection> one = {{tag, 1, bytes}};
        std::vector<std::string> problems;
        const tavrel::TRecordingRecord r = tavrel::DecodeRecord(one, &problems);
        const bool read =
            r.Stimuli || r.Bath || r.Markers || r.Journal || !r.EarlierJournals.empty();
        Require(read != !problems.empty(), "a section neither read nor reported");
        if (read)
            Require(tavrel::EncodeRecord(r) == one, "a decoded section writes other bytes");
    }
    return 0;
}
