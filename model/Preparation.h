// The nerve preparation: the records of the membrane patch, its ions and drugs, the stimulator,
// the bath operations and the integration step. Plain C++ and the text layer only; no Qt.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tavrel::model {

// One ion species. Concentrations in mM, conductances in S, potentials in V, currents in A
// (positive outward). The field order is part of the record's definition.
struct TIon {
    float CIn = 0;       // internal concentration
    float COut = 0;      // external concentration acting on the membrane now
    float FinalCOut = 0; // bath concentration COut relaxes towards
    float New = 0;       // unused
    float G = 0;         // present conductance
    float GMAX = 0;      // maximal conductance
    float VRev = 0;      // reversal potential
    float I = 0;         // present ionic current
    float m = 0;         // activation gate (sodium)
    float n = 0;         // activation gate (potassium)
    float h = 0;         // inactivation gate (sodium)
};

// One channel-blocking drug; concentrations and EC50s in M.
struct TDrug {
    std::string Name;
    std::string ShortName;            // used in chart marker texts
    float FinalBathConcentration = 0; // set by the user; the bath relaxes towards it
    float BathConcentration = 0;      // acting on the membrane now
    float EC50_GNa = 0;               // halves the sodium conductance
    float EC50_GK = 0;                // halves the potassium conductance
    bool Antagonist = false;          // unused
    // A class's unknown compound: its kind and potency are the student's to find, so nothing
    // (protocol defaults, the current a protocol measures) is chosen by them.
    bool Concealed = false;

    // Use-dependent (phasic) sodium-channel block, acting on top of the tonic block above; see
    // RunModel.cpp for the scheme.
    bool UseDependent = false;
    // The phasic block acts only while the preparation's TAnaesthesticBlock is UseDependent:
    // lidocaine, whose block is tonic alone unless the user asks for more. A use-dependent drug
    // without it blocks phasically whatever the setting: a class's use-dependent unknown, whose
    // mechanism is what the student has to find.
    bool PhasicFollowsSetting = false;
    float Kd_Inactivated = 0; // dissociation constant while channels are inactivated, M
    float RecoveryTau = 0;    // unbinding time constant, s (> 0 when UseDependent)
    float OpenAccess = 0;     // binding rate through open channels, 1/(M s); 0: none
    float PhasicBlock = 0;    // state: fraction of sodium channels bound use-dependently, 0..1
};

// How local anaesthetics block: Classic gives the tonic block 1 / (1 + C / EC50) alone, at rest
// and in trains alike; UseDependent adds the phasic block of drugs marked UseDependent. Drugs
// whose phasic block does not follow the setting (PhasicFollowsSetting false) have it in both.
enum class TAnaesthesticBlock { Classic, UseDependent };
using TAnaestheticBlock = TAnaesthesticBlock; // also spelt this way

// The sodium inactivation gate h at rest in the normal bath (-78.45 mV). Phasic binding needs h
// below it by PhasicBindingMargin, so that rest and the resting noise bind nothing.
constexpr float RestingInactivation = 0.9576f;
constexpr float PhasicBindingMargin = 0.01f;

// The stimulator's present pulse. Times are simulated time in s, currents in A. The stimulator
// keeps its own time in whole integration steps; Start is that step's time, for reading only.
struct TStimulus {
    float Start = 0;     // start of the present pulse
    float Amplitude = 0; // positive depolarises
    float Duration = 0;  // as given; the pulse lasts round(Duration / dt) steps, at least one
    float I = 0;         // stimulus current of the present integration step
};

// The whole state of the preparation.
struct TCell {
    float Temperature = 0; // degrees C
    float rtf = 0;         // RT/F, V
    float Length = 0;
    float Radius = 0;
    float Area = 0;  // 2 pi Radius Length
    float cm = 0;    // capacitance per unit area
    float c = 0;     // membrane capacitance, F
    float Noise = 0; // width of the uniform current noise, A; 0 switches the noise off
    TIon Na, K, Cl, Ca, Mg;
    TDrug DAP, TTX, LIG; // unused: the drugs in use are those of TPreparation::Drugs
    TStimulus Stim;
    float Vm = 0;     // membrane potential, V
    float Im = 0;     // total membrane current of the latest step, A, positive outward
    float t = 0;      // simulated time since the first step, s (Step x dt, for reading only)
    float dt = 0;     // integration step, s
    int32_t Step = 0; // steps since InitialiseExperiment; 0 = fresh
    int32_t NumStepsPerDisplayPoint = 0;
};

constexpr int MaxDrugs = 100;

