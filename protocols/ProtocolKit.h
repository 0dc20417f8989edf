// What the protocols share: the registry entry with its run function, the trial (pulses into a
// copied preparation, samples encoded as the recorder encodes them, `fired` decided by the
// analysis), the threshold search, progress and cancel. For the protocols' own files only.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Analysis.h"
#include "Protocols.h"

namespace tavrel::protocols {

// A threshold search scans up from ScanStartNA in steps of at most ScanRatio, then stops its
// bisection when the bracket is ThresholdTolerance narrow, relative to its upper end.
inline constexpr double ScanStartNA = 1.0;
inline constexpr double ScanRatio = 1.05;
inline constexpr double ThresholdTolerance = 0.005;
// Rest recorded before a trial's first pulse: the analysis's baseline and a little more.
inline constexpr double PreStimulusMs = 2.0;

// What one run of a protocol works with. Shared by the threads of the run; counters atomic.
class TContext {
public:
    TContext(const model::TPreparation& original, const TParams& params, int drugIndex,
             const TRun& run);

    const model::TPreparation& Original; // as handed in
    const TParams& Params;               // complete: defaults filled in
    const int DrugIndex;

    double Value(const std::string& name) const { return Params.at(name).front(); }
    const std::vector<double>& List(const std::string& name) const { return Params.at(name); }

    bool Cancelled() const { return FRun.Cancel && FRun.Cancel->load(std::memory_order_relaxed); }
    // job(i) for i in [0, count), on the run's pool or in order.
    void ParallelFor(int count, const std::function<void(int)>& job) const;
    // Adds to the expected number of trials (shown as the progress bar's total).
    void Expect(int trials);
    // One trial done: counts it and reports progress.
    void TrialDone(int64_t steps);
    int Trials() const { return FTrials.load(); }
    int64_t Steps() const { return FSteps.load(); }

private:
    const TRun& FRun;
    std::atomic<int> FTrials{0};
    std::atomic<int> FExpected{0};
    std::atomic<int64_t> FSteps{0};
};

// One pulse of a trial; StartMs counts from the trial's first pulse (whose StartMs is 0).
struct TPulse {
    double StartMs = 0;
    double AmplitudeNA = 0;
    double DurationMs = 0;
};

struct TTrialSpec {
    std::vector<TPulse> Pulses; // in order of start
    double AfterMs = 0;         // recorded after the first pulse's start
};

// A trial as the recorder would have it: the samples (PreStimulusMs of rest, then the
// pulses), one stimulus event per pulse, and the analysis's row for each.
struct TTrial {
    std::vector<int16_t> Samples;
    std::vector<analysis::TStimulusEvent> Events;
    std::vector<analysis::TResponse> Rows;
    double IntervalMs = model::PointIntervalMs;
    int32_t FirstPulseSample = 0; // the first pulse's event StartSample
    int64_t Steps = 0;
    bool Cancelled = false; // stopped part way: the rows are not computed
    bool Fired(size_t row) const { return row < Rows.size() && Rows[row].Fired.value_or(false); }
    // The samples in mV from the first pulse's onset minus `beforeMs` on.
    std::vector<double> Sweep(double beforeMs) const;
};

// Runs one trial on a copy of `settled` (SettledCopy). Pulses are started through the
// preparation's stimulator at their exact step; the trace is encoded as the recorder does.
// With a context, a long trial stops part way when the run is cancelled.
TTrial RunTrial(const model::TPreparation& settled, const TTrialSpec& proto,
                const TContext* ctx = nullptr);

// The lowest amplitude (nA) at which row `row` of the trial fires: up from ScanStartNA in steps
// of at most ScanRatio (to the stimulator's most, model::MaxStimulusCurrentNA) to the first that
// fires, then bisection to ThresholdTolerance. So every amplitude of the range is tried within
// 5 %: a band of firing currents narrower than that may be stepped over, a wider one never.
// `make(amplitude)` builds the trial. Counts every trial in `ctx`. Threshold empty when no
// amplitude up to the stimulator's most fires or the run was cancelled.
struct TThresholdSearch {
    std::optional<double> ThresholdNA;
    std::vector<std::pair<double, bool>> Tried; // amplitude, fired; in order
    std::optional<TTrial> AtThreshold;          // the trial at ThresholdNA
    bool Cancelled = false;
};
TThresholdSearch FindThreshold(TContext& ctx, const model::TPreparation& settled,
                               const std::function<TTrialSpec(double amplitudeNA)>& make,
                               size_t row = 0);
// Trials a search is expected to take (for the progress bar): a threshold near 5 nA.
inline constexpr int TrialsPerSearch = 40;
// The scan's next amplitude after `amplitudeNA`.
double NextScanAmplitude(double amplitudeNA);

// A single pulse of the given duration, recorded long enough for the analysis to see it.
TTrialSpec SinglePulse(double amplitudeNA, double durationMs);

// A registry entry: the protocol's description and the function that runs it on a context whose Params are
// complete and checked. The function returns the result without Trials/Steps/Cancelled,
// which the caller fills in.
struct TProtocolEntry {
    TProtocolSpec Info;
    std::function<TResult(TContext&)> Run;
};

// The protocols, each from its own file.
TProtocolEntry ThresholdProtocol();
TProtocolEntry StrengthDurationProtocol();
TProtocolEntry RefractoryProtocol();
TProtocolEntry TrainFollowingProtocol();
TProtocolEntry ConcentrationSeriesProtocol();
TProtocolEntry ClampStepsProtocol();
TProtocolEntry ClampConcentrationProtocol();
TProtocolEntry ClampTrainProtocol();

// The drug's potency relative to tetrodotoxin's nominal one, as a power of ten, for default
// concentrations: 1 for tetrodotoxin, 10 for 3,4-diaminopyridine ... 1 for a concealed drug.
double PotencyScale(const model::TPreparation& prep, int drugIndex);

// Whether `drugIndex` is a drug of `prep`'s table that is concealed (a class's unknown).
bool IsConcealed(const model::TPreparation& prep, int drugIndex);

// Default concentrations (M) for a class's unknown, whose own potency must not choose them: the
// same for every unknown, from the ranges a class draws its unknowns' potencies from
// (model::PotencyRange). On the half-log grid (10^(k/2) M):
// - from a decade below the most potent compound a class can draw to a decade above the least
//   potent one, so that every unknown's current falls from whole to nearly nothing;
std::vector<double> UnknownConcentrations();
// - the middle, on a log axis, of the sodium blockers' range (plain and use-dependent alike): a
//   clear but partial block of every sodium blocker a class can draw.
double UnknownSodiumBlockerConcentration();

// A copy of `prep` with the drug's bath target at `molar` (the others as they stand), settled.
model::TPreparation SettledWithDrug(const model::TPreparation& prep, int drug, double molar);

} // namespace tavrel::protocols
