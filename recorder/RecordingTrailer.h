// What a saved recording keeps beyond its header and samples, and how it is written into the
// file's trailer sections: the stimulus log, the bath changes, every marker, and the journal that
// replays the recording. Plain C++ (analysis/, files/); no Qt.
//
// Sections (a later addition takes a new tag, never changes one of these):
//   STIM v1  the stimulus log: u32 first logged sample, u32 count, per pulse i32 start sample,
//            f64 amplitude nA, f64 duration ms, u8 cut
//   BATH v1  the bath changes: u32 count, per change i32 sample, f64 Na mM, f64 K mM, u32 drugs,
//            per drug str short name, f64 target M
//   MARK v1  every marker, also those the header has no room for: u32 count, per marker i32
//            sample, str text (UTF-8)
//   JRNL v1  the journal: the start state (u64 seed, u64 draws, i32 first sample, f32
//            amplitude A, f32 duration s, f32 rate Hz, u8 repeated, u8 noise on, f32 noise
//            width A, f32 set-up noise A), u32 count, per entry i32 sample, u16 kind, str args
//   JPRE v1  the journals of the recordings this one was loaded from and recorded on after, oldest
//            first: u32 count, per journal the layout of JRNL v1. Each one's recording ends where
//            the next one's starts.
//   CLAS v1  a class session's recording: str class name, u64 class seed, str student ID,
//            str the class file's bytes (scrambled as the file is: it names no profile)
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Analysis.h"
#include "ExperimentFile.h"
#include "Trailer.h"

namespace tavrel {

// Everything that changes the model while recording, in the journal. The numbers are stored;
// a later kind takes a new number. Arguments (TBytesOut): Stimulate f32 amplitude A, f32
// duration s; Repeated u8; Rate f32 Hz; Salt f32 Na mM, f32 K mM, u8 decimal separator;
// StandardSalt u8 separator; AddDrug i32 table index, f32 dose M, u8 separator; Noise u8 on;
// Seed u64; AnaestheticBlock u8 (0 classic, 1 use-dependent); Protocol: a protocol run on the
// preparation as it stood, see TProtocolRun. The others have none.
enum class TJournalKind : uint16_t {
    RecordStart = 1,
    RecordStop = 2,
    Stimulate = 3,
    StopStimulus = 4,
    Repeated = 5,
    Rate = 6,
    Salt = 7,
    StandardSalt = 8,
    AddDrug = 9,
    RemoveDrugs = 10,
    Noise = 11,
    Seed = 12,
    // The local-anaesthetic block setting; a fresh preparation starts classic, and the setting
    // it keeps from before is journaled when recording starts.
    AnaestheticBlock = 13,
    // A protocol run on a copy of the preparation at that sample, with what it printed: a replay
    // runs it again and must print the same.
    Protocol = 14,
};

// One action, done when the recording held `Sample` samples (before the tick that records
// sample `Sample`).
struct TJournalEntry {
    int32_t Sample = 0;
    uint16_t Kind = 0; // a TJournalKind
    std::string Args;  // its arguments, encoded as above
    bool operator==(const TJournalEntry&) const = default;
};

// A protocol run, as the journal keeps it: str name, i32 drug table index (-1: none), u32
// parameter count, per parameter str name, u32 value count, f64 values; str the summary line
// it printed (protocols::SummaryLine).
struct TProtocolRun {
    std::string Name;
    int32_t Drug = -1;
    std::vector<std::pair<std::string, std::vector<double>>> Params;
    std::string Summary;
    bool operator==(const TProtocolRun&) const = default;
};
std::string EncodeProtocolRun(const TProtocolRun& run);
// The run of `name` with these parameters (as given: absent ones take their defaults again when
// it is replayed) that printed `summary`.
template <typename TParamMap>
TProtocolRun MakeProtocolRun(const std::string& name, int32_t drug, const TParamMap& params,
                             const std::string& summary) {
    TProtocolRun run{name, drug, {}, summary};
    for (const auto& [param, values] : params)
        run.Params.emplace_back(param, values);
    return run;
}
// None when the arguments do not read.
std::optional<TProtocolRun> DecodeProtocolRun(std::string_view args);
// The value of `key` in a summary line ("... key=value ..."); none for "none" or no such key.
std::optional<double> SummaryLineValue(std::string_view summary, std::string_view key);

// The state the journal starts from: taken as a fresh preparation was made (New Experiment, a
// load), before its potencies were drawn.
struct TJournalStart {
    uint64_t Seed = 0;  // the random source's seed
    uint64_t Draws = 0; // numbers drawn from it before the potencies
    int32_t From = 0;   // samples before this one were loaded from a file, not recorded
    float Amplitude = 0, Duration = 0, Rate = 0; // the stimulator's settings (A, s, Hz)
    bool Repeated = false;
    bool NoiseEnabled = true;
    float NoiseWidth = 0; // A, the width put back when the noise is switched on
    float SetUpNoise = 0; // A, the width a fresh preparation's first step takes
    bool operator==(const TJournalStart&) const = default;
};

struct TJournal {
    TJournalStart Start;
    std::vector<TJournalEntry> Entries;
    bool operator==(const TJournal&) const = default;
};

// What a replay follows (see Replay.h): a journal with more actions at one sample than this is
// refused. A person between two chart points, or a script between two `record` lines, does a
// few; a thousand keeps a forged journal from making a replay's work out of all proportion to
// its recording.
inline constexpr size_t kMostActionsPerSample = 1000;
// A recording loaded and recorded on again and again keeps one journal for each part; a replay
// follows at most this many (each part is replayed on a fresh preparation of its own).
inline constexpr size_t kMostJournals = 100;

// The bath's targets from `Sample` on.
struct TBathChange {
    int32_t Sample = 0;
    double NaMM = 0, KMM = 0;
    std::vector<analysis::TDrugConcentration> Drugs; // those with a target above 0
    bool operator==(const TBathChange&) const = default;
};

// The class session a recording was made in: whose nerve it is.
struct TClassRecord {
    std::string ClassName; // UTF-8
    uint64_t ClassSeed = 0;
    std::string StudentId;
    std::string ClassFile; // the class file's bytes
    bool operator==(const TClassRecord&) const = default;
};

// What the trailer keeps; an absent part was not in the file (or was not trusted).
struct TRecordingRecord {
    std::optional<std::vector<analysis::TStimulusEvent>> Stimuli;
    int32_t StimuliFrom = 0; // pulses before this sample are not logged (an old file's part)
    std::optional<std::vector<TBathChange>> Bath;
    std::optional<std::vector<TMarker>> Markers; // texts in UTF-8
    std::optional<TJournal> Journal;
    // The journals of the parts before Journal's first sample, oldest first: a recording loaded
    // and recorded on keeps the journals the loaded file had.
    std::vector<TJournal> EarlierJournals;
    std::optional<TClassRecord> Class; // made in a class session
};

std::vector<files::TTrailerSection> EncodeRecord(const TRecordingRecord& record);
// Reads the sections it knows; one that does not decode is left out and `problems` says which.
TRecordingRecord DecodeRecord(std::span<const files::TTrailerSection> sections,
                              std::vector<std::string>* problems = nullptr);

} // namespace tavrel
