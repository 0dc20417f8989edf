// refractory: a conditioning pulse at twice threshold, then the threshold of a test pulse at
// each of a list of intervals (start to start); the absolute and relative refractory periods.
#include <algorithm>
#include <cmath>

#include "ProtocolKit.h"

namespace tavrel::protocols {

namespace {

// A test threshold within this fraction of the single pulse's counts as recovered.
constexpr double Recovered = 0.05;

// Measures the single-pulse threshold first, because the conditioning amplitude and every ratio
// depend on it. Then it runs one threshold search per interval in parallel, and builds the table,
// plot, sweeps and both periods from the results in interval order.
TResult Run(TContext& ctx) {
    std::vector<double> intervals = ctx.List("intervals");
    // Sorting and dropping repeated intervals gives each row a distinct interval in ascending
    // order, which the scans for the absolute and relative periods below depend on.
    std::sort(intervals.begin(), intervals.end());
    intervals.erase(std::unique(intervals.begin(), intervals.end()), intervals.end());
    const double duration = ctx.Value("duration");
    const model::TPreparation settled = SettledCopy(ctx.Original);
    const int n = static_cast<int>(intervals.size());
    // The expected trial count is one search for the single pulse plus one per interval.
    ctx.Expect((n + 1) * TrialsPerSearch);

    TResult r;
    r.Table.Columns = {"interval_ms", "threshold_nA", "threshold_ratio"};
    const TThresholdSearch single = FindThreshold(
        ctx, settled, [&](double amplitude) { return SinglePulse(amplitude, duration); });
    // Without a single-pulse threshold there is no conditioning amplitude. A search stopped by
    // cancelling returns the empty result without a failure text.
    if (!single.ThresholdNA) {
        if (!single.Cancelled)
            r.Failure = QT_TRANSLATE_NOOP("tavrel::protocols",
                                          "a single pulse does not fire with the stimulator's "
                                          "maximum, so there is nothing to condition");
        return r;
    }
    // The conditioning amplitude is twice the single threshold, capped at the stimulator's
    // maximum: a threshold of 4.38 nA conditions at 8.76 nA.
    const double conditioning = std::min(2 * *single.ThresholdNA, model::MaxStimulusCurrentNA);

    std::vector<TThresholdSearch> searches(static_cast<size_t>(n));
    ctx.ParallelFor(n, [&](int i) {
        const double interval = intervals[static_cast<size_t>(i)];
        searches[static_cast<size_t>(i)] = FindThreshold(
            ctx, settled,
            [&, interval](double amplitude) {
                // The conditioning pulse starts at 0 and the test pulse at the interval, both of
                // the same duration. The trial runs past the test pulse's start for the response
                // window plus AhpWindowMs.
                return TTrialSpec{{{0.0, conditioning, duration}, {interval, amplitude, duration}},
                                  interval + analysis::ResponseWindowMs(duration) +
                                      analysis::AhpWindowMs};
            },
            1);
    });

    TSeries points{QT_TRANSLATE_NOOP("tavrel::protocols", "test threshold ratio"), {}, {}, false};
    TTraceSet sweeps;
    sweeps.Title = QT_TRANSLATE_NOOP("tavrel::protocols", "Conditioning and test at threshold");
    sweeps.Unit = "mV";
    sweeps.LabelUnit = "ms";
    sweeps.StartMs = -PreStimulusMs;
    std::vector<std::optional<double>> ratios;
    for (int i = 0; i < n; ++i) {
        const TThresholdSearch& s = searches[static_cast<size_t>(i)];
        const double interval = intervals[static_cast<size_t>(i)];
        std::optional<double> ratio;
        if (s.ThresholdNA)
            ratio = *s.ThresholdNA / *single.ThresholdNA;
        ratios.push_back(ratio);
        r.Table.Rows.push_back({interval, s.ThresholdNA, ratio});
        if (ratio) {
            points.X.push_back(interval);
            points.Y.push_back(*ratio);
        }
        if (s.AtThreshold) {
            sweeps.IntervalMs = s.AtThreshold->IntervalMs;
            sweeps.LabelValues.push_back(interval);
            sweeps.Traces.push_back(s.AtThreshold->Sweep(PreStimulusMs));
        }
    }

    // Absolute: the longest interval at which no test pulse fires. Relative: the shortest
    // interval from which on every test threshold lies within 5 % of the single pulse's.
    std::optional<double> absolute, relative;
    // A cancelled run leaves searches unfinished, so a missing ratio would not prove that a test
    // pulse failed; both periods are withheld then.
    const bool complete = !ctx.Cancelled();
    // Intervals ascend, so the last one without a ratio wins: the longest interval at which no
    // test amplitude fired, even if a shorter interval did fire.
    for (int i = 0; i < n; ++i)
        if (!ratios[static_cast<size_t>(i)] && complete)
            absolute = intervals[static_cast<size_t>(i)];
    // Walks down from the longest interval while each ratio lies within Recovered of 1, and stops
    // at the first ratio that does not or is missing. Ratios 1.2, 1.04 and 1.01 at 10, 12 and 15
    // ms give a relative period of 12 ms; if the longest interval has not recovered, there is
    // none.
    for (int i = n; i-- > 0;) {
        const auto& q = ratios[static_cast<size_t>(i)];
        if (!q || std::fabs(*q - 1) > Recovered)
            break;
        relative = intervals[static_cast<size_t>(i)];
    }
    if (!complete)
        relative.reset();
    r.Summary.push_back({"single_threshold_nA", single.ThresholdNA,
                         QT_TRANSLATE_NOOP("tavrel::protocols", "single-pulse threshold"), "nA"});
    r.Summary.push_back({"absolute_ms", absolute,
                         QT_TRANSLATE_NOOP("tavrel::protocols", "absolute refractory period"),
                         "ms"});
    r.Summary.push_back({"relative_ms", relative,
                         QT_TRANSLATE_NOOP("tavrel::protocols", "relative refractory period"),
                         "ms"});

    // Both axes are logarithmic. A horizontal line at ratio 1 marks the single pulse, and vertical
    // lines mark whichever periods were found.
    TPlot plot{QT_TRANSLATE_NOOP("tavrel::protocols", "Recovery of excitability"),
               QT_TRANSLATE_NOOP("tavrel::protocols", "interval (ms)"),
               QT_TRANSLATE_NOOP("tavrel::protocols", "threshold ratio"),
               true,
               true,
               {points},
               {}};
    plot.References.push_back({QT_TRANSLATE_NOOP("tavrel::protocols", "single pulse"), 1.0, false});
    if (absolute)
        plot.References.push_back(
            {QT_TRANSLATE_NOOP("tavrel::protocols", "absolute"), *absolute, true});
    if (relative)
        plot.References.push_back(
            {QT_TRANSLATE_NOOP("tavrel::protocols", "relative"), *relative, true});
    r.Plots.push_back(std::move(plot));
    if (!sweeps.Traces.empty())
        r.Sweeps.push_back(std::move(sweeps));
    return r;
}

} // namespace

TProtocolEntry RefractoryProtocol() {
    TProtocolSpec proto;
    proto.Name = "refractory";
    proto.Title = QT_TRANSLATE_NOOP("tavrel::protocols", "Refractory period");
    proto.Description = QT_TRANSLATE_NOOP(
        "tavrel::protocols",
        "A conditioning pulse at twice threshold, then the threshold of a test pulse at each "
        "interval (start to start). Absolute: the longest interval at which no test pulse up to "
        "%1 nA fires; relative: the shortest from which the test threshold stays within 5 % of "
        "a single pulse's.");
    // Fills %1 in the description with the stimulator's maximum current.
    proto.DescriptionNumber = model::MaxStimulusCurrentNA;
    proto.Params = {{"intervals",
                    QT_TRANSLATE_NOOP("tavrel::protocols", "Intervals"),
                    "ms",
                    {1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17.5, 20, 25, 30},
                    true,
                    0.1,
                    1000,
                    false},
                   {"duration",
                    QT_TRANSLATE_NOOP("tavrel::protocols", "Pulse duration"),
                    "ms",
                    {model::DefaultStimulusDurationMs},
                    false,
                    model::MinStimulusDurationMs,
                    model::MaxStimulusDurationMs,
                    false}};
    return {proto, Run};
}

} // namespace tavrel::protocols