// Table indices of the drugs InitialiseExperiment puts in the table.
constexpr int TetrodotoxinIndex = 0;
constexpr int DiaminopyridineIndex = 1;
constexpr int LidocaineIndex = 2;
// Table index of the i-th of TPreparationFactors::ExtraDrugs (a class's unknowns): they follow
// lidocaine in the table.
constexpr int ExtraDrugIndex(int i) {
    return LidocaineIndex + 1 + i;
}

// One entry of the drug drop-down list: the name shown and the table index it stands for.
struct TDrugListItem {
    std::string Name;
    int Index = 0;
};

// Factors of one preparation, applied by the set-up (InitialiseExperiment and the first step of
// a fresh preparation). All 1 and no extra drugs by default: the standard nerve. A class
// session gives each student's nerve its own (see StudentNerve.h).
struct TPreparationFactors {
    double GNa = 1;   // maximal sodium conductance
    double GK = 1;    // maximal potassium conductance
    double GLeak = 1; // leak (chloride) conductance
    double Size = 1;  // membrane area; the capacitance and every conductance follow it
    // Capacitance per unit area. With the conductances it sets the membrane time constant,
    // and so chronaxie, which the area alone leaves unchanged.
    double Capacitance = 1;
    // Multipliers of the TTX and 3,4-DAP EC50s (2 doubles the EC50: half the potency).
    double TTXEC50 = 1;
    double DAPEC50 = 1;
    // True: those EC50s are the nominal ones times the factors above, with no random draw, so
    // that one student's nerve is the same in every new experiment. The random source is
    // advanced as by the draw all the same.
    bool FixedPotencies = false;
    // Drugs appended to the table after lidocaine (a class's unknown compounds).
    std::vector<TDrug> ExtraDrugs;
};

// Limits of the user's entries (the experiment's entry boxes read them from here; the
// stimulator's current and duration follow further down). Out-of-range values handed to the
// setters below are clamped to them. Trains go down to 1 Hz, where use-dependent block is seen.
constexpr float MinSaltConc = 0.25f, MaxSaltConc = 200.0f;           // mM
constexpr float MinDrugDose = 1e-10f, MaxDrugDose = 0.1f;            // M
constexpr float MinStimulusRate = 1.0f, MaxStimulusRate = 1000.0f;   // Hz
constexpr float StandardNaConc = 120.0f, StandardKConc = 5.0f;       // mM
constexpr float MinClampPotential = -0.2f, MaxClampPotential = 0.2f; // V
// The integration step, the steps of one RunModel call, and so the time of one chart point (the
// recording's sample interval). Set in whole microseconds, so that the step in s and the
// interval in ms are the numbers nearest 2e-5 and 0.12, as if typed.
constexpr int32_t IntegrationStepUs = 20;
constexpr float IntegrationStep = static_cast<float>(IntegrationStepUs) / 1e6f; // s
constexpr int32_t StepsPerPoint = 6;
constexpr double PointIntervalMs = IntegrationStepUs * StepsPerPoint / 1000.0;

// Each RunModel call (one chart point) moves the acting bath BathExchangeRate x dt of the way
// to its targets (1/s; 4 % a point).
constexpr float BathExchangeRate = 2000.0f;
// The bath of a fresh preparation, mM: every recording starts in it.
constexpr float FreshNaConc = 145.0f, FreshKConc = 5.0f;
// The model's currents are in A and its times in s; the program shows and logs them in nA and
// ms.
constexpr double NanoampsPerAmp = 1e9;
constexpr double MillisecondsPerSecond = 1e3;
// The stimulator's limits and its settings before the user gives any, in the nA and ms that the
// protocols, scripts and pages speak: exactly the numbers typed (the float nearest 2e-7 A, made
// into nA, would be 199.9999995). The model's values in A and s are made from them below, each
// the float nearest the decimal. The current goes either way.
constexpr double MaxStimulusCurrentNA = 200;
constexpr double MinStimulusDurationMs = 0.02, MaxStimulusDurationMs = 100;
constexpr double DefaultStimulusCurrentNA = 6, DefaultStimulusDurationMs = 1.5;
constexpr float MinStimulusCurrent = static_cast<float>(-MaxStimulusCurrentNA / NanoampsPerAmp);
constexpr float MaxStimulusCurrent = static_cast<float>(MaxStimulusCurrentNA / NanoampsPerAmp);
constexpr float MinStimulusDuration =
    static_cast<float>(MinStimulusDurationMs / MillisecondsPerSecond);
constexpr float MaxStimulusDuration =
    static_cast<float>(MaxStimulusDurationMs / MillisecondsPerSecond);
