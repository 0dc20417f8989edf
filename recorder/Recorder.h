// The recorder without a window: the preparation, the sample buffer ADC with its count, the
// markers, the stimulus log, the bath changes and the journal that replays the recording, one
// point per recorder tick, and the recording as bytes and files (save and load). Plain C++ on
// model/, files/, analysis/ and protocols/ (for the tap); the desktop's experiment core, the
// scripts and a browser all record through one of these, so every one of them records alike.
// Texts are UTF-8.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Analysis.h"
#include "ExperimentFile.h"
#include "Marker.h"
#include "Outcome.h"
#include "Preparation.h"
#include "RecordingTrailer.h"
#include "Samples.h"
#include "Tap.h"

namespace tavrel {

// What a load had to limit or leave out, in English: the header's warnings, then a recording
// cut short, then the trailer's problems (a damaged or foreign part that was not used).
struct TLoadReport {
    std::vector<std::string> Warnings;
    std::vector<std::string> TrailerProblems;
    int32_t SamplesRead = 0; // fewer than NumPointsInBuf() when the file was cut short
};

class TRecorder {
public:
    static constexpr int32_t ADCBufferSize = files::kMaxSamples; // samples in ADC
    static constexpr int MaxChartMarkers = 500;                  // limit of AddChartMarker
    // mV per sample unit: 200/2047 as a 32-bit float. Every stored sample uses it.
    static constexpr double ChanScale = analysis::SampleMilliVolts;
    // Time per sample in ms (the model's chart point).
    static constexpr double SampleIntervalMs = model::PointIntervalMs;

    // Makes a fresh experiment (InitialiseExperiment). `seed` seeds the program's random
    // source; without one it is seeded from the clock (Seed() tells which).
    explicit TRecorder(std::optional<uint64_t> seed = std::nullopt);
    virtual ~TRecorder();
    TRecorder(const TRecorder&) = delete;
    TRecorder& operator=(const TRecorder&) = delete;

    model::TPreparation& Preparation() { return *FPreparation; }
    const model::TPreparation& Preparation() const { return *FPreparation; }

    // The sample buffer: ADCBufferSize samples, of which NumPointsInBuf() are recorded.
    const int16_t* ADC() const { return FADC.get(); }
    int32_t NumPointsInBuf() const { return FNumPointsInBuf; }
    bool IsBufferFull() const { return FNumPointsInBuf >= ADCBufferSize; }
    // The markers, texts in UTF-8, in the order they were placed.
    const std::vector<TMarker>& Markers() const { return FMarkers; }
    bool UnsavedData() const { return FUnsavedData; }
    void SetUnsavedData(bool unsaved) { FUnsavedData = unsaved; }

    // Sample from a membrane potential in volts: Vm x 1000 / chanScale in double precision,
    // rounded to nearest (ties to even), low 16 bits kept (-70 mV -> -716, 50 mV -> 512).
    static int16_t EncodeSample(float vm, double chanScale = ChanScale) {
        return analysis::EncodeSample(vm, chanScale);
    }
    // The sample's membrane potential in mV.
    static double SampleToMilliVolts(int16_t sample) { return sample * ChanScale; }

    // A fresh preparation (new potencies) and the recorder reset: ADC zeroed, count 0, markers
    // emptied, recorder Stopped, UnsavedData False. The random source starts again from a seed
    // derived from where it stood (model::TPreparation::RestartRandomSource), so the journal
    // starts at its first number. Calls OnReset().
    void InitialiseExperiment();

    // Recorder state. Start: the stimulator becomes Ready and UnsavedData True. Stop: the
    // stimulator is Off (a train is dropped). Recording does not advance anything by itself;
    // the caller's tick does (RecordTick).
    void StartRecording();
    void StopRecording();
    bool Recording() const { return FRecording; }

    // One recorder tick: RunModel, then AppendPoint. On a full buffer nothing runs, OnBufferFull
    // is called and false returned.
    bool RecordTick();
    // Stores one sample (Vm in volts) at ADC[NumPointsInBuf]. Returns false (storing nothing)
    // when the buffer is full; calls OnBufferFull() then, and also when this sample filled it.
    bool AppendPoint(float vm);

