// train-following: trains of pulses of a set amplitude and duration at each of a list of
// rates; how many pulses fire an action potential, and the highest rate followed 1:1.
#include <algorithm>
#include <cmath>

#include "ProtocolKit.h"

namespace tavrel::protocols {

namespace {

// Each train's sweep shows this much of its start.
constexpr double SweepMs = 100.0;

// Runs one train per distinct rate in parallel, each a single trial. It then reads them in
// ascending rate order to count spikes per pulse and to find the highest rate up to which every
// train fired on every pulse.
TResult Run(TContext& ctx) {
    std::vector<double> rates = ctx.List("rates");
    std::sort(rates.begin(), rates.end());
    rates.erase(std::unique(rates.begin(), rates.end()), rates.end());
    const double amplitude = ctx.Value("amplitude");
    const double duration = ctx.Value("duration");
    // Pulses per train is rounded to the nearest whole number. Its lower limit of 1 keeps the
    // ratio's divisor above zero.
    const int pulses = static_cast<int>(std::lround(ctx.Value("pulses")));
    const model::TPreparation settled = SettledCopy(ctx.Original);
    const int n = static_cast<int>(rates.size());
    // One trial per rate is expected, not a threshold search.
    ctx.Expect(n);

    struct TTrain {
        bool Run = false;
        int Spikes = 0;
        std::vector<double> Sweep;
        double IntervalMs = model::PointIntervalMs;
    };
    std::vector<TTrain> trains(static_cast<size_t>(n));
    // Rates ascend: the longest trains are handed out first and do not finish last.
    ctx.ParallelFor(n, [&](int k) {
        const size_t at = static_cast<size_t>(k);
        // A train skipped because of cancelling keeps Run false and becomes a row without spikes
        // or ratio.
        if (ctx.Cancelled())
            return;
        // Pulses start one period apart. At 200 Hz the period is 5 ms, so 20 pulses start at 0, 5,
        // ..., 95 ms, and the trial runs to 95 ms plus the last pulse's response window.
        const double period = 1000.0 / rates[at];
        TTrialSpec proto;
        for (int p = 0; p < pulses; ++p)
            proto.Pulses.push_back({p * period, amplitude, duration});
        proto.AfterMs = (pulses - 1) * period + analysis::ResponseWindowMs(duration);
        TTrial trial = RunTrial(settled, proto, &ctx);
        // Progress is counted before the cancel flag is checked, so it advances for a cancelled
        // train too.
        ctx.TrialDone(trial.Steps);
        if (trial.Cancelled)
            return;
        TTrain& t = trains[at];
        t.Run = true;
        for (size_t row = 0; row < trial.Rows.size(); ++row)
            t.Spikes += trial.Fired(row) ? 1 : 0;
        t.Sweep = trial.Sweep(PreStimulusMs);
        // The sweep keeps PreStimulusMs before the first pulse plus SweepMs after it, rounded to
        // whole samples at the trial's interval. Sweeps already shorter than that stay as they
        // are.
        const size_t keep =
            static_cast<size_t>(std::lround((SweepMs + PreStimulusMs) / trial.IntervalMs));
        if (t.Sweep.size() > keep)
            t.Sweep.resize(keep);
        t.IntervalMs = trial.IntervalMs;
    });

    TResult r;
    r.Table.Columns = {"rate_Hz", "pulses", "spikes", "ratio"};
    TSeries points{QT_TRANSLATE_NOOP("tavrel::protocols", "spikes per pulse"), {}, {}, false};
    TTraceSet sweeps;
    sweeps.Title = QT_TRANSLATE_NOOP("tavrel::protocols", "Start of each train");
    sweeps.Unit = "mV";
    sweeps.LabelUnit = "Hz";
    sweeps.StartMs = -PreStimulusMs;
    std::optional<double> followed;
    bool stillFollowing = true;
    for (int i = 0; i < n; ++i) {
        const TTrain& t = trains[static_cast<size_t>(i)];
        const double rate = rates[static_cast<size_t>(i)];
        // A train that was not run ends 1:1 following for every higher rate, since the later rates
        // cannot be shown to follow without it.
        if (!t.Run) {
            r.Table.Rows.push_back({rate, static_cast<double>(pulses), std::nullopt, std::nullopt});
            stillFollowing = false;
            continue;
        }
        const double ratio = static_cast<double>(t.Spikes) / pulses;
        r.Table.Rows.push_back(
            {rate, static_cast<double>(pulses), static_cast<double>(t.Spikes), ratio});
        points.X.push_back(rate);
        points.Y.push_back(ratio);
        // The highest rate up to which every train fired on every pulse.
        stillFollowing = stillFollowing && t.Spikes == pulses;
        if (stillFollowing)
            followed = rate;
        sweeps.IntervalMs = t.IntervalMs;
        sweeps.LabelValues.push_back(rate);
        sweeps.Traces.push_back(t.Sweep);
    }
    // The value is none when the lowest rate already missed a pulse or was not run.
    r.Summary.push_back({"followed_Hz", followed,
                         QT_TRANSLATE_NOOP("tavrel::protocols", "followed 1:1 up to"), "Hz"});

    // The rate axis is logarithmic and the ratio axis linear.
    TPlot plot{QT_TRANSLATE_NOOP("tavrel::protocols", "Following of trains"),
               QT_TRANSLATE_NOOP("tavrel::protocols", "rate (Hz)"),
               QT_TRANSLATE_NOOP("tavrel::protocols", "spikes per pulse"),
               true,
               false,
               {points},
               {}};
    if (followed)
        plot.References.push_back(
            {QT_TRANSLATE_NOOP("tavrel::protocols", "followed 1:1"), *followed, true});
    r.Plots.push_back(std::move(plot));
    if (!sweeps.Traces.empty())
        r.Sweeps.push_back(std::move(sweeps));
    return r;
}

} // namespace

TProtocolEntry TrainFollowingProtocol() {
    TProtocolSpec proto;
    proto.Name = "train-following";
    proto.Title = QT_TRANSLATE_NOOP("tavrel::protocols", "Train following");
    proto.Description = QT_TRANSLATE_NOOP(
        "tavrel::protocols",
        "Trains of pulses of one amplitude and duration at rising rates: how many pulses fire "
        "an action potential, and the highest rate the nerve follows 1:1.");
    proto.Params = {{"rates",
                    QT_TRANSLATE_NOOP("tavrel::protocols", "Rates"),
                    "Hz",
                    {1, 5, 10, 20, 50, 100, 150, 200, 300, 400},
                    true,
                    0.1,
                    1000,
                    false},
                   {"amplitude",
                    QT_TRANSLATE_NOOP("tavrel::protocols", "Amplitude"),
                    "nA",
                    {model::DefaultStimulusCurrentNA},
                    false,
                    0,
                    model::MaxStimulusCurrentNA,
                    false},
                   {"duration",
                    QT_TRANSLATE_NOOP("tavrel::protocols", "Pulse duration"),
                    "ms",
                    {model::DefaultStimulusDurationMs},
                    false,
                    model::MinStimulusDurationMs,
                    model::MaxStimulusDurationMs,
                    false},
                   {"pulses",
                    QT_TRANSLATE_NOOP("tavrel::protocols", "Pulses per train"),
                    "",
                    {20},
                    false,
                    1,
                    1000,
                    false}};
    return {proto, Run};
}

} // namespace tavrel::protocols