constexpr float DefaultStimulusCurrent =
    static_cast<float>(DefaultStimulusCurrentNA / NanoampsPerAmp); // A
constexpr float DefaultStimulusDuration =
    static_cast<float>(DefaultStimulusDurationMs / MillisecondsPerSecond); // s
constexpr float DefaultStimulusRate = 100.0f;                              // Hz

// Numbers the random source gives: each fresh preparation draws two normal deviates (two uniform
// numbers each) for its potencies, and each integration step one number for its noise, clamped or
// not, noise on or off.
constexpr uint64_t PotencyDraws = 4;
constexpr uint64_t DrawsPerStep = 1;
// The most numbers a fresh preparation run for `points` chart points can have drawn: the bound a
// replay holds a recording's journal to before it skips any.
constexpr uint64_t MostDraws(uint64_t points) {
    return PotencyDraws + points * StepsPerPoint * DrawsPerStep;
}

// Steps of a pulse of the given duration (s) at `stepsPerSecond`: the nearest whole number,
// ties to even, at least one. Long durations set by hand are limited rather than overflowing.
int64_t PulseSteps(float duration, double stepsPerSecond);

// One preparation: the cell, the drug table, the stimulator and the program's random source.
// Single-threaded; owned by the window (or a script) for the whole run.
class TPreparation {
public:
    // Seeds the random source from the clock and makes a fresh preparation.
    TPreparation();

    // Restarts the random source with a fixed seed (tests, scripts).
    void Seed(uint64_t seed);
    // Restarts it with `seed` and skips `draws` numbers: where it stood after RandomDraws()
    // draws from that seed (a recording is replayed from there).
    void SeedAt(uint64_t seed, uint64_t draws);
    // Numbers drawn since the last seed.
    uint64_t RandomDraws() const { return FDraws; }
    // The seed the random source was last started with.
    uint64_t RandomSeed() const { return FSeed; }
    // Starts the random source again with a seed derived from where it stands (its seed and the
    // draws since), so that what follows depends on that place alone and can be reached without
    // skipping the numbers before it. Nothing changes while no number has been drawn since the
    // seed.
    void RestartRandomSource();

    // Makes the preparation fresh: constants, concentrations, a drug table with newly drawn
    // potencies for tetrodotoxin and 3,4-diaminopyridine, Vm at the potassium reversal
    // potential, Step = 0. Drops any stimulation in progress; the stimulator's settings stay.
    void InitialiseExperiment();

    // Advances Cell.NumStepsPerDisplayPoint integration steps (one chart point) and returns
    // Vm in V. Allocates nothing.
    float RunModel();

    // The same step with another precision between the stores (double is what RunModel
    // uses; long double exists for comparison in the benchmark).
    template <typename Real> float RunModelIn();

    // The drug list for the drop-down: every table name in table order with its index.
    std::vector<TDrugListItem> DrugList() const;

    // --- Voltage clamp --- While a potential (V) is set, RunModel holds Vm there (an ideal
    // clamp: no capacitive transient), the gates run at that potential, and Cell.Im is the
    // membrane current the clamp supplies: Cell.Na.I + Cell.K.I + Cell.Cl.I plus the noise
    // (A, positive outward; the stimulator's current does not reach the membrane). None
    // releases the membrane from the potential it was held at. Values are clamped to
    // MinClampPotential..MaxClampPotential; NaN changes nothing.
    void SetClampPotential(std::optional<float> volts);
    std::optional<float> ClampPotential() const { return FClampPotential; }

    // --- Local anaesthetic block --- A setting of the preparation, kept by
    // InitialiseExperiment like the stimulator's. Switching to Classic drops the phasic block of
    // the drugs that follow the setting.
    void SetAnaestheticBlock(TAnaesthesticBlock block);
    TAnaesthesticBlock AnaestheticBlock() const { return FAnaestheticBlock; }

    // --- Stimulator ---
    // Settings; amplitude and duration are taken when stimulation starts, mode and rate
    // each time a pulse ends.
    void SetStimulusAmplitude(float amps);
    void SetStimulusDuration(float seconds);
    void SetStimulusRate(float hertz);
    void SetRepeatedStimulus(bool repeated);
    float StimulusAmplitude() const { return FStimulusAmplitude; }
    float StimulusDuration() const { return FStimulusDuration; }
    float StimulusRate() const { return FStimulusRate; }
    bool RepeatedStimulus() const { return FRepeatedStimulus; }