    // The class session this experiment belongs to, if any (recordings carry it). Setting it
    // changes nothing else: the caller sets the preparation's factors, which take effect at
    // InitialiseExperiment. Nothing that prints the drawn values of the nerve may run while set.
    void SetClassSession(std::optional<TClassRecord> session) { FClassSession = std::move(session); }
    const std::optional<TClassRecord>& ClassSession() const { return FClassSession; }
    bool InClassSession() const { return FClassSession.has_value(); }

    // Restarts the program's random source with a fixed seed; later draws follow it.
    void SeedRandom(uint64_t seed);
    // The seed given last (or drawn from the clock at construction).
    uint64_t Seed() const { return FSeed; }
    // Whether a seed was given (at construction or since): the run can be repeated exactly.
    bool SeedGiven() const { return FSeedGiven; }
    // Off keeps the model's Noise at 0 in every RunModel from now on, also through the set-up
    // of the first call after a fresh preparation. On by default.
    void SetNoiseEnabled(bool on);
    bool NoiseEnabled() const { return FNoiseEnabled; }
    // How local anaesthetics block: at rest only (Classic, the default) or use-dependently. A
    // setting of the preparation that a fresh experiment keeps.
    void SetAnaestheticBlock(model::TAnaesthesticBlock block);
    model::TAnaesthesticBlock AnaestheticBlock() const { return FPreparation->AnaestheticBlock(); }

    // The stimulator's buttons and settings. "Stimulate Nerve" takes the amplitude (A) and
    // duration (s) at the click; it needs the recorder running (the button is disabled
    // otherwise) and is ignored then. Mode and rate (Hz) are read each time a pulse ends.
    void StimulateNerve(float amplitude, float duration);
    void StopStimulus();
    void SetStimulusRepeated(bool repeated);
    void SetStimulusRate(float rate);
    bool StimulusInProgress() const { return FPreparation->StimulusInProgress(); }

    // The bath's buttons: each sets targets and places its marker as the window does. Marker
    // numbers are written with `decimalSeparator` (the window passes the locale's).
    void NewSaltSolution(float naConc, float kConc, char decimalSeparator = '.'); // mM
    void StandardSaltSolution(char decimalSeparator = '.');
    void AddDrug(int drugIndex, float dose, char decimalSeparator = '.'); // table index, M
    void RemoveAllDrugs();
    // Table index of a drug by its short or full name, ASCII letter case ignored; -1 if none.
    int DrugIndex(std::string_view name) const;

    // Adds a marker at NumPointsInBuf, the index the next sample takes. Nothing happens once
    // the list holds MaxChartMarkers. "-00" -> "-" then "00E" -> "0E" tidy the exponents
    // (1E-006 -> 1E-6). Calls OnMarkerAdded(). Does not change UnsavedData.
    void AddChartMarker(std::string text);
    // The tidying on its own.
    static std::string TidyMarkerText(std::string text);

    // The stimulus log: every pulse the stimulator began while recording (each pulse of a train
    // too), with the sample recorded first with its current flowing, its amplitude and the
    // duration it delivered (whole integration steps; a pulse cut short by Stop, the recorder
    // stopping or a new pulse is marked Cut with what it delivered). Emptied by
    // InitialiseExperiment (New Experiment, a load).
    const std::vector<analysis::TStimulusEvent>& StimulusLog() const { return FStimulusLog; }
    // The first sample the log covers: 0 for a recording made here, the loaded count after a
    // load of a file without a log (its pulses are found in the trace).
    int32_t StimulusLogFrom() const { return FStimulusLogFrom; }
    // The journal of everything that changed the model since the preparation was made (New
    // Experiment, a load), with the sample count at which it happened, and the state it starts
    // from: a fresh recorder rebuilt from it records the same samples (see Replay.h). After a
    // load it starts at the loaded count; the loaded samples are replayed by the journals the
    // file had, which a save keeps (Record().EarlierJournals).
    const TJournal& Journal() const { return FJournal; }
    // The bath's targets after each bath change since the preparation was made (or as loaded).
    const std::vector<TBathChange>& BathChanges() const { return FBathChanges; }
    // For a replay: sets the stimulator, the noise and the random source as `start` gives and
    // makes a fresh experiment (as InitialiseExperiment, with the random source where `start`
    // says), then takes `loaded` as the samples a load put before start.From.
    void BeginReplay(const TJournalStart& start, std::span<const int16_t> loaded);
    // What a save writes into the trailer.
    TRecordingRecord Record() const;

