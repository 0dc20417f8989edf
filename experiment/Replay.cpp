/*
 * Rebuilds a recording from its journal and checks it sample by sample. ReplayFile reads the
 * file's samples and trailer, decodes the record and hands its journal to ReplayJournal. That
 * function starts a fresh core from the journal's seed and loads the samples before the journal's
 * first sample. It then advances the recorder tick by tick to each entry's sample and applies the
 * entry through Apply, or reruns it with ReplayProtocolRun when it is a protocol run. An entry
 * that cannot be followed ends the replay as NotReplayable with an English reason; otherwise the
 * replayed samples are compared with the stored ones to give Exact or Differs.
 */
#include "Replay.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "ExperimentCore.h"
#include "Format.h"
#include "Protocols.h"

namespace tavrel {

namespace {

using files::TBytesIn;
using text::Format;

// Does one journal entry to the core as it was done when recording. False when the entry's kind
// is unknown or its arguments do not read.
bool Apply(TExperimentCore& core, const TJournalEntry& e) {
    // Each case reads its arguments in the order they appear in the entry's bytes, so reordering
    // the reads in a case changes which bytes it takes.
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
        core.SetStimulusRepeated(in.U8() != 0);
        break;
    case TJournalKind::Rate:
        core.SetStimulusRate(in.F32());
        break;
    case TJournalKind::Salt: {
        const float na = in.F32();
        const float k = in.F32();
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
        // Only 0 (classic) and 1 (use-dependent) are accepted; any other byte makes the entry
        // unreadable.
        if (block > 1)
            return false;
        core.SetAnaestheticBlock(block == 1 ? model::TAnaesthesticBlock::UseDependent
                                            : model::TAnaesthesticBlock::Classic);
        break;
    }
    default:
        return false;
    }
    // A short read and bytes left over both count as an entry that does not read, even though the
    // core was already called.
    return !in.Failed() && in.AtEnd();
}

// Runs a journaled protocol again on the core's preparation as it stands; the problem when it
// cannot be run or prints other figures than it did.
std::optional<std::string> ReplayProtocolRun(const TExperimentCore& core, const TJournalEntry& e,
                                             std::vector<TProtocolRun>& runs) {
    const std::optional<TProtocolRun> run = DecodeProtocolRun(e.Args);
    if (!run)
        return Format("the journal's protocol run at sample %d does not read", {e.Sample});
    protocols::TParams params;
    for (const auto& [name, values] : run->Params)
        params[name] = values;
    const protocols::TProtocolSpec* spec = protocols::FindProtocol(run->Name);
    // CheckParams gives a problem when the parameters do not fit the spec, so a present result
    // rejects the run.
    if (!spec || protocols::CheckParams(*spec, params))
        return Format("the journal's protocol run at sample %d is not one this version runs",
                      {e.Sample});
    const protocols::TResult result =
        protocols::RunProtocol(run->Name, core.Preparation(), params, run->Drug);
    // The summary line must match the stored one as text, so any changed digit makes the file
    // NotReplayable.
    if (result.Failure || protocols::SummaryLine(run->Name, result) != run->Summary)
        return Format("the %s run at sample %d printed other figures than the nerve gives",
                      {run->Name, e.Sample});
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

} // namespace

TReplayResult ReplayJournal(const TJournal& journal, std::span<const int16_t> recorded,
                            const TReplayNerve& nerve, const TRecordingRecord& record) {
    const auto stored = static_cast<int32_t>(
        std::min(recorded.size(), static_cast<size_t>(TExperimentCore::ADCBufferSize)));
    const int32_t from = journal.Start.From;
    // from equal to stored is allowed; then every stored sample is loaded and none is recorded
    // afresh before the entries.
    if (from < 0 || from > stored)
        return NotReplayable(Format("the journal starts at sample %d, but the recording holds %d",
                                    {from, stored}),
                             stored);
    auto core = std::make_unique<TExperimentCore>(journal.Start.Seed);
    if (nerve)
        if (const std::optional<std::string> problem = nerve(*core, record))
            return NotReplayable(*problem, stored);
    // The first from samples are taken from the file as they stand; only those after them are
    // recorded again.
    core->BeginReplay(journal.Start, recorded.first(static_cast<size_t>(from)));
    int32_t previous = from;
    std::vector<TProtocolRun> runs;
    for (const TJournalEntry& e : journal.Entries) {
        // Entries must come in non-decreasing sample order and not past the stored samples. Two
        // entries at the same sample are allowed and are applied in journal order.
        if (e.Sample < previous || e.Sample > stored)
            return NotReplayable(Format("the journal's entry at sample %d is out of order",
                                        {e.Sample}),
                                 stored);
        previous = e.Sample;
        // The recorder ran up to the sample at which this was done.
        while (core->NumPointsInBuf() < e.Sample) {
            // Ticks advance the buffer only while recording, so a journal that needs samples while
            // the recorder is stopped cannot be followed.
            if (!core->Recording())
                return NotReplayable(
                    Format("the journal says the recorder stood still at sample %d, yet the "
                           "next entry is at sample %d",
                           {core->NumPointsInBuf(), e.Sample}),
                    stored);
            core->RecordTick();
        }
        if (e.Kind == static_cast<uint16_t>(TJournalKind::Protocol)) {
            if (auto problem = ReplayProtocolRun(*core, e, runs))
                return NotReplayable(std::move(*problem), stored);
            continue;
        }
        if (!Apply(*core, e))
            return NotReplayable(Format("the journal holds an action (kind %d) this version "
                                        "cannot replay",
                                        {static_cast<int>(e.Kind)}),
                                 stored);
    }
    // Records on to the stored length unless the journal left the recorder stopped or the buffer
    // fills. Either case ends with fewer samples, which the comparison below then reports.
    while (core->Recording() && core->NumPointsInBuf() < stored && !core->IsBufferFull())
        core->RecordTick();

    TReplayResult r;
    r.Stored = stored;
    r.From = from;
    r.ProtocolRuns = std::move(runs);
    r.Replayed = core->NumPointsInBuf() - from;
    const int32_t made = core->NumPointsInBuf();
    const int32_t common = std::min(made, stored);
    const int16_t* replayed = core->ADC();
    r.Result = TReplayResult::Verdict::Exact;
    // Runs over the longer of the two, so a sample missing on either side counts. With made 900
    // and stored 1000, all equal up to 899, the first difference is 900, with only StoredValue
    // set.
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
    // Responses are taken only from an exact replay: each row whose Detected is false is moved out
    // of the core, which is discarded on return.
    if (r.Result == TReplayResult::Verdict::Exact)
        for (analysis::TResponse& row : core->Responses())
            if (!row.Detected)
                r.Responses.push_back(std::move(row));
    return r;
}

TReplayResult ReplayFile(const QString& fileName, const TReplayNerve& nerve) {
    const std::filesystem::path path = NativePath(fileName);
    files::ExperimentFileReader reader;
    if (!reader.Open(path)) {
        TReplayResult r = NotReplayable(reader.Error(), 0);
        r.FileProblem = reader.Result();
        return r;
    }
    const int32_t n = reader.Header().NumPoints;
    // n comes from the header; ReadSamples returns how many samples it actually read.
    std::vector<int16_t> samples(static_cast<size_t>(n));
    const int32_t got = reader.ReadSamples(samples.data(), n);
    if (got < n) {
        TReplayResult r = NotReplayable(
            Format("the file is cut short: it holds %d of the %d samples its header gives",
                   {got, n}),
            got);
        r.FileProblem = Outcome::Failure(OutcomeKind::ReadError, r.Problem);
        return r;
    }
    const files::TTrailerRead& trailer = reader.Trailer();
    if (trailer.Problem) {
        TReplayResult r = NotReplayable(*trailer.Problem, n);
        r.FileProblem = Outcome::Failure(OutcomeKind::DamagedTrailer, r.Problem);
        return r;
    }
    std::vector<std::string> problems;
    const TRecordingRecord record = DecodeRecord(trailer.Sections, &problems);
    // Without a journal, a decoding problem is reported as a damaged trailer. Only a trailer that
    // decoded cleanly and simply holds no journal sets NoJournal.
    if (!record.Journal) {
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
    // A class recording needs the nerve callback to rebuild the student's preparation before the
    // journal is applied.
    if (record.Class && !nerve)
        return NotReplayable("the recording was made in a class session; its student's nerve "
                             "comes from the class",
                             n);
    return ReplayJournal(*record.Journal, samples, nerve, record);
}

} // namespace tavrel
