#include "Recorder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "Format.h"
#include "SafeWrite.h"

namespace tavrel {

namespace {

uint64_t ClockSeed() {
    return static_cast<uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [&lower](char x, char y) { return lower(x) == lower(y); });
}

} // namespace

TRecorder::TRecorder(std::optional<uint64_t> seed)
    : FPreparation(std::make_unique<model::TPreparation>()), FADC(new int16_t[ADCBufferSize]),
      FSeed(seed ? *seed : ClockSeed()), FSeedGiven(seed.has_value()) {
    FPreparation->Seed(FSeed);
    InitialiseExperiment();
}

TRecorder::~TRecorder() = default;

void TRecorder::InitialiseExperiment() {
    // Every experiment's journal starts at the first number of its random source, whatever was
    // drawn in the session before: its replay skips no numbers, so a journal claiming to stand
    // far into the source can be refused (see Replay.cpp) without refusing a long session's work.
    FPreparation->RestartRandomSource();
    MakeFresh();
}

void TRecorder::MakeFresh() {
    model::TPreparation& p = *FPreparation;
    // Where the journal starts: the random source before the potencies are drawn, and the
    // settings a fresh preparation keeps.
    const TJournalStart start{p.RandomSeed(),        p.RandomDraws(),      0,
                              p.StimulusAmplitude(), p.StimulusDuration(), p.StimulusRate(),
                              p.RepeatedStimulus(),  FNoiseEnabled,        FNoiseWidth,
                              p.SetUpNoise};
    p.InitialiseExperiment();

    // Recorder reset.
    std::memset(FADC.get(), 0, sizeof(int16_t) * ADCBufferSize);
    FNumPointsInBuf = 0;
    FMarkers.clear();
    FStimulusLog.clear();
    FTap.Skip(p);
    FStimulusLogFrom = 0;
    StopRecording();
    FUnsavedData = false;
    FJournal = {start, {}};
    ++FJournalGeneration;
    FJournalBlock = model::TAnaesthesticBlock::Classic;
    FLoadedJournals.clear();
    FBathChanges.clear();
    OnReset();
}

void TRecorder::Note(TJournalKind kind, std::string args) {
    FJournal.Entries.push_back({FNumPointsInBuf, static_cast<uint16_t>(kind), std::move(args)});
}

void TRecorder::NoteProtocolRun(const TProtocolStart& start, const TProtocolRun& run) {
    if (start.Generation != FJournalGeneration || start.Entry > FJournal.Entries.size())
        return;
    // Entries before it were done by then, those after it later.
    const auto at = FJournal.Entries.begin() + static_cast<std::ptrdiff_t>(start.Entry);
    FJournal.Entries.insert(
        at, {start.Sample, static_cast<uint16_t>(TJournalKind::Protocol), EncodeProtocolRun(run)});
    FUnsavedData = true;
}

void TRecorder::NoteAnaestheticBlock() {
    const model::TAnaesthesticBlock block = FPreparation->AnaestheticBlock();
    if (block == FJournalBlock)
        return;
    FJournalBlock = block;
    Note(TJournalKind::AnaestheticBlock,
         std::string(1, block == model::TAnaesthesticBlock::UseDependent ? '\1' : '\0'));
}

void TRecorder::NoteBathChange() {
    analysis::TBath bath = protocols::TargetBath(*FPreparation);
    FBathChanges.push_back({FNumPointsInBuf, bath.NaMM, bath.KMM, std::move(bath.Drugs)});
}

void TRecorder::BeginReplay(const TJournalStart& start, std::span<const int16_t> loaded) {
    model::TPreparation& p = *FPreparation;
    p.SetStimulusAmplitude(start.Amplitude);
    p.SetStimulusDuration(start.Duration);
    p.SetStimulusRate(start.Rate);
    p.SetRepeatedStimulus(start.Repeated);
    FNoiseEnabled = start.NoiseEnabled;
    FNoiseWidth = start.NoiseWidth;
    p.SetUpNoise = start.SetUpNoise;
    FSeed = start.Seed;
    p.SeedAt(start.Seed, start.Draws);
    // Not restarted: a recording of an older version starts where its session's source stood.
    MakeFresh();
    const size_t n = std::min(loaded.size(), static_cast<size_t>(ADCBufferSize));
    std::copy_n(loaded.begin(), n, FADC.get());
    FNumPointsInBuf = static_cast<int32_t>(n);
    FStimulusLogFrom = FNumPointsInBuf;
    FJournal.Start.From = FNumPointsInBuf;
}

