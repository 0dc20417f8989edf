// Replaying a saved recording: fresh recorders are rebuilt from the journals in the file's trailer
// and record again; every sample must come out byte for byte as stored. Plain C++ on the recorder,
// protocols/ (journaled runs are run again) and files/.
#pragma once

#include <chrono>
#include <filesystem>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Outcome.h"
#include "RecordingTrailer.h"

namespace tavrel {

class TRecorder;

// A replay proves the whole recording: every sample from the first on is recorded again, each
// part on a fresh preparation from its journal (a recording loaded and recorded on has one part
// for each load, and keeps the journals of the parts it was loaded from). A sample that no journal
// recorded (loaded from a file without one) cannot be replayed.
struct TReplayResult {
    enum class Verdict {
        Exact,         // every sample equals the stored one
        Differs,       // FirstDifference is the first sample that does not
        NotReplayable, // no journal, or one this version cannot or will not follow; Problem says
                       // why
    };
    Verdict Result = Verdict::NotReplayable;
    int32_t FirstDifference = -1;
    int32_t Stored = 0;   // samples in the recording
    int32_t Replayed = 0; // samples the replay recorded (from the first on)
    // The samples at FirstDifference; none where the recording or the replay has no sample.
    std::optional<int16_t> StoredValue, ReplayedValue;
    std::string Problem;    // English, for NotReplayable
    Outcome FileProblem;    // not Ok when the file itself could not be read or its trailer used
    bool NoJournal = false; // the file keeps no journal (saved by an older version)
    // The protocol runs of the journal, each run again on the replayed preparation and found to
    // print what it printed then (a run that does not makes the file NotReplayable).
    std::vector<TProtocolRun> ProtocolRuns;
    // The responses to the pulses the replay gave, when Exact: what was stimulated and what fired.
    std::vector<analysis::TResponse> Responses;
};

// Makes the replay's recorder the preparation the recording was made on, before the journal starts
// (a class session's student nerve): none when done, else why it cannot be.
using TReplayNerve = std::function<std::optional<std::string>(TRecorder& recorder,
                                                              const TRecordingRecord& record)>;

// How long the replay of a recording of `samples` samples may run before it is given up as
// NotReplayable: a last guard, far beyond what a replay needs (the counts a journal gives are
// bounded before any work, see Replay.cpp), so that no file holds up a class's marking for long.
std::chrono::milliseconds ReplayTimeLimit(int32_t samples);

// Rebuilds the recording: the parts of record.EarlierJournals, then record.Journal's, each on a
// fresh recorder that `nerve` (when given) prepares with `record` first, and compares every sample
// with `recorded`. Counts out of what the recording can hold are refused before any work.
TReplayResult ReplayRecord(const TRecordingRecord& record, std::span<const int16_t> recorded,
                           const TReplayNerve& nerve = {},
                           std::optional<std::chrono::milliseconds> timeLimit = std::nullopt);
// The same for a recording of one part, made by `journal`.
TReplayResult ReplayJournal(const TJournal& journal, std::span<const int16_t> recorded,
                            const TReplayNerve& nerve = {});

// Reads the file and replays its journals. A file that cannot be read, or has no journal that
// can be trusted, is NotReplayable with the reason.
// A class session's recording needs `nerve` to rebuild the student's nerve; without one it is
// NotReplayable.
TReplayResult ReplayFile(const std::filesystem::path& fileName, const TReplayNerve& nerve = {},
                         std::optional<std::chrono::milliseconds> timeLimit = std::nullopt);
// The same for a recording's bytes; `name` is the file they came from, as messages name it.
TReplayResult ReplayBytes(std::string_view bytes, const std::string& name,
                          const TReplayNerve& nerve = {},
                          std::optional<std::chrono::milliseconds> timeLimit = std::nullopt);

} // namespace tavrel