    // Where a protocol run begins: the journal as it stands. A run may end later (in the
    // background); noted with its start, it goes into the journal at that place, so that a
    // replay runs it on the preparation the run was given.
    struct TProtocolStart {
        uint64_t Generation = 0; // of the experiment (a new one, a load, starts another)
        size_t Entry = 0;        // journal entries before it
        int32_t Sample = 0;      // samples recorded before it
    };
    TProtocolStart ProtocolStart() const {
        return {FJournalGeneration, FJournal.Entries.size(), FNumPointsInBuf};
    }
    // Journals a run that finished with a result (not cancelled, not failed) begun at `start`;
    // nothing when the experiment was made afresh in between. Marks the data unsaved.
    void NoteProtocolRun(const TProtocolStart& start, const TProtocolRun& run);

    // The recording's samples as the analysis reads them.
    analysis::TTrace Trace() const;
    // One row per stimulus: responses found in the trace before StimulusLogFrom() (marked
    // detected), the logged pulses from there on.
    std::vector<analysis::TResponse> Responses() const;
    // The responses whose onsets lie within [fromMs, toMs] as CSV (analysis::ResponsesCsv).
    std::string ResponsesCsvText(double fromMs, double toMs) const;
    // The recorded samples whose times lie within [fromMs, toMs] as "Time (ms),Vm (mV)" lines.
    std::string CsvText(double fromMs, double toMs) const;

    // The recording as a file holds it: header with the whole marker pairs that fit, samples,
    // and the trailer (Record()) with every marker, so none is lost.
    std::string RecordingBytes() const;
    // Writes those bytes by a safe write: on failure nothing changes and an existing file is
    // left as it was; a target that exists and is not a regular file is refused. On success
    // UnsavedData becomes False.
    Outcome SaveExperimentToFile(const std::filesystem::path& fileName);
    // Loads a recording from a file's bytes; `name` is the file as messages name it. A recording
    // too short for its header, or not one at all, changes nothing. Otherwise:
    // InitialiseExperiment, then the samples (missing samples left 0) and markers; UnsavedData
    // False. A trusted trailer gives back the stimulus log, the bath changes, every marker and
    // the journals; a damaged or foreign one is ignored and reported.
    Outcome LoadExperimentFromBytes(std::string_view bytes, const std::string& name,
                                    TLoadReport* report = nullptr);
    // The same from a file. Anything but a regular file is refused unopened (a pipe never
    // blocks); a file that cannot be opened changes nothing.
    Outcome LoadExperimentFromFile(const std::filesystem::path& fileName,
                                   TLoadReport* report = nullptr);

protected:
    // What a watcher of the recorder is told (the window's core passes them on as signals).
    virtual void OnMarkerAdded(const TMarker& /*marker*/) {}
    virtual void OnBufferFull() {}
    virtual void OnReset() {}

private:
    std::unique_ptr<model::TPreparation> FPreparation;
    std::unique_ptr<int16_t[]> FADC;
    int32_t FNumPointsInBuf = 0;
    std::vector<TMarker> FMarkers;
    std::vector<analysis::TStimulusEvent> FStimulusLog;
    int32_t FStimulusLogFrom = 0;
    protocols::TStimulusTap FTap;
    void UpdateStimulusLog();
    // InitialiseExperiment without restarting the random source.
    void MakeFresh();
    void DropStimulus();
    void Note(TJournalKind kind, std::string args = {});
    // Journals the anaesthetic-block setting when it differs from the one a replay would have.
    void NoteAnaestheticBlock();
    model::TAnaesthesticBlock FJournalBlock = model::TAnaesthesticBlock::Classic;
    void NoteBathChange();
    Outcome Load(const files::TExperimentRead& read, TLoadReport* report);
    void RestoreFromTrailer(const files::TTrailerRead& trailer, TLoadReport* report);
    TJournal FJournal;
    uint64_t FJournalGeneration = 0;
    // The loaded recording's journals (those it was loaded from first, its own last); empty when
    // it had none, or nothing was loaded.
    std::vector<TJournal> FLoadedJournals;
    std::vector<TBathChange> FBathChanges;
    bool FUnsavedData = false;
    bool FRecording = false;
    bool FNoiseEnabled = true;
    uint64_t FSeed = 0;
    std::optional<TClassRecord> FClassSession;
    bool FSeedGiven = false;
    float FNoiseWidth = 5e-10f; // the model's noise width, put back when noise is on again
};

} // namespace tavrel
