// The trial, the settled copy and the threshold search.
#include <algorithm>
#include <cmath>

#include "ProtocolKit.h"
#include "Tap.h"
#include "Samples.h"

namespace tavrel::protocols {

TContext::TContext(const model::TPreparation& original, const TParams& params, int drugIndex,
                   const TRun& run)
    : Original(original), Params(params), DrugIndex(drugIndex), FRun(run) {}

void TContext::ParallelFor(int count, const std::function<void(int)>& job) const {
    if (FRun.ParallelFor) {
        FRun.ParallelFor(count, job);
        return;
    }
    for (int i = 0; i < count; ++i)
        job(i);
}

void TContext::Expect(int trials) {
    FExpected += trials;
}

void TContext::TrialDone(int64_t steps) {
    FSteps += steps;
    const int done = ++FTrials;
    if (FRun.Progress)
        FRun.Progress(done, std::max(done, FExpected.load()));
}

model::TPreparation SettledCopy(const model::TPreparation& prep) {
    model::TPreparation p = prep;
    p.StopStimulus();
    p.SetClampPotential(std::nullopt);
    p.SetUpNoise = 0;
    p.Cell.Noise = 0;
    model::TCell& c = p.Cell;
    if (c.NumStepsPerDisplayPoint < 1)
        c.NumStepsPerDisplayPoint = 6;
    // The first call of a fresh preparation does its set-up (conductances) before anything.
    if (c.Step == 0)
        p.RunModel();
    c.Noise = 0;
    c.Na.COut = c.Na.FinalCOut;
    c.K.COut = c.K.FinalCOut;
    // Long at rest, no channel keeps a use-dependent block.
    for (int i = 0; i < p.NumDrugs; ++i) {
        p.Drugs[i].BathConcentration = p.Drugs[i].FinalBathConcentration;
        p.Drugs[i].PhasicBlock = 0;
    }
    // At rest: the potential, the gates and any use-dependent block no longer move (1 ms blocks,
    // at least 20 ms, at most 10 s of model time; a membrane that oscillates is taken as it is
    // then). The block binds slowly (over seconds) where a nerve rests with some sodium channels
    // inactivated; waiting for it makes the copy the same whatever the preparation did before.
    const double dtMs = static_cast<double>(c.dt) * 1e3;
    const int callsPerMs =
        std::max(1, static_cast<int>(std::lround(1.0 / (dtMs * c.NumStepsPerDisplayPoint))));
    auto bound = [&p] {
        double u = 0;
        for (int i = 0; i < p.NumDrugs; ++i)
            u += p.Drugs[i].PhasicBlock;
        return u;
    };
    for (int ms = 0; ms < 10000; ++ms) {
        const float v = c.Vm, m = c.Na.m, h = c.Na.h, n = c.K.n;
        const double u = bound();
        for (int i = 0; i < callsPerMs; ++i)
            p.RunModel();
        if (ms >= 20 && std::fabs(c.Vm - v) < 1e-7f && std::fabs(c.Na.m - m) < 1e-6f &&
            std::fabs(c.Na.h - h) < 1e-6f && std::fabs(c.K.n - n) < 1e-6f &&
            std::fabs(bound() - u) < 1e-8)
            break;
    }
    return p;
}

std::vector<double> TTrial::Sweep(double beforeMs) const {
    const int32_t from = std::max(0, FirstPulseSample - 1 -
                                         static_cast<int32_t>(std::lround(beforeMs / IntervalMs)));
    std::vector<double> mv;
    mv.reserve(Samples.size() - static_cast<size_t>(from));
    for (size_t i = static_cast<size_t>(from); i < Samples.size(); ++i)
        mv.push_back(Samples[i] * analysis::SampleMilliVolts);
    return mv;
}

TTrial RunTrial(const model::TPreparation& settled, const TTrialSpec& proto, const TContext* ctx) {
    model::TPreparation p = settled;
    model::TCell& c = p.Cell;
    const int perSample = std::max(1, c.NumStepsPerDisplayPoint);
    const double dtMs = static_cast<double>(c.dt) * 1e3;
    const int64_t preSteps =
        static_cast<int64_t>(std::ceil(PreStimulusMs / (dtMs * perSample))) * perSample;
    const int64_t totalSteps =
        preSteps + static_cast<int64_t>(std::ceil(proto.AfterMs / (dtMs * perSample))) * perSample;

    // Each pulse starts at its own step; pulses of one step are started in order.
    std::vector<int64_t> startStep;
    for (const TPulse& pulse : proto.Pulses)
        startStep.push_back(preSteps + std::llround(pulse.StartMs / dtMs));

    TTrial trial;
    trial.IntervalMs = dtMs * perSample;
    trial.Samples.reserve(static_cast<size_t>(totalSteps / perSample));
    // Pulses and what a pulse cut short by the next delivered, as the recorder logs them.
    TStimulusTap tap;
    tap.Skip(p);
    size_t next = 0;
    int64_t step = 0;
    while (step < totalSteps) {
        // About every 10 ms of model time.
        if (ctx && trial.Samples.size() % 84 == 83 && ctx->Cancelled()) {
            trial.Cancelled = true;
            trial.Steps = step;
            return trial;
        }
        const int64_t sampleEnd = step + perSample;
        while (step < sampleEnd) {
            while (next < proto.Pulses.size() && startStep[next] <= step) {
                const TPulse& pulse = proto.Pulses[next];
                p.SetStimulusAmplitude(
                    static_cast<float>(pulse.AmplitudeNA / model::NanoampsPerAmp));
                p.SetStimulusDuration(static_cast<float>(pulse.DurationMs * 1e-3));
                p.StimulateNerve();
                // The pulse before, if still flowing, ends here; this one begins in the model
                // call that follows, with the sample this tick stores.
                tap.Update(p, static_cast<int32_t>(trial.Samples.size()), trial.Events);
                ++next;
            }
            // Up to the next pulse within this sample, or to the sample's end. A settled bath
            // makes a call of fewer steps the same as part of a longer one.
            int64_t stop = sampleEnd;
            if (next < proto.Pulses.size() && startStep[next] < stop)
                stop = startStep[next];
            c.NumStepsPerDisplayPoint = static_cast<int32_t>(stop - step);
            p.RunModel();
            step = stop;
            tap.Update(p, static_cast<int32_t>(trial.Samples.size()), trial.Events);
        }
        trial.Samples.push_back(analysis::EncodeSample(c.Vm));
    }
    c.NumStepsPerDisplayPoint = perSample;
    trial.Steps = totalSteps;
    trial.FirstPulseSample = trial.Events.empty() ? 0 : trial.Events.front().StartSample;

    // The trace as the recorder gives it to the analysis: its bath is the settled one, the
    // acting bath already at its targets.
    const analysis::TTrace trace = RecordedTrace(trial.Samples, p, TargetBath(p));
    trial.Rows = analysis::AnalyseResponses(
        trace, {}, std::span<const analysis::TStimulusEvent>(trial.Events));
    return trial;
}

TTrialSpec SinglePulse(double amplitudeNA, double durationMs) {
    // The pulse and the analysis's window for its response, late spikes included, then the
    // after-hyperpolarisation of a spike at the window's end.
    return {{{0.0, amplitudeNA, durationMs}},
            analysis::ResponseWindowMs(durationMs) + analysis::AhpWindowMs};
}

double NextScanAmplitude(double amplitudeNA) {
    // ScanRatio up, then down to three significant digits: a step is never wider than
    // ScanRatio, and the amplitudes read as typed (1.05, 1.1, 1.15, 1.2, 1.26 ...).
    const double up = amplitudeNA * ScanRatio;
    const double unit = std::pow(10.0, std::floor(std::log10(up)) - 2);
    double next = std::floor(up / unit + 1e-9) * unit;
    if (!(next > amplitudeNA))
        next = up;
    return std::min(next, model::MaxStimulusCurrentNA);
}

TThresholdSearch FindThreshold(TContext& ctx, const model::TPreparation& settled,
                               const std::function<TTrialSpec(double)>& make, size_t row) {
    TThresholdSearch search;
    auto fires = [&](double amplitude) -> std::optional<bool> {
        if (ctx.Cancelled())
            return std::nullopt;
        TTrial trial = RunTrial(settled, make(amplitude), &ctx);
        ctx.TrialDone(trial.Steps);
        if (trial.Cancelled)
            return std::nullopt;
        const bool fired = trial.Fired(row);
        search.Tried.emplace_back(amplitude, fired);
        if (fired)
            search.AtThreshold = std::move(trial);
        return fired;
    };
    auto cancelled = [&] {
        search.Cancelled = true;
        search.AtThreshold.reset();
        return search;
    };
    // Up from ScanStartNA in steps of at most ScanRatio to the first amplitude that fires, then
    // bisection between it and the one below. Not doubling: at a short interval after a
    // conditioning spike only a narrow band of currents fires, and a doubling steps over it.
    // Not down from the maximum: a very strong pulse moves the membrane so far by itself that
    // its own spike may not regenerate, so only the lowest firing amplitude is the threshold.
    double lo = 0.0, hi = -1.0;
    std::optional<TTrial> atHi;
    for (double amplitude = ScanStartNA;; amplitude = NextScanAmplitude(amplitude)) {
        const std::optional<bool> fired = fires(amplitude);
        if (!fired)
            return cancelled();
        if (*fired) {
            hi = amplitude;
            atHi = std::move(search.AtThreshold);
            break;
        }
        lo = amplitude;
        if (amplitude >= model::MaxStimulusCurrentNA)
            return search;
    }
    search.AtThreshold.reset();
    while (hi - lo > ThresholdTolerance * hi) {
        const double mid = 0.5 * (lo + hi);
        const std::optional<bool> fired = fires(mid);
        if (!fired)
            return cancelled();
        if (*fired) {
            hi = mid;
            atHi = std::move(search.AtThreshold);
        } else {
            lo = mid;
        }
        search.AtThreshold.reset();
    }
    search.ThresholdNA = hi;
    search.AtThreshold = std::move(atHi);
    return search;
}

} // namespace tavrel::protocols
