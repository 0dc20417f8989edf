// Fuzz entry for the header round trip: build -> parse -> build gives identical bytes, and the
// parse gives back the recording's point count and marker positions. So a load -> save -> load
// never changes a recording. The trailer likewise: sections made of the input come back whole,
// bound to their header and samples, and no changed byte is trusted.
//
// Input: a little-endian int32 point count, then markers, each a little-endian int32 index, a
// length byte and that many bytes of text (Latin-1, any byte). A short tail is ignored.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ExperimentFile.h"
#include "Trailer.h"

using namespace tavrel::files;
using tavrel::TMarker;

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

int32_t ReadInt32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 |
                                static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    const int32_t numPoints = std::clamp(ReadInt32(data), 0, kMaxSamples);
    std::vector<TMarker> markers;
    for (size_t at = 4; at + 5 <= size;) {
        TMarker m;
        m.Index = ReadInt32(data + at);
        const size_t length = std::min<size_t>(data[at + 4], size - at - 5);
        m.Text.assign(reinterpret_cast<const char*>(data + at + 5), length);
        markers.push_back(std::move(m));
        at += 5 + length;
    }

    bool warned = false;
    std::vector<char> first(kHeaderBytes, '\x55');
    const int32_t stored = BuildHeader(first.data(), numPoints, markers, [&] { warned = true; });
    Require(stored >= 0 && stored <= static_cast<int32_t>(markers.size()), "stored count");
    Require(warned == (stored < static_cast<int32_t>(markers.size())),
            "the warning disagrees with the markers left out");

    const ExperimentHeader read = ParseHeader(first.data());
    Require(read.NumPoints == numPoints, "NPOINTS changed");
    Require(static_cast<int32_t>(read.Markers.size()) == stored, "marker count changed");
    for (int32_t i = 0; i < stored; ++i)
        Require(read.Markers[static_cast<size_t>(i)].Index == markers[static_cast<size_t>(i)].Index,
                "a marker moved");

    std::vector<char> second(kHeaderBytes, '\xAA');
    Require(BuildHeader(second.data(), read.NumPoints, read.Markers, [] {}) == stored,
            "the second build stored another count");
    Require(second == first, "the second build differs");

    // Sections cut from the input: tag and version from its bytes, lengths from its first byte.
    std::vector<TTrailerSection> sections;
    for (size_t at = 0; at + 8 <= size && sections.size() < 8;) {
        TTrailerSection s;
        s.Tag.assign(reinterpret_cast<const char*>(data + at), 4);
        s.Version = data[at + 4];
        const size_t length = std::min<size_t>(data[at + 5], size - at - 8);
        s.Bytes.assign(reinterpret_cast<const char*>(data + at + 8), length);
        sections.push_back(std::move(s));
        at += 8 + length;
    }
    TBindingHash h;
    h.Add(first.data(), first.size());
    const uint64_t binding = h.Value();
    const std::string trailer = BuildTrailer(binding, sections);
    const TTrailerRead back = ParseTrailer(trailer, binding);
    Require(back.Present && !back.Problem && back.Sections == sections, "sections changed");
    Require(ParseTrailer(trailer, binding + 1).Problem.has_value(), "trusted for other samples");
    std::string changed = trailer;
    const size_t at = static_cast<uint32_t>(ReadInt32(data)) % changed.size();
    changed[at] = static_cast<char>(changed[at] ^ (1 + data[size - 1] % 255));
    const TTrailerRead bad = ParseTrailer(changed, binding);
    Require(bad.Problem && bad.Sections.empty(), "a changed trailer was trusted");
    return 0;
}