TRecordingRecord TRecorder::Record() const {
    TRecordingRecord r;
    r.Stimuli = FStimulusLog;
    r.StimuliFrom = FStimulusLogFrom;
    r.Bath = FBathChanges;
    r.Markers = FMarkers;
    // The samples a load put before the journal's first are replayed by the journals they came
    // with (none: the replay refuses them); with nothing recorded since, the file is saved with
    // the journals it had.
    if (!FLoadedJournals.empty() && FNumPointsInBuf == FJournal.Start.From) {
        r.EarlierJournals.assign(FLoadedJournals.begin(), FLoadedJournals.end() - 1);
        r.Journal = FLoadedJournals.back();
    } else {
        r.EarlierJournals = FLoadedJournals;
        r.Journal = FJournal;
    }
    r.Class = FClassSession;
    return r;
}

void TRecorder::StartRecording() {
    FRecording = true;
    FUnsavedData = true;
    // Record makes the stimulator Ready: a train that ran before a stop does not go on.
    DropStimulus();
    // A setting kept from before the fresh preparation is journaled before the first tick.
    NoteAnaestheticBlock();
    Note(TJournalKind::RecordStart);
}

void TRecorder::StopRecording() {
    FRecording = false;
    DropStimulus();
    Note(TJournalKind::RecordStop);
}

bool TRecorder::RecordTick() {
    if (IsBufferFull()) {
        OnBufferFull();
        return false;
    }
    model::TCell& cell = FPreparation->Cell;
    if (!FNoiseEnabled)
        cell.Noise = 0.0f;
    const float vm = FPreparation->RunModel();
    if (!FNoiseEnabled && cell.Noise != 0.0f) {
        FNoiseWidth = cell.Noise; // written by the set-up of a fresh preparation
        cell.Noise = 0.0f;
    }
    // A pulse that began within this tick: the sample stored now is the first recorded with
    // its current flowing.
    UpdateStimulusLog();
    return AppendPoint(vm);
}

void TRecorder::UpdateStimulusLog() {
    // Pulses begun while not recording (none: the stimulator is off then) are not logged.
    FTap.Update(*FPreparation, FNumPointsInBuf, FStimulusLog, FRecording);
}

bool TRecorder::AppendPoint(float vm) {
    if (IsBufferFull()) {
        OnBufferFull();
        return false;
    }
    FADC[static_cast<size_t>(FNumPointsInBuf)] = EncodeSample(vm);
    ++FNumPointsInBuf;
    if (IsBufferFull())
        OnBufferFull();
    return true;
}

void TRecorder::SeedRandom(uint64_t seed) {
    FSeed = seed;
    FSeedGiven = true;
    FPreparation->Seed(seed);
    files::TBytesOut args;
    args.U64(seed);
    Note(TJournalKind::Seed, std::move(args.Bytes));
}

void TRecorder::SetAnaestheticBlock(model::TAnaesthesticBlock block) {
    FPreparation->SetAnaestheticBlock(block);
    NoteAnaestheticBlock();
}

void TRecorder::SetNoiseEnabled(bool on) {
    model::TCell& cell = FPreparation->Cell;
    if (on == FNoiseEnabled)
        return;
    Note(TJournalKind::Noise, std::string(1, on ? '\1' : '\0'));
    FNoiseEnabled = on;
    FPreparation->SetUpNoise = on ? FNoiseWidth : 0.0f;
    if (!on) {
        if (cell.Noise != 0.0f)
            FNoiseWidth = cell.Noise;
        cell.Noise = 0.0f;
    } else if (cell.Step > 0) {
        // A fresh preparation gets its width from the set-up of its first RunModel.
        cell.Noise = FNoiseWidth;
    }
}

void TRecorder::StimulateNerve(float amplitude, float duration) {
    if (!FRecording)
        return;
    files::TBytesOut args;
    args.F32(amplitude);
    args.F32(duration);
    Note(TJournalKind::Stimulate, std::move(args.Bytes));
    FPreparation->SetStimulusAmplitude(amplitude);
    FPreparation->SetStimulusDuration(duration);
    FPreparation->StimulateNerve();
    UpdateStimulusLog(); // a pulse flowing was cut
}

void TRecorder::DropStimulus() {
    FPreparation->StopStimulus();
    UpdateStimulusLog();
}

void TRecorder::StopStimulus() {
    DropStimulus();
    Note(TJournalKind::StopStimulus);
}

// The window hands mode and rate over on every tick: only a change is an action.
void TRecorder::SetStimulusRepeated(bool repeated) {
    if (repeated == FPreparation->RepeatedStimulus())
        return;
    Note(TJournalKind::Repeated, std::string(1, repeated ? '\1' : '\0'));
    FPreparation->SetRepeatedStimulus(repeated);
}

