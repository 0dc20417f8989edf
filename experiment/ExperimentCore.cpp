#include "ExperimentCore.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "Format.h"
#include "OutcomeText.h"
#include "SafeWrite.h"
#include "Samples.h"

namespace tavrel {

std::filesystem::path NativePath(const QString& fileName) {
    return std::filesystem::path(QFile::encodeName(fileName).toStdString());
}

namespace {

uint64_t ClockSeed() {
    return static_cast<uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

// Marker texts are stored one byte a character: the low 8 bits of each UTF-16 unit.
std::string HeaderBytes(const QString& s) {
    return files::Latin1FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()),
                                                      static_cast<size_t>(s.size())));
}

} // namespace

TExperimentCore::TExperimentCore(std::optional<uint64_t> seed, QObject* parent)
    : QObject(parent), FPreparation(std::make_unique<model::TPreparation>()),
      FADC(new int16_t[ADCBufferSize]), FSeed(seed ? *seed : ClockSeed()),
      FSeedGiven(seed.has_value()) {
    FPreparation->Seed(FSeed);
    InitialiseExperiment();
}

TExperimentCore::~TExperimentCore() = default;

int16_t TExperimentCore::EncodeSample(float vm, double chanScale) {
    return analysis::EncodeSample(vm, chanScale);
}

void TExperimentCore::InitialiseExperiment() {
    // Every experiment's journal starts at the first number of its random source, whatever was
    // drawn in the session before: its replay skips no numbers, so a journal claiming to stand
    // far into the source can be refused (see Replay.cpp) without refusing a long session's work.
    FPreparation->RestartRandomSource();
    MakeFresh();
}

void TExperimentCore::MakeFresh() {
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
    FMarkerList.clear();
    FStimulusLog.clear();
    FPulsesLogged = FPreparation->PulsesBegun();
    FStimulusLogFrom = 0;
    StopRecording();
    FUnsavedData = false;
    FJournal = {start, {}};
    ++FJournalGeneration;
    FJournalBlock = model::TAnaesthesticBlock::Classic;
    FLoadedJournals.clear();
    FBathChanges.clear();
    emit ExperimentReset();
}

void TExperimentCore::Note(TJournalKind kind, std::string args) {
    FJournal.Entries.push_back({FNumPointsInBuf, static_cast<uint16_t>(kind), std::move(args)});
}

void TExperimentCore::NoteProtocolRun(const TProtocolStart& start, const TProtocolRun& run) {
    if (start.Generation != FJournalGeneration || start.Entry > FJournal.Entries.size())
        return;
    // Entries before it were done by then, those after it later.
    const auto at = FJournal.Entries.begin() + static_cast<std::ptrdiff_t>(start.Entry);
    FJournal.Entries.insert(
        at, {start.Sample, static_cast<uint16_t>(TJournalKind::Protocol), EncodeProtocolRun(run)});
    FUnsavedData = true;
}

void TExperimentCore::NoteAnaestheticBlock() {
    const model::TAnaesthesticBlock block = FPreparation->AnaestheticBlock();
    if (block == FJournalBlock)
        return;
    FJournalBlock = block;
    Note(TJournalKind::AnaestheticBlock,
         std::string(1, block == model::TAnaesthesticBlock::UseDependent ? '\1' : '\0'));
}

void TExperimentCore::NoteBathChange() {
    const model::TPreparation& p = *FPreparation;
    TBathChange c{FNumPointsInBuf, p.Cell.Na.FinalCOut, p.Cell.K.FinalCOut, {}};
    for (int i = 0; i < p.NumDrugs; ++i)
        if (p.Drugs[i].FinalBathConcentration > 0)
            c.Drugs.push_back({p.Drugs[i].ShortName, p.Drugs[i].FinalBathConcentration});
    FBathChanges.push_back(std::move(c));
}