    // "Stimulate Nerve": the pulse starts with the next integration step. A pulse whose current
    // is flowing is cut there.
    void StimulateNerve();
    // "Stop": the current stops at the next integration step; a pulse flowing is cut.
    void StopStimulus();
    // True while stimulating ("Stimulate Nerve" disabled, "Stop" enabled). A single pulse
    // clears it inside RunModel when it ends.
    bool StimulusInProgress() const { return FStimulusInProgress; }

    // Time is kept in whole integration steps: a pulse of D lasts round(D / dt) steps, and the
    // pulses of a train at rate f start at the steps nearest k / f from the train's first
    // pulse (counted afresh from the pulse that ends when the rate has changed).
    // Integration steps per second (1 / dt, rounded: 50000).
    double StepsPerSecond() const;
    // The duration (ms) a pulse set to `ms` lasts: its whole steps (0.05 ms is 2.5 steps of
    // 0.02 ms and lasts 0.04 ms).
    double DeliveredDurationMs(double ms) const {
        return static_cast<double>(PulseSteps(static_cast<float>(ms * 1e-3), StepsPerSecond())) *
               1000.0 / StepsPerSecond();
    }
    // The pulses whose current has begun to flow since construction; a counter the recorder
    // compares to see that a pulse began within a chart point.
    int64_t PulsesBegun() const { return FPulsesBegun; }
    // Of the latest pulse begun: the steps that carried its current so far, the steps it was
    // given, and whether it ended early (Stop, a new pulse, a fresh preparation).
    int64_t PulseStepsDelivered() const { return FPulseStepsDelivered; }
    int64_t PulseStepsGiven() const { return FPulseStepsGiven; }
    bool PulseCut() const { return FPulseCut; }

    // --- Bath --- Each sets targets only and returns the chart marker text; the membrane
    // follows through the exchange in RunModel. Numbers are written with `decimalSeparator`.
    // New salt solution, Na and K in mM.
    std::string NewSaltSolution(float naConc, float kConc, char decimalSeparator = '.');
    // 120 mM Na, 5 mM K.
    std::string StandardSaltSolution(char decimalSeparator = '.');
    // Adds a dose (M) of the drug at table index `drug`; doses add up. None for a bad index.
    std::optional<std::string> AddDrug(int drug, float dose, char decimalSeparator = '.');
    // Sets every drug target to 0. None when no drug had a positive target.
    std::optional<std::string> RemoveAllDrugs();

    // The program's uniform random source: a number in [0, 1) on a grid of 2^-53.
    double Random() {
        ++FDraws;
        return static_cast<double>(FRandom() >> 11) * 0x1p-53;
    }
    // A normal deviate drawn from the same source.
    double RandomNormal(double mean, double sd);

    TCell Cell;
    // The noise width the set-up of a fresh preparation writes into Cell.Noise, A. A script that
    // switches the noise off sets it to 0 so that even the first call is free of noise.
    float SetUpNoise = 5e-10f;
    // Kept across InitialiseExperiment; a change takes effect at the next one.
    TPreparationFactors Factors;
    TDrug Drugs[MaxDrugs];
    int32_t NumDrugs = 0;

private:
    std::mt19937_64 FRandom;
    uint64_t FSeed = 0;
    uint64_t FDraws = 0;
    bool FStimulusInProgress = false;
    bool FRepeatedStimulus = false;
    std::optional<float> FClampPotential;
    TAnaesthesticBlock FAnaestheticBlock = TAnaesthesticBlock::Classic;
    // Whether the drug's phasic block runs: it is use-dependent and, if it follows the setting,
    // the setting is UseDependent.
    bool PhasicActive(const TDrug& drug) const;
    // Advances the phasic block of every drug whose phasic block runs over one step at the
    // present gates; returns the fraction of sodium channels left unbound.
    template <typename Real> Real AdvancePhasicBlock();
    float FStimulusAmplitude = DefaultStimulusCurrent;
    float FStimulusDuration = DefaultStimulusDuration;
    float FStimulusRate = DefaultStimulusRate;
    // The stimulator's clock, in integration steps (Cell.Step numbering).
    int64_t FPulseStartStep = 0; // first step of the present or next pulse
    int64_t FTrainOrigin = 0;    // start of the pulse the train's spacing is counted from
    int64_t FTrainPulse = 0;     // pulses since FTrainOrigin
    double FTrainRate = 0;       // rate the spacing is counted with, Hz
    bool FPulseFlowing = false;  // the present pulse's current has begun and not yet ended
    int64_t FPulsesBegun = 0;
    int64_t FPulseStepsDelivered = 0;
    int64_t FPulseStepsGiven = 0;
    bool FPulseCut = false;
    // Ends a flowing pulse before its time.
    void CutPulse();
};

} // namespace tavrel::model