void TRecorder::SetStimulusRate(float rate) {
    const float before = FPreparation->StimulusRate();
    FPreparation->SetStimulusRate(rate);
    if (FPreparation->StimulusRate() == before)
        return;
    files::TBytesOut args;
    args.F32(rate);
    Note(TJournalKind::Rate, std::move(args.Bytes));
}

void TRecorder::NewSaltSolution(float naConc, float kConc, char decimalSeparator) {
    files::TBytesOut args;
    args.F32(naConc);
    args.F32(kConc);
    args.U8(static_cast<uint8_t>(decimalSeparator));
    Note(TJournalKind::Salt, std::move(args.Bytes));
    AddChartMarker(FPreparation->NewSaltSolution(naConc, kConc, decimalSeparator));
    NoteBathChange();
}

void TRecorder::StandardSaltSolution(char decimalSeparator) {
    Note(TJournalKind::StandardSalt, std::string(1, decimalSeparator));
    AddChartMarker(FPreparation->StandardSaltSolution(decimalSeparator));
    NoteBathChange();
}

void TRecorder::AddDrug(int drugIndex, float dose, char decimalSeparator) {
    files::TBytesOut args;
    args.I32(drugIndex);
    args.F32(dose);
    args.U8(static_cast<uint8_t>(decimalSeparator));
    auto text = FPreparation->AddDrug(drugIndex, dose, decimalSeparator);
    if (!text)
        return;
    Note(TJournalKind::AddDrug, std::move(args.Bytes));
    AddChartMarker(std::move(*text));
    NoteBathChange();
}

void TRecorder::RemoveAllDrugs() {
    auto text = FPreparation->RemoveAllDrugs();
    if (!text)
        return;
    Note(TJournalKind::RemoveDrugs);
    AddChartMarker(std::move(*text));
    NoteBathChange();
}

int TRecorder::DrugIndex(std::string_view name) const {
    const model::TPreparation& p = *FPreparation;
    for (int i = 0; i < p.NumDrugs; ++i)
        if (SameIgnoringAsciiCase(name, p.Drugs[i].ShortName) ||
            SameIgnoringAsciiCase(name, p.Drugs[i].Name))
            return i;
    return -1;
}

std::string TRecorder::TidyMarkerText(std::string text) {
    ReplaceAll(text, "-00", "-");
    ReplaceAll(text, "00E", "0E");
    return text;
}

void TRecorder::AddChartMarker(std::string text) {
    if (FMarkers.size() >= static_cast<size_t>(MaxChartMarkers))
        return;
    FMarkers.push_back({TidyMarkerText(std::move(text)), FNumPointsInBuf});
    OnMarkerAdded(FMarkers.back());
}

std::string TRecorder::RecordingBytes() const {
    // The header stores a marker's text one byte a character: the low 8 bits of each UTF-16
    // unit. It keeps the markers that fit for readers of the header alone; the trailer keeps
    // them all, so none is lost and no warning is due.
    std::vector<TMarker> header;
    header.reserve(FMarkers.size());
    for (const TMarker& m : FMarkers)
        header.push_back({files::Latin1FromUtf8(m.Text), m.Index});
    const std::vector<files::TTrailerSection> trailer = EncodeRecord(Record());
    return files::ExperimentFileBytes(FADC.get(), FNumPointsInBuf, header, {}, nullptr, trailer);
}

Outcome TRecorder::SaveExperimentToFile(const std::filesystem::path& fileName) {
    if (Outcome target = files::CheckOutputTarget(fileName); !target)
        return target;
    const std::string bytes = RecordingBytes();
    if (Outcome r = files::WriteFileSafely(fileName, bytes.data(), bytes.size()); !r)
        return r;
    FUnsavedData = false;
    return Outcome::Success();
}

Outcome TRecorder::LoadExperimentFromBytes(std::string_view bytes, const std::string& name,
                                           TLoadReport* report) {
    return Load(files::ReadExperimentBytes(bytes, name), report);
}

Outcome TRecorder::LoadExperimentFromFile(const std::filesystem::path& fileName,
                                          TLoadReport* report) {
    if (Outcome source = files::CheckInputSource(fileName); !source)
        return source;
    return Load(files::ReadExperimentFile(fileName), report);
}