void TExperimentCore::BeginReplay(const TJournalStart& start, std::span<const int16_t> loaded) {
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

TRecordingRecord TExperimentCore::Record() const {
    TRecordingRecord r;
    r.Stimuli = FStimulusLog;
    r.StimuliFrom = FStimulusLogFrom;
    r.Bath = FBathChanges;
    r.Markers = PlainMarkers();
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
    if (FClassSession)
        r.Class = TClassRecord{FClassSession->ClassName.toStdString(), FClassSession->ClassSeed,
                               FClassSession->StudentId.toStdString(),
                               FClassSession->ClassFile.toStdString()};
    return r;
}

void TExperimentCore::StartRecording() {
    FRecording = true;
    FUnsavedData = true;
    // Record makes the stimulator Ready: a train that ran before a stop does not go on.
    DropStimulus();
    // A setting kept from before the fresh preparation is journaled before the first tick.
    NoteAnaestheticBlock();
    Note(TJournalKind::RecordStart);
}

void TExperimentCore::StopRecording() {
    FRecording = false;
    DropStimulus();
    Note(TJournalKind::RecordStop);
}

bool TExperimentCore::RecordTick() {
    if (IsBufferFull()) {
        emit BufferFull();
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

void TExperimentCore::UpdateStimulusLog() {
    const model::TPreparation& p = *FPreparation;
    const double msPerStep = 1000.0 / p.StepsPerSecond();
    for (; FPulsesLogged < p.PulsesBegun(); ++FPulsesLogged) {
        // Pulses begun while not recording (none: the stimulator is off then) are not logged.
        if (!FRecording)
            continue;
        FStimulusLog.push_back({FNumPointsInBuf,
                                static_cast<double>(p.Cell.Stim.Amplitude) * model::NanoampsPerAmp,
                                static_cast<double>(p.PulseStepsGiven()) * msPerStep, false});
    }
    if (p.PulseCut() && !FStimulusLog.empty() && !FStimulusLog.back().Cut) {
        analysis::TStimulusEvent& last = FStimulusLog.back();
        last.DurationMs = static_cast<double>(p.PulseStepsDelivered()) * msPerStep;
        last.Cut = true;
    }
}

bool TExperimentCore::AppendPoint(float vm) {
    if (IsBufferFull()) {
        emit BufferFull();
        return false;
    }
    FADC[static_cast<size_t>(FNumPointsInBuf)] = EncodeSample(vm);
    ++FNumPointsInBuf;
    if (IsBufferFull())
        emit BufferFull();
    return true;
}

void TExperimentCore::SeedRandom(uint64_t seed) {
    FSeed = seed;
    FSeedGiven = true;
    FPreparation->Seed(seed);
    files::TBytesOut args;
    args.U64(seed);
    Note(TJournalKind::Seed, std::move(args.Bytes));
}

void TExperimentCore::SetAnaestheticBlock(model::TAnaesthesticBlock block) {
    FPreparation->SetAnaestheticBlock(block);
    NoteAnaestheticBlock();
}

void TExperimentCore::SetNoiseEnabled(bool on) {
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

void TExperimentCore::StimulateNerve(float amplitude, float duration) {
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

void TExperimentCore::DropStimulus() {
    FPreparation->StopStimulus();
    UpdateStimulusLog();
}

void TExperimentCore::StopStimulus() {
    DropStimulus();
    Note(TJournalKind::StopStimulus);
}

// The window hands mode and rate over on every tick: only a change is an action.
void TExperimentCore::SetStimulusRepeated(bool repeated) {
    if (repeated == FPreparation->RepeatedStimulus())
        return;
    Note(TJournalKind::Repeated, std::string(1, repeated ? '\1' : '\0'));
    FPreparation->SetRepeatedStimulus(repeated);
}

void TExperimentCore::SetStimulusRate(float rate) {
    const float before = FPreparation->StimulusRate();
    FPreparation->SetStimulusRate(rate);
    if (FPreparation->StimulusRate() == before)
        return;
    files::TBytesOut args;
    args.F32(rate);
    Note(TJournalKind::Rate, std::move(args.Bytes));
}

bool TExperimentCore::StimulusInProgress() const {
    return FPreparation->StimulusInProgress();
}

void TExperimentCore::NewSaltSolution(float naConc, float kConc, char decimalSeparator) {
    files::TBytesOut args;
    args.F32(naConc);
    args.F32(kConc);
    args.U8(static_cast<uint8_t>(decimalSeparator));
    Note(TJournalKind::Salt, std::move(args.Bytes));
    AddChartMarker(
        QString::fromStdString(FPreparation->NewSaltSolution(naConc, kConc, decimalSeparator)));
    NoteBathChange();
}

void TExperimentCore::StandardSaltSolution(char decimalSeparator) {
    Note(TJournalKind::StandardSalt, std::string(1, decimalSeparator));
    AddChartMarker(QString::fromStdString(FPreparation->StandardSaltSolution(decimalSeparator)));
    NoteBathChange();
}

void TExperimentCore::AddDrug(int drugIndex, float dose, char decimalSeparator) {
    files::TBytesOut args;
    args.I32(drugIndex);
    args.F32(dose);
    args.U8(static_cast<uint8_t>(decimalSeparator));
    const auto text = FPreparation->AddDrug(drugIndex, dose, decimalSeparator);
    if (!text)
        return;
    Note(TJournalKind::AddDrug, std::move(args.Bytes));
    AddChartMarker(QString::fromStdString(*text));
    NoteBathChange();
}

void TExperimentCore::RemoveAllDrugs() {
    const auto text = FPreparation->RemoveAllDrugs();
    if (!text)
        return;
    Note(TJournalKind::RemoveDrugs);
    AddChartMarker(QString::fromStdString(*text));
    NoteBathChange();
}

int TExperimentCore::DrugIndex(const QString& name) const {
    const model::TPreparation& p = *FPreparation;
    for (int i = 0; i < p.NumDrugs; ++i) {
        if (name.compare(QString::fromStdString(p.Drugs[i].ShortName), Qt::CaseInsensitive) == 0 ||
            name.compare(QString::fromStdString(p.Drugs[i].Name), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TExperimentCore::TidyMarkerText(QString text) {
    text.replace(QStringLiteral("-00"), QStringLiteral("-"), Qt::CaseSensitive);
    text.replace(QStringLiteral("00E"), QStringLiteral("0E"), Qt::CaseSensitive);
    return text;
}

void TExperimentCore::AddChartMarker(const QString& text) {
    if (FMarkerList.size() >= MaxChartMarkers)
        return;
    FMarkerList.append({TidyMarkerText(text), FNumPointsInBuf});
    emit MarkerAdded(FMarkerList.constLast());
}

Outcome TExperimentCore::SaveExperimentToFile(const QString& fileName) {
    const std::filesystem::path path = NativePath(fileName);
    if (Outcome target = files::CheckOutputTarget(path); !target)
        return target;
    std::vector<TMarker> markers;
    markers.reserve(static_cast<size_t>(FMarkerList.size()));
    for (const TChartMarker& m : FMarkerList)
        markers.push_back({HeaderBytes(m.Text), m.Index});
    // The header keeps the markers that fit for readers of the header alone; the trailer keeps
    // them all, so none is lost and no warning is due.
    const std::vector<files::TTrailerSection> trailer = EncodeRecord(Record());
    Outcome r = files::WriteExperimentFile(path, FADC.get(), FNumPointsInBuf, markers, {}, nullptr,
                                           trailer);
    if (!r)
        return r;
    FUnsavedData = false;
    return Outcome::Success();
}

Outcome TExperimentCore::LoadExperimentFromFile(const QString& fileName, QStringList* warnings,
                                                int32_t* samplesRead) {
    const std::filesystem::path path = NativePath(fileName);
    if (Outcome source = files::CheckInputSource(path); !source)
        return source;
    files::ExperimentFileReader reader;
    // Check the header before touching anything: an unreadable or short file changes nothing.
    if (!reader.Open(path))
        return reader.Result();
    InitialiseExperiment();
    const files::ExperimentHeader& h = reader.Header();
    for (const TMarker& m : h.Markers)
        FMarkerList.append(
            {QString::fromLatin1(m.Text.data(), static_cast<qsizetype>(m.Text.size())), m.Index});
    if (warnings)
        for (const std::string& w : h.Warnings)
            warnings->append(QString::fromStdString(w));
    FNumPointsInBuf = h.NumPoints;
    // The file keeps no stimulus log: its responses are found in the trace.
    FStimulusLogFrom = h.NumPoints;
    // A shorter file fills only the samples present; the rest keep the reset's zeros. That is
    // said, not passed over: those zeros were never recorded.
    const int32_t read = reader.ReadSamples(FADC.get(), h.NumPoints);
    // A half sample at the end is no sample: the read may have left its byte in the buffer.
    std::fill(FADC.get() + read, FADC.get() + h.NumPoints, int16_t(0));
    if (samplesRead)
        *samplesRead = read;
    if (read < h.NumPoints && warnings)
        warnings->append(QStringLiteral("the file is cut short: it holds %1 of the %2 samples its "
                                        "header gives; the rest read as 0")
                             .arg(read)
                             .arg(h.NumPoints));
    RestoreFromTrailer(reader.Trailer(), QFileInfo(fileName).fileName(), warnings);
    // Whatever is recorded from here on follows a fresh preparation, after the loaded samples.
    FJournal.Start.From = FNumPointsInBuf;
    FUnsavedData = false;
    return Outcome::Success();
}

void TExperimentCore::RestoreFromTrailer(const files::TTrailerRead& trailer, const QString& name,
                                         QStringList* warnings) {
    // Said as a damaged trailer is said everywhere, with what was wrong in brackets.
    auto warn = [warnings, &name](const std::string& problem) {
        if (warnings)
            warnings->append(
                OutcomeSentence(Outcome::Failure(OutcomeKind::DamagedTrailer, problem), name) +
                QStringLiteral(" (") + QString::fromStdString(problem) + u')');
    };
    if (trailer.Problem)
        warn(*trailer.Problem);
    if (trailer.Sections.empty())
        return;
    std::vector<std::string> problems;
    TRecordingRecord r = DecodeRecord(trailer.Sections, &problems);
    for (const std::string& p : problems)
        warn(p);
    if (r.Markers) {
        FMarkerList.clear();
        for (const TMarker& m : *r.Markers)
            FMarkerList.append({QString::fromStdString(m.Text), m.Index});
    }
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

analysis::TTrace TExperimentCore::Trace() const {
    const model::TCell& cell = FPreparation->Cell;
    return {std::span<const int16_t>(FADC.get(), static_cast<size_t>(FNumPointsInBuf)),
            ChanScale,
            SampleIntervalMs,
            static_cast<double>(cell.c) * 1e12,
            {model::FreshNaConc, model::FreshKConc, {}},
            static_cast<double>(model::BathExchangeRate) * static_cast<double>(cell.dt)};
}

std::vector<TMarker> TExperimentCore::PlainMarkers() const {
    std::vector<TMarker> markers;
    markers.reserve(static_cast<size_t>(FMarkerList.size()));
    for (const TChartMarker& m : FMarkerList)
        markers.push_back({m.Text.toStdString(), m.Index});
    return markers;
}

std::vector<analysis::TResponse> TExperimentCore::Responses() const {
    const analysis::TTrace trace = Trace();
    const std::vector<TMarker> markers = PlainMarkers();
    const std::span<const analysis::TStimulusEvent> log(FStimulusLog);
    if (FStimulusLogFrom <= 0)
        return analysis::AnalyseResponses(trace, markers, log);
    // A loaded recording, perhaps recorded on: what it held is found in the trace, what was
    // recorded after the load is in the log.
    std::vector<analysis::TResponse> rows =
        analysis::AnalyseResponses(trace, markers, std::nullopt);
    std::erase_if(rows, [this](const analysis::TResponse& r) {
        return r.OnsetSample >= FStimulusLogFrom - 1;
    });
    if (!log.empty()) {
        std::vector<analysis::TResponse> logged = analysis::AnalyseResponses(trace, markers, log);
        rows.insert(rows.end(), logged.begin(), logged.end());
    }
    return rows;
}

Outcome TExperimentCore::ExportResponses(const QString& fileName, double fromMs,
                                         double toMs) const {
    const std::filesystem::path path = NativePath(fileName);
    if (Outcome target = files::CheckOutputTarget(path); !target)
        return target;
    const std::vector<analysis::TResponse> rows = Responses();
    const std::string text = analysis::ResponsesCsv(analysis::ResponsesBetween(rows, fromMs, toMs));
    return files::WriteFileSafely(path, text.data(), text.size());
}

std::string TExperimentCore::CsvText(double fromMs, double toMs) const {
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

Outcome TExperimentCore::ExportCsv(const QString& fileName, double fromMs, double toMs) const {
    const std::filesystem::path path = NativePath(fileName);
    if (Outcome target = files::CheckOutputTarget(path); !target)
        return target;
    const std::string text = CsvText(fromMs, toMs);
    return files::WriteFileSafely(path, text.data(), text.size());
}

} // namespace tavrel
