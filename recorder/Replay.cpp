/*
 * Replays saved recordings and checks that every sample comes out as stored. ReplayFile and
 * ReplayBytes read the file through Guarded and ReadAndReplay, which turn read, trailer and
 * class-session problems into NotReplayable verdicts. ReplayRecord lines up the journals oldest
 * first, with record.Journal last, and has OutOfBounds bound their counts before any work. It then
 * replays each part with ReplayPart on a fresh TRecorder, all of them under one shared
 * TReplayClock. ReplayPart feeds the entries through Apply or ReplayProtocolRun between RecordTick
 * calls, then compares the samples from the part's From on. The first part that is not Exact is
 * the result; otherwise Replayed, the protocol runs and the responses are gathered across all
 * parts.
 */
#include "Replay.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "Format.h"
#include "Protocols.h"
#include "Recorder.h"

namespace tavrel {

namespace {

using files::TBytesIn;
using text::Format;

// Does one journal entry to the core as it was done when recording. False when the entry's kind
// is unknown or its arguments do not read.
bool Apply(TRecorder& core, const TJournalEntry& e) {
    // Each case reads exactly the arguments its kind defines; the check after the switch turns
    // both short and overlong arguments into a refusal.
    TBytesIn in(e.Args);
    switch (static_cast<TJournalKind>(e.Kind)) {
    case TJournalKind::RecordStart:
        core.StartRecording();
        break;
    case TJournalKind::RecordStop:
        core.StopRecording();
        break;
    case TJournalKind::Stimulate: {
        const float amplitude = in.F32();
        const float duration = in.F32();
        core.StimulateNerve(amplitude, duration);
        break;
    }
    case TJournalKind::StopStimulus:
        core.StopStimulus();
        break;
    case TJournalKind::Repeated:
        // Any nonzero byte means repeated.
        core.SetStimulusRepeated(in.U8() != 0);
        break;
    case TJournalKind::Rate:
        core.SetStimulusRate(in.F32());
        break;
    case TJournalKind::Salt: {
        const float na = in.F32();
        const float k = in.F32();
        // The third byte is the decimal separator, passed on as a char.
        core.NewSaltSolution(na, k, static_cast<char>(in.U8()));
        break;
    }
    case TJournalKind::StandardSalt:
        core.StandardSaltSolution(static_cast<char>(in.U8()));
        break;
    case TJournalKind::AddDrug: {
        const int32_t drug = in.I32();
        const float dose = in.F32();
        core.AddDrug(drug, dose, static_cast<char>(in.U8()));
        break;
    }
    case TJournalKind::RemoveDrugs:
        core.RemoveAllDrugs();
        break;
    case TJournalKind::Noise:
        core.SetNoiseEnabled(in.U8() != 0);
        break;
    case TJournalKind::Seed:
        core.SeedRandom(in.U64());
        break;
    case TJournalKind::AnaestheticBlock: {
        const uint8_t block = in.U8();
        // Only 0 and 1 are defined; any other byte is refused rather than taken as Classic.
        if (block > 1)
            return false;
        core.SetAnaestheticBlock(block == 1 ? model::TAnaesthesticBlock::UseDependent
                                            : model::TAnaesthesticBlock::Classic);
        break;
    }
    // Protocol entries land here too, so ReplayPart must send them to ReplayProtocolRun before
    // calling Apply.
    default:
        return false;
    }
    // Failed covers arguments that ran short; AtEnd rejects trailing bytes, so an entry must hold
    // exactly its arguments.
    return !in.Failed() && in.AtEnd();
}

// Runs a journaled protocol again on the core's preparation as it stands; the problem when it
// cannot be run or prints other figures than it did.
std::optional<std::string> ReplayProtocolRun(const TRecorder& core, const TJournalEntry& e,
                                             std::vector<TProtocolRun>& runs) {
    const std::optional<TProtocolRun> run = DecodeProtocolRun(e.Args);
    if (!run)
        return Format("the journal's protocol run at sample %d does not read", {e.Sample});
    protocols::TParams params;
    for (const auto& [name, values] : run->Params)
        params[name] = values;
    const protocols::TProtocolSpec* protocol = protocols::FindProtocol(run->Name);
    // A value from CheckParams counts as a refusal here, just like an unknown protocol name.
    if (!protocol || protocols::CheckParams(*protocol, params))
        return Format("the journal's protocol run at sample %d is not one this version runs",
                      {e.Sample});
    const protocols::TResult result =
        protocols::RunProtocol(run->Name, core.Preparation(), params, run->Drug);
    // The summary lines are compared as text, so a single differing figure makes the whole file
    // NotReplayable.
    if (result.Failure || protocols::SummaryLine(run->Name, result) != run->Summary)
        return Format("the %s run at sample %d printed other figures than the nerve gives",
                      {run->Name, e.Sample});
    // Only runs that reproduced their summary are collected.
    runs.push_back(*run);
    return std::nullopt;
}

TReplayResult NotReplayable(std::string why, int32_t stored) {
    TReplayResult r;
    r.Result = TReplayResult::Verdict::NotReplayable;
    r.Problem = std::move(why);
    r.Stored = stored;
    return r;
}

// Why `parts` cannot be the journals a recording of `stored` samples was made by, from their
// counts alone, before any work: each count is held to what the recording can contain. None when
// they can. Part i records samples From to the next part's From (the last one to the end).
std::optional<std::string> OutOfBounds(std::span<const TJournal* const> parts, int32_t stored) {
    // Parts minus one is the number of loads: 101 parts reads "loaded 100 times, more than a
    // replay follows (99)".
    if (parts.size() > kMostJournals)
        return Format(
            "it was loaded and recorded on %d times, more than a replay follows (%d)",
            {static_cast<long long>(parts.size() - 1), static_cast<long long>(kMostJournals - 1)});
    for (size_t i = 0; i < parts.size(); ++i) {
        const int32_t from = parts[i]->Start.From;
        // Every part must start within the recording, at 0 to stored inclusive.
        if (from < 0 || from > stored)
            return Format("the journal starts at sample %d, but the recording holds %d",
                          {from, stored});
        // Whole recordings only: what no journal recorded proves nothing.
        if (i == 0 && from > 0)
            return Format("samples 0\u2013%d were loaded, not recorded", {from - 1});
        // Each From must be strictly above the previous one, so every part covers at least one
        // sample.
        if (i > 0 && from <= parts[i - 1]->Start.From)
            return std::string("the journals of the recording's parts are out of order");
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        const TJournal& j = *parts[i];
        const int32_t from = j.Start.From;
        const int32_t end = i + 1 < parts.size() ? parts[i + 1]->Start.From : stored;
        // Skipping the numbers drawn before the journal's start costs as much as drawing them.
        const uint64_t most = model::MostDraws(static_cast<uint64_t>(end - from));
        if (j.Start.Draws > most)
            return Format("its random source is said to stand %s numbers in, more than the %s "
                          "that %d samples can have drawn",
                          {std::to_string(j.Start.Draws), std::to_string(most), end - from});
        int32_t previous = from;
        size_t atSample = 0; // entries at `previous`
        for (const TJournalEntry& e : j.Entries) {
            // Entries must not go backwards, and they must lie within from..end; an entry at end
            // itself is allowed, because it is done before the tick that would record sample end.
            if (e.Sample < previous || e.Sample > end)
                return Format("the journal's entry at sample %d is out of order", {e.Sample});
            // This counts a run of equal samples: entries at 5, 5, 5, 7 give the counts 1, 2, 3,
            // 1.
            atSample = e.Sample == previous ? atSample + 1 : 1;
            previous = e.Sample;
            if (atSample > kMostActionsPerSample)
                return Format("the journal holds more than %d actions at sample %d",
                              {static_cast<long long>(kMostActionsPerSample), e.Sample});
        }
    }
    return std::nullopt;
}

// The replay's time, read every few hundred steps of its work.
class TReplayClock {
public:
    // The deadline is fixed when the clock is made, so the one clock that ReplayRecord shares
    // bounds the whole replay, not each part.
    explicit TReplayClock(std::chrono::milliseconds limit)
        : FLimit(limit), FDeadline(std::chrono::steady_clock::now() + limit) {}
    // The clock is read only when FWork was a multiple of 256 before the increment: on the 1st,
    // the 257th, the 513th call and so on.
    bool Overdue() { return (FWork++ & 255) == 0 && std::chrono::steady_clock::now() >= FDeadline; }
    std::string Problem(int32_t stored) const {
        // The limit is shown in whole seconds, truncated, so 10,500 ms reads as 10 s.
        return Format("the replay took longer than the %d s a recording of %d samples may take",
                      {static_cast<long long>(FLimit.count() / 1000), stored});
    }

private:
    std::chrono::milliseconds FLimit;
    std::chrono::steady_clock::time_point FDeadline;
    uint64_t FWork = 0;
};

// Replays one part: `journal` records `recorded` from its From on, after the samples before
// (recorded by the parts before it, or refused by OutOfBounds). Replayed counts this part's.
TReplayResult ReplayPart(const TJournal& journal, std::span<const int16_t> recorded,
                         const TReplayNerve& nerve, const TRecordingRecord& record,
                         TReplayClock& clock, int32_t total) {
    // ReplayRecord has already cut recorded at this part's end, so stored is that end; total is
    // the whole recording's count, used in every verdict.
    const auto stored = static_cast<int32_t>(recorded.size());
    const int32_t from = journal.Start.From;
    auto core = std::make_unique<TRecorder>(journal.Start.Seed);
    // The nerve runs before BeginReplay, so it sets up the preparation before the journal's start
    // state is applied.
    if (nerve)
        if (const std::optional<std::string> problem = nerve(*core, record))
            return NotReplayable(*problem, total);
    // BeginReplay receives the samples before From, which earlier parts have already matched
    // exactly.
    core->BeginReplay(journal.Start, recorded.first(static_cast<size_t>(from)));
    std::vector<TProtocolRun> runs;
    for (const TJournalEntry& e : journal.Entries) {
        // The recorder ran up to the sample at which this was done.
        while (core->NumPointsInBuf() < e.Sample) {
            // A stopped recorder's count no longer grows, so without this check the tick loop
            // would never reach e.Sample.
            if (!core->Recording())
                return NotReplayable(
                    Format("the journal says the recorder stood still at sample %d, yet the "
                           "next entry is at sample %d",
                           {core->NumPointsInBuf(), e.Sample}),
                    total);
            if (clock.Overdue())
                return NotReplayable(clock.Problem(total), total);
            core->RecordTick();
        }
        if (clock.Overdue())
            return NotReplayable(clock.Problem(total), total);
        // Protocol entries skip Apply, which would refuse them as an unknown kind.
        if (e.Kind == static_cast<uint16_t>(TJournalKind::Protocol)) {
            if (auto problem = ReplayProtocolRun(*core, e, runs))
                return NotReplayable(std::move(*problem), total);
            continue;
        }
        if (!Apply(*core, e))
            return NotReplayable(Format("the journal holds an action (kind %d) this version "
                                        "cannot replay",
                                        {static_cast<int>(e.Kind)}),
                                 total);
    }
    // After the last entry, recording goes on to the part's end unless the journal stopped the
    // recorder or its buffer filled.
    while (core->Recording() && core->NumPointsInBuf() < stored && !core->IsBufferFull()) {
        if (clock.Overdue())
            return NotReplayable(clock.Problem(total), total);
        core->RecordTick();
    }

    TReplayResult r;
    r.Stored = total;
    r.ProtocolRuns = std::move(runs);
    // Replayed counts only this part's samples; ReplayRecord adds the counts of the parts before
    // it.
    r.Replayed = core->NumPointsInBuf() - from;
    const int32_t made = core->NumPointsInBuf();
    const int32_t common = std::min(made, stored);
    const int16_t* replayed = core->ADC();
    r.Result = TReplayResult::Verdict::Exact;
    // The comparison runs to the longer of the two, so a sample missing on either side is a
    // difference. With stored 1000 and made 900, FirstDifference is 900, StoredValue is set and
    // ReplayedValue stays empty.
    for (int32_t i = from; i < std::max(made, stored); ++i) {
        const bool same = i < common && replayed[i] == recorded[static_cast<size_t>(i)];
        if (!same) {
            r.Result = TReplayResult::Verdict::Differs;
            r.FirstDifference = i;
            if (i < stored)
                r.StoredValue = recorded[static_cast<size_t>(i)];
            if (i < made)
                r.ReplayedValue = replayed[i];
            break;
        }
    }
    // Responses are kept only for an Exact part, and only the rows whose Detected is false; they
    // are moved out of the core, which is dropped on return.
    if (r.Result == TReplayResult::Verdict::Exact)
        for (analysis::TResponse& row : core->Responses())
            if (!row.Detected)
                r.Responses.push_back(std::move(row));
    return r;
}

} // namespace

// For 1,000,000 samples: 10,000 + 20,000 = 30,000 ms. A negative count clamps to 0, giving 10 s.
// The int64 cast keeps samples times 20 from overflowing int32.
std::chrono::milliseconds ReplayTimeLimit(int32_t samples) {
    // A replay records a full buffer (a million samples) in about half a second on one core of a
    // modest machine; ten seconds and 20 us a sample allow for a busy one many times over.
    return std::chrono::milliseconds(10'000) +
           std::chrono::milliseconds(static_cast<int64_t>(std::max(samples, 0)) * 20 / 1000);
}

TReplayResult ReplayRecord(const TRecordingRecord& record, std::span<const int16_t> recorded,
                           const TReplayNerve& nerve,
                           std::optional<std::chrono::milliseconds> timeLimit) {
    // Samples past the recorder's ADCBufferSize are cut off and never compared.
    const auto stored = static_cast<int32_t>(
        std::min(recorded.size(), static_cast<size_t>(TRecorder::ADCBufferSize)));
    recorded = recorded.first(static_cast<size_t>(stored));
    if (!record.Journal)
        return NotReplayable("the recording keeps no journal to replay", stored);
    // The order is oldest first with the current journal last, which is the order OutOfBounds and
    // the loop below rely on.
    std::vector<const TJournal*> parts;
    for (const TJournal& j : record.EarlierJournals)
        parts.push_back(&j);
    parts.push_back(&*record.Journal);
    if (const std::optional<std::string> problem = OutOfBounds(parts, stored))
        return NotReplayable(*problem, stored);

    TReplayClock clock(timeLimit.value_or(ReplayTimeLimit(stored)));
    TReplayResult r;
    r.Result = TReplayResult::Verdict::Exact;
    r.Stored = stored;
    for (size_t i = 0; i < parts.size(); ++i) {
        // Each part is handed the samples up to the next part's From, or up to the end for the
        // last part.
        const int32_t end = i + 1 < parts.size() ? parts[i + 1]->Start.From : stored;
        TReplayResult part = ReplayPart(*parts[i], recorded.first(static_cast<size_t>(end)), nerve,
                                        record, clock, stored);
        // Earlier parts' counts are added before the verdict check, so a failing part still
        // reports the running total of Replayed.
        part.Replayed += r.Replayed;
        if (part.Result != TReplayResult::Verdict::Exact)
            return part;
        r.Replayed = part.Replayed;
        std::move(part.ProtocolRuns.begin(), part.ProtocolRuns.end(),
                  std::back_inserter(r.ProtocolRuns));
        std::move(part.Responses.begin(), part.Responses.end(), std::back_inserter(r.Responses));
    }
    return r;
}

TReplayResult ReplayJournal(const TJournal& journal, std::span<const int16_t> recorded,
                            const TReplayNerve& nerve) {
    TRecordingRecord record;
    record.Journal = journal;
    return ReplayRecord(record, recorded, nerve);
}

namespace {

TReplayResult ReadAndReplay(const files::TExperimentRead& read, const TReplayNerve& nerve,
                            std::optional<std::chrono::milliseconds> timeLimit) {
    if (!read.Result) {
        TReplayResult r = NotReplayable(read.Result.Reason, 0);
        r.FileProblem = read.Result;
        return r;
    }
    const int32_t n = read.Header.NumPoints;
    const auto got = static_cast<int32_t>(read.Samples.size());
    // Only a shortfall is refused; all of read.Samples is passed on to ReplayRecord, which caps
    // them at the buffer size.
    if (got < n) {
        TReplayResult r = NotReplayable(
            Format("the file is cut short: it holds %d of the %d samples its header gives",
                   {got, n}),
            got);
        // A truncated sample block is reported as a read error of the file.
        r.FileProblem = Outcome::Failure(OutcomeKind::ReadError, r.Problem);
        return r;
    }
    const files::TTrailerRead& trailer = read.Trailer;
    if (trailer.Problem) {
        TReplayResult r = NotReplayable(*trailer.Problem, n);
        r.FileProblem = Outcome::Failure(OutcomeKind::DamagedTrailer, r.Problem);
        return r;
    }
    std::vector<std::string> problems;
    const TRecordingRecord record = DecodeRecord(trailer.Sections, &problems);
    if (!record.Journal) {
        // A journal that failed to decode leaves Journal absent, so the first decoding problem
        // makes this a damaged trailer rather than NoJournal.
        if (!problems.empty()) {
            TReplayResult r = NotReplayable(problems.front(), n);
            r.FileProblem = Outcome::Failure(OutcomeKind::DamagedTrailer, r.Problem);
            return r;
        }
        TReplayResult r = NotReplayable("the file keeps no journal to replay (it was saved "
                                        "without one)",
                                        n);
        r.NoJournal = true;
        return r;
    }
    // A class recording's preparation comes only from the nerve callback, so it cannot be rebuilt
    // without one.
    if (record.Class && !nerve)
        return NotReplayable("the recording was made in a class session; its student's nerve "
                             "comes from the class",
                             n);
    return ReplayRecord(record, read.Samples, nerve, timeLimit);
}

// One file's failure is that file's verdict: a class's marking goes on with the next.
template <typename TRead>
TReplayResult Guarded(const TRead& read, const TReplayNerve& nerve,
                      std::optional<std::chrono::milliseconds> timeLimit) {
    // Any std::exception thrown by the read or the replay becomes a NotReplayable verdict with
    // Stored 0, so a batch of files goes on with the next.
    try {
        return ReadAndReplay(read(), nerve, timeLimit);
    } catch (const std::exception& e) {
        return NotReplayable(std::string("the replay failed: ") + e.what(), 0);
    }
}

} // namespace

TReplayResult ReplayFile(const std::filesystem::path& fileName, const TReplayNerve& nerve,
                         std::optional<std::chrono::milliseconds> timeLimit) {
    // Guarded calls the lambda at once, within this call, so capturing by reference holds.
    return Guarded([&] { return files::ReadExperimentFile(fileName); }, nerve, timeLimit);
}

TReplayResult ReplayBytes(std::string_view bytes, const std::string& name,
                          const TReplayNerve& nerve,
                          std::optional<std::chrono::milliseconds> timeLimit) {
    // bytes and name are captured by reference and read by ReadExperimentBytes during the Guarded
    // call.
    return Guarded([&] { return files::ReadExperimentBytes(bytes, name); }, nerve, timeLimit);
}

} // namespace tavrel