Outcome TRecorder::Load(const files::TExperimentRead& read, TLoadReport* report) {
    // An unreadable or short file changes nothing.
    if (!read.Result)
        return read.Result;
    InitialiseExperiment();
    const files::ExperimentHeader& h = read.Header;
    for (const TMarker& m : h.Markers)
        FMarkers.push_back({files::Utf8FromLatin1(m.Text), m.Index});
    if (report)
        report->Warnings = h.Warnings;
    FNumPointsInBuf = h.NumPoints;
    // The file keeps no stimulus log: its responses are found in the trace.
    FStimulusLogFrom = h.NumPoints;
    // A shorter file fills only the samples present; the rest keep the reset's zeros. That is
    // said, not passed over: those zeros were never recorded.
    const auto got = static_cast<int32_t>(read.Samples.size());
    std::copy(read.Samples.begin(), read.Samples.end(), FADC.get());
    if (report) {
        report->SamplesRead = got;
        if (got < h.NumPoints)
            report->Warnings.push_back(
                text::Format("the file is cut short: it holds %d of the %d samples its header "
                             "gives; the rest read as 0",
                             {got, h.NumPoints}));
    }
    RestoreFromTrailer(read.Trailer, report);
    // Whatever is recorded from here on follows a fresh preparation, after the loaded samples.
    FJournal.Start.From = FNumPointsInBuf;
    FUnsavedData = false;
    return Outcome::Success();
}

void TRecorder::RestoreFromTrailer(const files::TTrailerRead& trailer, TLoadReport* report) {
    if (trailer.Problem && report)
        report->TrailerProblems.push_back(*trailer.Problem);
    if (trailer.Sections.empty())
        return;
    std::vector<std::string> problems;
    TRecordingRecord r = DecodeRecord(trailer.Sections, &problems);
    if (report)
        report->TrailerProblems.insert(report->TrailerProblems.end(), problems.begin(),
                                       problems.end());
    if (r.Markers)
        FMarkers = std::move(*r.Markers);
    if (r.Stimuli) {
        FStimulusLog = std::move(*r.Stimuli);
        FStimulusLogFrom = std::clamp(r.StimuliFrom, 0, FNumPointsInBuf);
    }
    if (r.Bath)
        FBathChanges = std::move(*r.Bath);
    // The loaded samples' journals, all of them or none: a part without one cannot be replayed.
    if (r.Journal) {
        FLoadedJournals = std::move(r.EarlierJournals);
        FLoadedJournals.push_back(std::move(*r.Journal));
    }
}

analysis::TTrace TRecorder::Trace() const {
    return protocols::RecordedTrace(
        std::span<const int16_t>(FADC.get(), static_cast<size_t>(FNumPointsInBuf)),
        *FPreparation, {model::FreshNaConc, model::FreshKConc, {}});
}

std::vector<analysis::TResponse> TRecorder::Responses() const {
    const analysis::TTrace trace = Trace();
    const std::span<const analysis::TStimulusEvent> log(FStimulusLog);
    if (FStimulusLogFrom <= 0)
        return analysis::AnalyseResponses(trace, FMarkers, log);
    // A loaded recording, perhaps recorded on: what it held is found in the trace, what was
    // recorded after the load is in the log.
    std::vector<analysis::TResponse> rows =
        analysis::AnalyseResponses(trace, FMarkers, std::nullopt);
    std::erase_if(rows, [this](const analysis::TResponse& r) {
        return r.OnsetSample >= FStimulusLogFrom - 1;
    });
    if (!log.empty()) {
        std::vector<analysis::TResponse> logged = analysis::AnalyseResponses(trace, FMarkers, log);
        rows.insert(rows.end(), logged.begin(), logged.end());
    }
    return rows;
}

std::string TRecorder::ResponsesCsvText(double fromMs, double toMs) const {
    return analysis::ResponsesCsv(analysis::ResponsesBetween(Responses(), fromMs, toMs));
}

std::string TRecorder::CsvText(double fromMs, double toMs) const {
    const int32_t n = FNumPointsInBuf;
    const double step = SampleIntervalMs;
    // Samples whose time lies within [from, to]; a little slack for 0.12's binary form.
    const double lo = std::ceil(fromMs / step - 1e-9);
    const double hi = std::floor(toMs / step + 1e-9);
    const int32_t first = static_cast<int32_t>(std::clamp(lo, 0.0, static_cast<double>(n)));
    const int32_t last = static_cast<int32_t>(std::clamp(hi, -1.0, static_cast<double>(n - 1)));
    std::string text = "Time (ms),Vm (mV)\n";
    for (int32_t i = first; i <= last; ++i)
        text += text::Format("%.2f,%.4f\n", {i * step, SampleToMilliVolts(FADC[i])}, '.');
    return text;
}

} // namespace tavrel
