// Fuzz entry for the replay of a recording's journals. The input is not a file: the entry builds a
// whole recording around it, with a trailer whose checksum and binding hold, so that every input
// reaches the replay (mutated files would nearly all stop at the checksum). Input:
//   u16 samples (little-endian, at most 4095 are used), u8 flags; when flags & 1: u32 length and
//   that many bytes of a JPRE section; the rest is the JRNL section's bytes.
// Whatever the journals say, the replay must return (bounded by the counts the recording can
// hold, not by the input's), with a verdict that fits the recording.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include <QString>

#include "ExperimentFile.h"
#include "Preparation.h"
#include "RecordingTrailer.h"
#include "Replay.h"

namespace fs = std::filesystem;
using tavrel::TReplayResult;
using Verdict = tavrel::TReplayResult::Verdict;

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

const fs::path& ScratchFile() {
    static const fs::path path =
        fs::temp_directory_path() / ("tavrel-fuzz-journal-" + std::to_string(getpid()) + ".tvl");
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    const int32_t samples = (data[0] | data[1] << 8) & 0xfff;
    std::string_view rest(reinterpret_cast<const char*>(data) + 3, size - 3);
    std::vector<tavrel::files::TTrailerSection> sections;
    if (data[2] & 1) {
        tavrel::files::TBytesIn length(rest.substr(0, 4));
        const uint32_t n = length.U32();
        if (length.Failed() || n > rest.size() - 4)
            return 0;
        sections.push_back({"JPRE", 1, std::string(rest.substr(4, n))});
        rest.remove_prefix(4 + n);
    }
    sections.push_back({"JRNL", 1, std::string(rest)});

    // A resting trace with a spike now and then: what a replay is compared with.
    std::vector<int16_t> trace(static_cast<size_t>(samples), int16_t(-859));
    for (size_t i = 40; i < trace.size(); i += 400)
        trace[i] = 400;
    const fs::path& path = ScratchFile();
    const std::vector<tavrel::TMarker> markers;
    Require(tavrel::files::WriteExperimentFile(path, trace.data(), samples, markers, {}, nullptr,
                                               sections)
                .Ok,
            "cannot write the scratch file");
    const TReplayResult r = tavrel::ReplayFile(path);
    std::error_code ec;
    fs::remove(path, ec);

    const tavrel::TRecordingRecord record = tavrel::DecodeRecord(sections);
    if (!record.Journal) {
        Require(r.Result == Verdict::NotReplayable, "a replay without a journal");
        return 0;
    }
    Require(r.Stored == samples, "the replay counts other samples");
    Require(r.Replayed >= 0 && r.Replayed <= samples, "more samples replayed than stored");
    switch (r.Result) {
    case Verdict::Exact:
        Require(r.Replayed == samples, "exact, yet not every sample replayed");
        break;
    case Verdict::Differs:
        Require(r.FirstDifference >= 0 && r.FirstDifference < samples, "a difference outside");
        Require(r.StoredValue || r.ReplayedValue, "a difference with neither value");
        break;
    case Verdict::NotReplayable:
        Require(!r.Problem.empty(), "not replayable without a reason");
        break;
    }
    // The counts are held to the recording before any work.
    const uint64_t most = tavrel::model::MostDraws(static_cast<uint64_t>(samples));
    if (record.Journal->Start.Draws > most ||
        record.EarlierJournals.size() >= tavrel::kMostJournals)
        Require(r.Result == Verdict::NotReplayable, "a count beyond the recording followed");
    if (r.Result != Verdict::NotReplayable)
        Require(record.EarlierJournals.empty() ? record.Journal->Start.From == 0
                                               : record.EarlierJournals.front().Start.From == 0,
                "samples replayed that no journal recorded");
    return 0;
}
