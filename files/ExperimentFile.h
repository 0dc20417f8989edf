// The experiment file (.tvl): an 8192-byte NUL-filled header of KEY=value lines (NPOINTS,
// NMARKERS, MKPOINTn, MKTEXTn) followed by little-endian signed 16-bit samples, and in files
// saved now by a trailer (Trailer.h) that readers of header and samples never reach.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Marker.h"
#include "Outcome.h"
#include "Shared.h"
#include "Trailer.h"

namespace tavrel::files {

inline constexpr int kHeaderBytes = 8192;         // header block on disk
inline constexpr int kHeaderSize = 8191;          // usable size handed to the helpers
inline constexpr int32_t kMaxSamples = 1'000'000; // capacity of the sample buffer

// Whether `bytes` (the start of a file) begin as a recording's header does: a keyword of capital
// letters and digits and its "=". A PDF, a picture or any text without one is no recording.
bool BeginsLikeRecording(const char* bytes, size_t size);

// The most marker line pairs an 8192-byte header could hold, even with empty values; a larger
// NMARKERS in a file is limited to this.
int32_t MaxMarkersInHeader();

// Fills `header` (kHeaderBytes) with the header for a recording: NPOINTS, NMARKERS, then one
// MKPOINT/MKTEXT pair per marker. Only whole pairs that fit are stored and NMARKERS counts
// those; if any marker is left out `warn` is called once. Returns the number of markers stored.
int32_t BuildHeader(char* header, int32_t numPoints, const std::vector<TMarker>& markers,
                    const ArrayFullWarning& warn);

// What a header says, made safe to use: NumPoints in 0..kMaxSamples, markers limited to
// MaxMarkersInHeader(), texts cut at a NUL. Warnings say what was limited.
struct ExperimentHeader {
    int32_t NumPoints = 0;
    std::vector<TMarker> Markers;
    std::vector<std::string> Warnings;
};
ExperimentHeader ParseHeader(const char* header);

// Writes the file through SafeWriter: a failed save never leaves a cut-short file and never
// destroys the earlier one; a target that is not a regular file is refused. `samples` holds
// numPoints values (numPoints limited to 0..kMaxSamples). `markersStored`, if given, receives
// how many markers the header holds (fewer than given when it was full; 0 on failure). With
// `sections`, a trailer bound to this header and these samples follows the samples.
Outcome WriteExperimentFile(const std::filesystem::path& fileName, const int16_t* samples,
                            int32_t numPoints, const std::vector<TMarker>& markers,
                            const ArrayFullWarning& warn, int32_t* markersStored = nullptr,
                            std::span<const TTrailerSection> sections = {});

// The bytes of that file, as WriteExperimentFile writes them (for a caller without files).
std::string ExperimentFileBytes(const int16_t* samples, int32_t numPoints,
                                const std::vector<TMarker>& markers, const ArrayFullWarning& warn,
                                int32_t* markersStored = nullptr,
                                std::span<const TTrailerSection> sections = {});

// A recording read whole: what ExperimentFileReader gives of a file, from a file or from bytes.
struct TExperimentRead {
    Outcome Result;                    // not Ok: nothing else is set
    ExperimentHeader Header;           // NumPoints as the header says (limited)
    std::vector<int16_t> Samples;      // the whole samples present, at most Header.NumPoints
    TTrailerRead Trailer;              // only when all Header.NumPoints samples were present
};
// Reads the bytes of a recording; `name` is the file they came from, as messages name it. The
// same checks and messages as ExperimentFileReader's.
TExperimentRead ReadExperimentBytes(std::string_view bytes, const std::string& name);
// Reads a file whole through ExperimentFileReader.
TExperimentRead ReadExperimentFile(const std::filesystem::path& fileName);

// Reads a file in two steps, so a caller can check the header before it resets anything:
// Open() reads and parses the header, ReadSamples() then reads samples straight into the
// caller's buffer.
class ExperimentFileReader {
public:
    ExperimentFileReader() = default;
    ~ExperimentFileReader();
    ExperimentFileReader(const ExperimentFileReader&) = delete;
    ExperimentFileReader& operator=(const ExperimentFileReader&) = delete;

    // False, with Error() set, when the file cannot be opened, is not a regular file (a folder,
    // a pipe, a device: refused before opening, so a pipe never blocks) or is shorter than its
    // header ("cannot open …", "not an experiment file: …"), or does not begin as the header of
    // a recording does (a keyword of capital letters and its "=": "not a recording: …").
    bool Open(const std::filesystem::path& fileName);
    const std::string& Error() const { return outcome_.Reason; }
    // The failure with its kind (NotFound, NotRegularFile, TooShort, NotARecording ...).
    const Outcome& Result() const { return outcome_; }
    const ExperimentHeader& Header() const { return header_; }

    // Reads up to `count` samples that follow the header into dst; returns how many whole
    // samples the file held. When `count` is the header's NPOINTS and all of them were there,
    // the bytes after them are read as the trailer (Trailer()). Closes the file.
    int32_t ReadSamples(int16_t* dst, int32_t count);
    // The trailer found by ReadSamples: sections only when it is whole and belongs to this
    // header and these samples; otherwise a problem to tell the user (never trusted).
    const TTrailerRead& Trailer() const { return trailer_; }

    // The most bytes a trailer may have; more is not one this program wrote.
    static constexpr int64_t MaxTrailerBytes = 64 << 20;

private:
    std::FILE* file_ = nullptr;
    Outcome outcome_;
    ExperimentHeader header_;
    std::vector<char> headerBytes_;
    TTrailerRead trailer_;
};

} // namespace tavrel::files
