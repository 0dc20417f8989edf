#include "Preparation.h"

#include <chrono>
#include <cmath>
#include <numbers>

#include "Format.h"

namespace tavrel::model {

namespace {

// NaN leaves the old value; anything else is clamped to [lo, hi].
float Limited(float value, float lo, float hi, float old) {
    if (std::isnan(value))
        return old;
    return value < lo ? lo : (value > hi ? hi : value);
}

void SetDrug(TDrug& drug, const char* name, const char* shortName, float ec50Na, float ec50K) {
    drug.Name = name;
    drug.ShortName = shortName;
    drug.FinalBathConcentration = 0;
    drug.BathConcentration = 0;
    drug.EC50_GNa = ec50Na;
    drug.EC50_GK = ec50K;
    drug.Antagonist = true;
    drug.UseDependent = false;
    drug.PhasicFollowsSetting = false;
    drug.Kd_Inactivated = 0;
    drug.RecoveryTau = 0;
    drug.OpenAccess = 0;
    drug.PhasicBlock = 0;
}

} // namespace

TPreparation::TPreparation() {
    Seed(static_cast<uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    InitialiseExperiment();
}

void TPreparation::Seed(uint64_t seed) {
    FRandom.seed(seed);
    FSeed = seed;
    FDraws = 0;
}

void TPreparation::RestartRandomSource() {
    if (FDraws == 0)
        return;
    // SplitMix64's mixing of the seed and the place: nearby places give unrelated seeds.
    auto mix = [](uint64_t z) {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    };
    Seed(mix(FSeed + 0x9e3779b97f4a7c15ULL * mix(FDraws)));
}

void TPreparation::SeedAt(uint64_t seed, uint64_t draws) {
    Seed(seed);
    FRandom.discard(draws);
    FDraws = draws;
}

double TPreparation::RandomNormal(double mean, double sd) {
    // Box-Muller; 1 - Random() lies in (0, 1], so the logarithm is finite.
    const double u1 = 1.0 - Random();
    const double u2 = Random();
    return mean + sd * std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

void TPreparation::InitialiseExperiment() {
    // 1. Drug table, with fresh potencies for TTX and DAP drawn in this order.
    // A preparation with fixed potencies still draws, so the random source moves on alike.
    const TPreparationFactors& f = Factors;
    NumDrugs = 0;
    const double ttx = RandomNormal(1.0, 0.1);
    SetDrug(Drugs[NumDrugs++], "Tetrodotoxin", "TTX",
            static_cast<float>(1e-7 * (f.FixedPotencies ? 1.0 : ttx) * f.TTXEC50), 1000.0f);
    const double dap = RandomNormal(1.0, 0.1);
    SetDrug(Drugs[NumDrugs++], "3,4 diaminopyridine", "DAP", 1000.0f,
            static_cast<float>(1e-6 * (f.FixedPotencies ? 1.0 : dap) * f.DAPEC50));
    SetDrug(Drugs[NumDrugs++], "Lidocaine", "LID", 0.0005f, 1000.0f);
    // Lidocaine binds inactivated channels with a Kd of 10-40 uM and leaves them over a few
    // hundred ms (Bean, Cohen & Tsien 1983: ~10 uM inactivated, >300 uM rested, drug-bound
    // channels reprime in 1-2 s at 16 C; Clarkson & Hondeghem 1985: ~0.15 s at 37 C; Bennett et
    // al. 1995: block develops with a 0.59 s time constant). 20 uM and 0.5 s lie in between.
    TDrug& lidocaine = Drugs[LidocaineIndex];
    lidocaine.UseDependent = true;
    lidocaine.PhasicFollowsSetting = true;
    lidocaine.Kd_Inactivated = 20e-6f;
    lidocaine.RecoveryTau = 0.5f;
    for (const TDrug& extra : f.ExtraDrugs) {
        if (NumDrugs >= MaxDrugs)
            break;
        TDrug& d = Drugs[NumDrugs++];
        d = extra;
        d.FinalBathConcentration = 0;
        d.BathConcentration = 0;
    }

    // 2. The drug list is read through DrugList().

    // 3. Constants, each stored before the next one uses it.
    TCell& c = Cell;
    c.dt = IntegrationStep;
    c.Temperature = 20.0f;
    c.rtf = static_cast<float>((c.Temperature + 273.0) * 0.02354 / 273.0);
    c.Length = 0.005f;
    c.Radius = 0.002f;
    c.Area = static_cast<float>(2.0 * std::numbers::pi * c.Radius * c.Length * f.Size);
    // 1 uF/cm2; a factor of exactly 1 leaves the float as it is.
    c.cm = static_cast<float>(static_cast<double>(1e-6f) * f.Capacitance);
    c.c = static_cast<float>(static_cast<double>(c.cm) * c.Area);

    // 4. Concentrations (mM) and the starting potential.
    c.Na.CIn = 12.0f;
    c.Na.COut = FreshNaConc;
    c.Na.FinalCOut = FreshNaConc;
    c.K.CIn = 140.0f;
    c.K.COut = FreshKConc;
    c.K.FinalCOut = FreshKConc;
    c.Cl.COut = 110.0f;
    c.Cl.CIn = 4.0f;
    c.K.VRev = static_cast<float>(c.rtf * std::log(static_cast<double>(c.K.COut) / c.K.CIn));
    c.Vm = c.K.VRev;
    c.Ca.COut = 2.0f;
    c.Mg.COut = 1.0f;

    // 5. Step counters.
    c.NumStepsPerDisplayPoint = StepsPerPoint;
    c.Step = 0;

    // A new preparation drops any train in progress; the settings stay.
    CutPulse();
    FStimulusInProgress = false;
    FPulseStartStep = 0;
}

std::vector<TDrugListItem> TPreparation::DrugList() const {
    std::vector<TDrugListItem> list;
    list.reserve(NumDrugs);
    for (int i = 0; i < NumDrugs; i++)
        list.push_back({Drugs[i].Name, i});
    return list;
}

// --- Stimulator ---

void TPreparation::SetStimulusAmplitude(float amps) {
    FStimulusAmplitude = Limited(amps, MinStimulusCurrent, MaxStimulusCurrent, FStimulusAmplitude);
}

void TPreparation::SetStimulusDuration(float seconds) {
    FStimulusDuration =
        Limited(seconds, MinStimulusDuration, MaxStimulusDuration, FStimulusDuration);
}

void TPreparation::SetStimulusRate(float hertz) {
    // The rule divides by the rate, so it must stay positive and finite.
    FStimulusRate = Limited(hertz, MinStimulusRate, MaxStimulusRate, FStimulusRate);
}

void TPreparation::SetRepeatedStimulus(bool repeated) {
    FRepeatedStimulus = repeated;
}

double TPreparation::StepsPerSecond() const {
    return std::round(1.0 / static_cast<double>(Cell.dt));
}

void TPreparation::CutPulse() {
    if (FPulseFlowing) {
        FPulseFlowing = false;
        FPulseCut = true;
    }
}

void TPreparation::StimulateNerve() {
    CutPulse();
    FStimulusInProgress = true;
    // The next step to run is number Cell.Step.
    FPulseStartStep = Cell.Step;
    FTrainOrigin = FPulseStartStep;
    FTrainPulse = 0;
    FTrainRate = FStimulusRate;
    Cell.Stim.Start = static_cast<float>(static_cast<double>(FPulseStartStep) / StepsPerSecond());
    Cell.Stim.Duration = FStimulusDuration;
    Cell.Stim.Amplitude = FStimulusAmplitude;
}

void TPreparation::StopStimulus() {
    CutPulse();
    FStimulusInProgress = false;
}

// --- Voltage clamp and local anaesthetic block ---

void TPreparation::SetClampPotential(std::optional<float> volts) {
    if (!volts) {
        FClampPotential.reset();
        return;
    }
    if (std::isnan(*volts))
        return;
    FClampPotential = Limited(*volts, MinClampPotential, MaxClampPotential, 0.0f);
    Cell.Vm = *FClampPotential;
}

void TPreparation::SetAnaestheticBlock(TAnaesthesticBlock block) {
    FAnaestheticBlock = block;
    if (block == TAnaesthesticBlock::Classic)
        for (int i = 0; i < NumDrugs; i++)
            if (Drugs[i].PhasicFollowsSetting)
                Drugs[i].PhasicBlock = 0;
}

// --- Bath ---

std::string TPreparation::NewSaltSolution(float naConc, float kConc, char decimalSeparator) {
    Cell.Na.FinalCOut = Limited(naConc, MinSaltConc, MaxSaltConc, Cell.Na.FinalCOut);
    Cell.K.FinalCOut = Limited(kConc, MinSaltConc, MaxSaltConc, Cell.K.FinalCOut);
    // The numbers as typed: 12.7 mM reads [Na]=12.7, not the float's 12.6999998092651.
    return "[Na]=" + text::FormatShortest(Cell.Na.FinalCOut, 3, decimalSeparator) +
           ", [K]=" + text::FormatShortest(Cell.K.FinalCOut, 3, decimalSeparator) + " mM";
}

std::string TPreparation::StandardSaltSolution(char decimalSeparator) {
    return NewSaltSolution(StandardNaConc, StandardKConc, decimalSeparator);
}

std::optional<std::string> TPreparation::AddDrug(int drug, float dose, char decimalSeparator) {
    if (drug < 0 || drug >= NumDrugs)
        return std::nullopt;
    TDrug& d = Drugs[drug];
    d.FinalBathConcentration = static_cast<float>(static_cast<double>(d.FinalBathConcentration) +
                                                  Limited(dose, MinDrugDose, MaxDrugDose, 0.0f));
    return text::Format("%s= %.3g M", {d.ShortName, d.FinalBathConcentration}, decimalSeparator);
}

std::optional<std::string> TPreparation::RemoveAllDrugs() {
    std::string text;
    for (int i = 0; i < NumDrugs; i++) {
        if (Drugs[i].FinalBathConcentration > 0) {
            if (!text.empty())
                text += ", ";
            text += Drugs[i].ShortName + "=0";
        }
        Drugs[i].FinalBathConcentration = 0;
    }
    if (text.empty())
        return std::nullopt;
    return text + " M";
}

} // namespace tavrel::model
