// The clamp sweep and clamp-steps: a family of steps from a holding potential, the currents and
// their parts, the I-V curve and the sodium reversal potential.
#include "VoltageClamp.h"

#include <algorithm>
#include <cmath>

#include "ProtocolKit.h"

namespace tavrel::protocols {

namespace {

// More steps than this is a typing slip (a step of 0.1 mV over 250 mV is 2500 sweeps).
constexpr int MaxClampSteps = 501;

// Rounds to the nearest whole step, so with dt 0.02 ms, 2 ms gives 100 steps; anything under half
// a step gives 0.
int StepsFor(double ms, double dtMs) {
    return static_cast<int>(std::lround(ms / dtMs));
}

// The cell keeps dt in seconds.
double StepMs(const model::TPreparation& p) {
    return static_cast<double>(p.Cell.dt) * 1e3;
}

// Clamps `p` at `holdMv` for `steps` integration steps.
void Hold(model::TPreparation& p, double holdMv, int steps) {
    // The clamp potential is set in volts. Each RunModel call is one integration step only after
    // HoldAndSettle has set NumStepsPerDisplayPoint to 1.
    p.SetClampPotential(static_cast<float>(holdMv * 1e-3));
    for (int i = 0; i < steps; i++)
        p.RunModel();
}

// Clamps `p` at `holdMv`, one integration step per RunModel, until the gates have settled;
// returns the steps run.
int HoldAndSettle(model::TPreparation& p, double holdMv) {
    // One step per call lets Hold and ClampStep count integration steps by counting calls. It must
    // come before them, and it stays set on this copy.
    p.Cell.NumStepsPerDisplayPoint = 1;
    // For example, 50 ms at dt 0.02 ms gives 2500 steps.
    const int settle = StepsFor(ClampSettleMs, StepMs(p));
    Hold(p, holdMv, settle);
    return settle;
}

// One step of the clamp on `p`, held at `holdMv` (HoldAndSettle): `before` integration steps
// more at the holding potential, `pulse` at `stepMv`, `tail` back at `holdMv`. Fills the step's
// figures of `s` and, when `record`, its samples (every ClampStepsPerSample-th step's currents).
void ClampStep(model::TPreparation& p, double holdMv, double stepMv, int before, int pulse,
               int tail, bool record, TClampSweep& s) {
    const model::TCell& c = p.Cell;
    // Step k (1-based from the step's start; k <= 0 before it) ends at k dt.
    double largestNa = -1;
    // Makes before + pulse + tail calls. With before 100, pulse 1000 and tail 250, k runs from -99
    // to 1250, which is 1350 calls.
    for (int k = 1 - before; k <= pulse + tail; k++) {
        // The potential changes before the call for step 1, so that step and the next pulse - 1
        // integrate at stepMv. At k == pulse + 1 the potential goes back to holdMv.
        if (k == 1)
            p.SetClampPotential(static_cast<float>(stepMv * 1e-3));
        if (k == pulse + 1)
            p.SetClampPotential(static_cast<float>(holdMv * 1e-3));
        p.RunModel();
        // The model gives amps; these figures are in nA.
        const double total = c.Im * model::NanoampsPerAmp, na = c.Na.I * model::NanoampsPerAmp,
                     potassium = c.K.I * model::NanoampsPerAmp;
        // Keeps the last call of each group of ClampStepsPerSample, counted from the first call.
        // With 2 and before 100, samples fall at k = -98, -96, and so on.
        if (record && (k - (1 - before)) % ClampStepsPerSample == ClampStepsPerSample - 1) {
            s.Total.push_back(total);
            s.Na.push_back(na);
            s.K.push_back(potassium);
            s.Leak.push_back(c.Cl.I * model::NanoampsPerAmp);
        }
        // Peaks come only from the pulse's own steps. The strict > keeps the earliest of equal
        // sizes. Because largestNa starts at -1, the first pulse step always sets them, even at
        // zero current.
        if (k >= 1 && k <= pulse) {
            if (std::fabs(na) > largestNa) {
                largestNa = std::fabs(na);
                s.PeakNaNA = na;
                s.PeakInwardNA = total;
            }
            // The step's last integration step gives the late figures.
            if (k == pulse) {
                s.SteadyOutwardNA = total;
                s.SteadyKNA = potassium;
            }
        }
    }
}

} // namespace

TClampSweep RunClampSweep(const model::TPreparation& settled, double holdMv, double stepMv,
                          double durationMs) {
    // Every sweep starts from the same settled state on its own copy, so sweeps do not affect one
    // another and can run in any order.
    model::TPreparation p = settled;
    const double dtMs = StepMs(p);
    TClampSweep s;
    s.StepMv = stepMv;
    s.IntervalMs = dtMs * ClampStepsPerSample;
    const int settle = HoldAndSettle(p, holdMv);
    const int before = StepsFor(ClampBeforeMs, dtMs);
    // At least one step, so a duration under half a step still steps.
    const int pulse = std::max(1, StepsFor(durationMs, dtMs));
    const int tail = StepsFor(ClampTailMs, dtMs);
    // The first sample is taken after call ClampStepsPerSample - 1 from the start, at k = 1 -
    // before + 1, which ends at k dt. With before 100 and dt 0.02 ms, that is -1.96 ms.
    s.StartMs = (1 - before + (ClampStepsPerSample - 1)) * dtMs;
    ClampStep(p, holdMv, stepMv, before, pulse, tail, true, s);
    // Counts the unrecorded settling steps too, for progress.
    s.Steps = settle + before + pulse + tail;
    return s;
}

bool ClampTrainFits(const model::TPreparation& prep, double durationMs, double rateHz) {
    const double dtMs = StepMs(prep);
    // The shortest spacing the rounding of the starts gives.
    const double spacing = std::floor(1e3 / (rateHz * dtMs));
    return std::max(1, StepsFor(durationMs, dtMs)) < spacing;
}

TClampTrain RunClampTrain(const model::TPreparation& settled, double holdMv, double stepMv,
                          double durationMs, double rateHz, int pulses,
                          const std::function<bool()>& cancelled) {
    model::TPreparation p = settled;
    const double dtMs = StepMs(p);
    TClampTrain train;
    // The total starts with the settling steps.
    train.Steps = HoldAndSettle(p, holdMv);
    const int pulse = std::max(1, StepsFor(durationMs, dtMs));
    const int recordedTail = StepsFor(ClampTailMs, dtMs);
    // Step k starts at the integration step nearest k / rate after the first's start, as the
    // stimulator spaces a train's pulses. The last is followed by a recorded tail only.
    auto start = [&](int k) { return std::llround(k * 1e3 / (rateHz * dtMs)); };
    for (int k = 0; k < pulses; k++) {
        if (cancelled && cancelled()) {
            train.Cancelled = true;
            break;
        }
        // The hold steps from this pulse's end to the next start are clamped at 0 when the pulse
        // overruns. The last pulse gets only the recorded tail.
        const int gap =
            k + 1 < pulses ? static_cast<int>(std::max<int64_t>(0, start(k + 1) - start(k) - pulse))
                           : recordedTail;
        // Unrecorded steps still set PeakNaNA. A train of one pulse fills First only.
        const bool record = k == 0 || k + 1 == pulses;
        TClampSweep& s = k == 0 ? train.First : train.Last;
        // Every step after the first reuses Last, and the reset clears the previous step's figures
        // and samples. The final step's figures are what remains.
        s = TClampSweep{};
        s.StepMv = stepMv;
        s.IntervalMs = dtMs * ClampStepsPerSample;
        // With no recorded hold before the step, the first sample is at k = ClampStepsPerSample.
        s.StartMs = ClampStepsPerSample * dtMs;
        // A recorded step records at most ClampTailMs of its gap, and Hold runs the rest
        // unrecorded. An unrecorded step runs the whole gap inside ClampStep, leaving 0 for Hold.
        const int tail = record ? std::min(gap, recordedTail) : gap;
        ClampStep(p, holdMv, stepMv, 0, pulse, tail, record, s);
        Hold(p, holdMv, gap - tail);
        train.PeakNaNA.push_back(s.PeakNaNA);
        train.Steps += pulse + gap;
    }
    return train;
}

// Sorts pointers, not the sweeps, so the sample vectors are not copied.
std::optional<double> SodiumReversalMv(const std::vector<TClampSweep>& sweeps) {
    std::vector<const TClampSweep*> sorted;
    for (const TClampSweep& s : sweeps)
        sorted.push_back(&s);
    std::sort(sorted.begin(), sorted.end(),
              [](const TClampSweep* a, const TClampSweep* b) { return a->StepMv < b->StepMv; });
    for (size_t i = 0; i + 1 < sorted.size(); i++) {
        const TClampSweep& a = *sorted[i];
        const TClampSweep& b = *sorted[i + 1];
        // An exact zero just before an outward peak is itself the reversal.
        if (a.PeakNaNA == 0 && b.PeakNaNA > 0)
            return a.StepMv;
        // The first inward-to-outward change from the lowest potential up wins. For example, -2 nA
        // at 40 mV and 3 nA at 60 mV give 40 + 20 × 2 / 5 = 48 mV. The potential check skips pairs
        // at the same potential.
        if (a.PeakNaNA < 0 && b.PeakNaNA >= 0 && b.StepMv > a.StepMv)
            return a.StepMv + (b.StepMv - a.StepMv) * -a.PeakNaNA / (b.PeakNaNA - a.PeakNaNA);
    }
    return std::nullopt;
}

bool BlocksSodium(const model::TDrug& drug) {
    // Written as a negated < so that equal potencies, and a NaN in either, count as sodium.
    return !(drug.EC50_GK < drug.EC50_GNa);
}

namespace {

TResult Run(TContext& ctx) {
    TResult r;
    const double hold = ctx.Value("hold");
    const double duration = ctx.Value("duration");
    const std::vector<double>& range = ctx.List("steps");
    // `!(x > 0)` also rejects a NaN step.
    if (range.size() != 3 || !(range[2] > 0) || range[1] < range[0]) {
        r.Failure = QT_TRANSLATE_NOOP(
            "tavrel::protocols",
            "'steps' takes three values: FROM TO STEP (mV), with STEP above 0 and TO not below "
            "FROM");
        return r;
    }
    std::vector<double> potentials;
    for (int k = 0;; k++) {
        // Each potential is computed from k, not summed, so rounding does not pile up. The small
        // relative slack still lets TO itself be reached: -100 to 80 by 10 gives 19 potentials.
        const double v = range[0] + k * range[2];
        if (v > range[1] + 1e-9 * std::max(1.0, std::fabs(range[1])))
            break;
        // Exactly 501 potentials pass. For example, -150 to 150 by 0.5 (601 potentials) fails.
        if (static_cast<int>(potentials.size()) == MaxClampSteps) {
            r.Failure = QT_TRANSLATE_NOOP("tavrel::protocols",
                                          "'steps' gives more than 501 potentials");
            return r;
        }
        potentials.push_back(v);
    }

    // One settled state, shared read-only by all jobs, since RunClampSweep copies it.
    const model::TPreparation settled = SettledCopy(ctx.Original);
    const int n = static_cast<int>(potentials.size());
    // Declared before the jobs run, so progress knows its total from the first report.
    ctx.Expect(n);
    std::vector<TClampSweep> sweeps(static_cast<size_t>(n));
    // A char per sweep rather than vector<bool>: vector<bool> packs bits, so parallel jobs would
    // write shared words.
    std::vector<char> done(static_cast<size_t>(n), 0);
    ctx.ParallelFor(n, [&](int i) {
        if (ctx.Cancelled())
            return;
        const auto at = static_cast<size_t>(i);
        sweeps[at] = RunClampSweep(settled, hold, potentials[at], duration);
        done[at] = 1;
        ctx.TrialDone(sweeps[at].Steps);
    });
    // Sweeps skipped by a cancel are left out. The rest stay in ascending potential order.
    std::vector<TClampSweep> family;
    for (size_t i = 0; i < sweeps.size(); i++)
        if (done[i])
            family.push_back(std::move(sweeps[i]));

    r.Table.Columns = {"step_mV", "peak_inward_nA", "steady_outward_nA", "peak_na_nA",
                       "steady_k_nA"};
    TSeries early{QT_TRANSLATE_NOOP("tavrel::protocols", "peak (early) current"), {}, {}, false};
    TSeries late{QT_TRANSLATE_NOOP("tavrel::protocols", "steady (late) current"), {}, {}, false};
    TSeries sodium{QT_TRANSLATE_NOOP("tavrel::protocols", "peak sodium current"), {}, {}, false};
    // Stays empty unless some early current is inward (below 0).
    std::optional<double> inwardAt;
    double mostInward = 0;
    for (const TClampSweep& s : family) {
        r.Table.Rows.push_back(
            {s.StepMv, s.PeakInwardNA, s.SteadyOutwardNA, s.PeakNaNA, s.SteadyKNA});
        early.X.push_back(s.StepMv);
        early.Y.push_back(s.PeakInwardNA);
        late.X.push_back(s.StepMv);
        late.Y.push_back(s.SteadyOutwardNA);
        sodium.X.push_back(s.StepMv);
        sodium.Y.push_back(s.PeakNaNA);
        if (s.PeakInwardNA < mostInward) {
            mostInward = s.PeakInwardNA;
            inwardAt = s.StepMv;
        }
    }
    // The reversal potentials are kept in volts.
    const double eNa = static_cast<double>(settled.Cell.Na.VRev) * 1e3;
    const double eK = static_cast<double>(settled.Cell.K.VRev) * 1e3;
    r.Summary.push_back({"na_reversal_mV", SodiumReversalMv(family),
                         QT_TRANSLATE_NOOP("tavrel::protocols", "sodium reversal"), "mV"});
    r.Summary.push_back({"peak_inward_at_mV", inwardAt,
                         QT_TRANSLATE_NOOP("tavrel::protocols", "largest inward current at"),
                         "mV"});
    r.Summary.push_back({"e_na_mV", eNa, "E_Na", "mV", true});
    r.Summary.push_back({"e_k_mV", eK, "E_K", "mV", true});

    TPlot iv{QT_TRANSLATE_NOOP("tavrel::protocols", "Current against step potential"),
             QT_TRANSLATE_NOOP("tavrel::protocols", "step potential (mV)"),
             QT_TRANSLATE_NOOP("tavrel::protocols", "current (nA, outward positive)"),
             false, false, {early, late, sodium}, {}};
    iv.References.push_back({"0 nA", 0.0, false});
    iv.References.push_back({"E_Na", eNa, true});
    iv.References.push_back({"E_K", eK, true});
    r.Plots.push_back(std::move(iv));

    // The family, one set of traces per part, so each can be shown or hidden.
    const char* const titles[] = {
        QT_TRANSLATE_NOOP("tavrel::protocols", "Total membrane current"),
        QT_TRANSLATE_NOOP("tavrel::protocols", "Sodium current"),
        QT_TRANSLATE_NOOP("tavrel::protocols", "Potassium current"),
        QT_TRANSLATE_NOOP("tavrel::protocols", "Leak current"),
    };
    // Member pointers pick each part's vector from every sweep, in the order of titles.
    std::vector<double> TClampSweep::*const parts[] = {&TClampSweep::Total, &TClampSweep::Na,
                                                        &TClampSweep::K, &TClampSweep::Leak};
    // No trace sets come from an empty family. Timing is taken from the first sweep, since every
    // sweep shares dt and the same before-step span.
    for (int part = 0; part < 4 && !family.empty(); part++) {
        TTraceSet set;
        set.Title = titles[part];
        set.Unit = "nA";
        set.LabelUnit = "mV";
        set.IntervalMs = family.front().IntervalMs;
        set.StartMs = family.front().StartMs;
        set.TimeLabel = QT_TRANSLATE_NOOP("tavrel::protocols", "time from the step (ms)");
        for (const TClampSweep& s : family) {
            set.LabelValues.push_back(s.StepMv);
            set.Traces.push_back(s.*parts[part]);
        }
        r.Sweeps.push_back(std::move(set));
    }
    return r;
}

} // namespace

TProtocolEntry ClampStepsProtocol() {
    TProtocolSpec proto;
    proto.Name = "clamp-steps";
    proto.Title = QT_TRANSLATE_NOOP("tavrel::protocols", "Voltage clamp: steps");
    proto.Description = QT_TRANSLATE_NOOP(
        "tavrel::protocols",
        "The membrane is held at a potential and stepped to each of a series of potentials; the "
        "membrane current and its parts (sodium, potassium, leak) are recorded. An ideal clamp: "
        "the capacitive transient is left out. The sodium current reverses at E_Na.");
    proto.Params = {
        {"hold", QT_TRANSLATE_NOOP("tavrel::protocols", "Holding potential"), "mV", {-80.0},
         false, -150.0, 50.0, false},
        {"steps", QT_TRANSLATE_NOOP("tavrel::protocols", "Steps: from, to, by"), "mV",
         {-100.0, 80.0, 10.0}, true, -150.0, 150.0, false},
        {"duration", QT_TRANSLATE_NOOP("tavrel::protocols", "Step duration"), "ms", {20.0},
         false, 1.0, 100.0, false},
    };
    return {proto, Run};
}

} // namespace tavrel::protocols
