// The voltage-clamp sweep the clamp protocols (clamp-steps, clamp-concentration) are made of: a
// settled preparation held at a potential, stepped, and brought back, with the membrane current
// and its parts recorded; and the train of such steps clamp-train gives. Plain C++ on model/; no
// Qt.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "Preparation.h"

namespace tavrel::protocols {

// Timing of a sweep, ms: held before the step until the gates have settled (not recorded), the
// part of the hold recorded before the step, and the tail recorded after it.
inline constexpr double ClampSettleMs = 50.0;
inline constexpr double ClampBeforeMs = 2.0;
inline constexpr double ClampTailMs = 5.0;
// Integration steps per recorded sample (0.04 ms): fine enough for the sodium current's rise.
inline constexpr int ClampStepsPerSample = 2;

// One sweep. Currents in nA, positive outward; the ideal clamp has no capacitive transient.
struct TClampSweep {
    double StepMv = 0;
    double IntervalMs = 0;
    double StartMs = 0; // time of the first sample from the step's start (negative)
    std::vector<double> Total, Na, K, Leak;
    // Over every integration step of the step (not only the samples):
    double PeakNaNA = 0;        // the sodium current where it is largest in size, signed
    double PeakInwardNA = 0;    // the total current at that moment (the early current)
    double SteadyOutwardNA = 0; // the total current at the step's end (the late current)
    double SteadyKNA = 0;       // the potassium current at the step's end
    int64_t Steps = 0;          // integration steps run
};

// Runs one sweep on a copy of `settled` (a SettledCopy): held at `holdMv`, stepped to `stepMv`
// for `durationMs`, back to `holdMv`. The preparation's own noise setting applies.
TClampSweep RunClampSweep(const model::TPreparation& settled, double holdMv, double stepMv,
                          double durationMs);

// A train of identical clamp steps on a copy of `settled` (a SettledCopy): held at `holdMv` for
// ClampSettleMs, then `pulses` steps to `stepMv` of `durationMs` each, the k-th starting at the
// integration step nearest k / `rateHz` s after the first's, back at `holdMv` in between (the
// steps must fit: ClampTrainFits). `cancelled`, when given, is asked before each step; when it
// says so the train stops there, with the peaks so far.
struct TClampTrain {
    std::vector<double> PeakNaNA; // each step's peak sodium current, as TClampSweep::PeakNaNA
    // The first and the last step, recorded from the step's start to ClampTailMs after it (less
    // where the next step comes sooner).
    TClampSweep First, Last;
    int64_t Steps = 0; // integration steps run
    bool Cancelled = false;
};
TClampTrain RunClampTrain(const model::TPreparation& settled, double holdMv, double stepMv,
                          double durationMs, double rateHz, int pulses,
                          const std::function<bool()>& cancelled = {});
// Whether steps of `durationMs` at `rateHz` leave the membrane at the holding potential between
// them (at least one integration step).
bool ClampTrainFits(const model::TPreparation& prep, double durationMs, double rateHz);

// Where the peak sodium current of the sweeps (in any order) changes from inward to outward,
// interpolated linearly between the neighbouring step potentials; none when it does not.
std::optional<double> SodiumReversalMv(const std::vector<TClampSweep>& sweeps);

// Which current a drug blocks, by its potencies: sodium unless it is more potent on potassium.
bool BlocksSodium(const model::TDrug& drug);

} // namespace tavrel::protocols
