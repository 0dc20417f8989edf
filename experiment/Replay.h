// Replaying a saved recording: a fresh core is rebuilt from the journal in the file's trailer and
// records again; every sample must come out byte for byte as stored. Uses the experiment core
// and files/; Qt Core only.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Outcome.h"
#include "RecordingTrailer.h"

namespace tavrel {

class TExperimentCore;

struct TReplayResult {
    enum class Verdict {
        Exact,         // every replayed sample equals the stored one
        Differs,       // FirstDifference is the first sample that does not
        NotReplayable, // no journal, or one this version cannot follow; Problem says why
    };
    Verdict Result = Verdict::NotReplayable;
    int32_t FirstDifference = -1;
    int32_t Stored = 0;     // samples in the recording
    int32_t Replayed = 0;   // samples the replay recorded (from the journal's first sample on)
    int32_t From = 0;       // the journal's first sample (those before were loaded)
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

// Makes the replay's core the preparation the recording was made on, before the journal starts
// (a class session's student nerve): none when done, else why it cannot be.
using TReplayNerve = std::function<std::optional<std::string>(TExperimentCore& core,
                                                              const TRecordingRecord& record)>;

// Rebuilds the recording of `journal`: samples before its first sample are taken from
// `recorded` (they were loaded, not recorded), the rest are recorded afresh and compared.
// `nerve`, when given, prepares the core first (with `record`).
TReplayResult ReplayJournal(const TJournal& journal, std::span<const int16_t> recorded,
                            const TReplayNerve& nerve = {}, const TRecordingRecord& record = {});

// Reads the file and replays its journal. A file that cannot be read, or has no journal that
// can be trusted, is NotReplayable with the reason.
// A class session's recording needs `nerve` to rebuild the student's nerve; without one it is
// NotReplayable.
TReplayResult ReplayFile(const QString& fileName, const TReplayNerve& nerve = {});

} // namespace tavrel
