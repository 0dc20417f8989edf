// threshold: the lowest amplitude of one pulse of the set duration that fires.
#include "ProtocolKit.h"

namespace tavrel::protocols {

namespace {

// Runs a single threshold search and reports every amplitude it tried, in order, as a table and a
// plot. The threshold becomes the summary and the trace at threshold becomes the sweep.
TResult Run(TContext& ctx) {
    const double duration = ctx.Value("duration");
    const model::TPreparation settled = SettledCopy(ctx.Original);
    ctx.Expect(TrialsPerSearch);
    const TThresholdSearch search = FindThreshold(
        ctx, settled, [&](double amplitude) { return SinglePulse(amplitude, duration); });

    TResult r;
    r.Table.Columns = {"amplitude_nA", "fired"};
    TPlot plot{QT_TRANSLATE_NOOP("tavrel::protocols", "Bisection"),
               QT_TRANSLATE_NOOP("tavrel::protocols", "trial"),
               QT_TRANSLATE_NOOP("tavrel::protocols", "amplitude (nA)"),
               false,
               false,
               {},
               {}};
    TSeries fired{QT_TRANSLATE_NOOP("tavrel::protocols", "fired"), {}, {}, false};
    TSeries silent{QT_TRANSLATE_NOOP("tavrel::protocols", "did not fire"), {}, {}, false};
    // Trial numbers start at 1 on the x axis. Each tried amplitude goes to the fired or the silent
    // series by its outcome, and the table records fired as 1 or 0.
    for (size_t i = 0; i < search.Tried.size(); ++i) {
        const auto [amplitude, f] = search.Tried[i];
        r.Table.Rows.push_back({amplitude, f ? 1.0 : 0.0});
        TSeries& s = f ? fired : silent;
        s.X.push_back(static_cast<double>(i + 1));
        s.Y.push_back(amplitude);
    }
    plot.Series = {fired, silent};
    // Without a threshold the reference line is left out and the summary value is none.
    if (search.ThresholdNA)
        plot.References.push_back(
            {QT_TRANSLATE_NOOP("tavrel::protocols", "threshold"), *search.ThresholdNA, false});
    r.Plots.push_back(std::move(plot));
    r.Summary.push_back({"threshold_nA", search.ThresholdNA,
                         QT_TRANSLATE_NOOP("tavrel::protocols", "threshold"), "nA"});
    // The sweep's label reads ThresholdNA, so this assumes a trace at threshold comes only
    // together with a threshold.
    if (search.AtThreshold) {
        TTraceSet sweeps;
        sweeps.Title = QT_TRANSLATE_NOOP("tavrel::protocols", "Response at threshold");
        sweeps.Unit = "mV";
        sweeps.LabelUnit = "nA";
        sweeps.IntervalMs = search.AtThreshold->IntervalMs;
        sweeps.StartMs = -PreStimulusMs;
        sweeps.LabelValues.push_back(*search.ThresholdNA);
        sweeps.Traces.push_back(search.AtThreshold->Sweep(PreStimulusMs));
        r.Sweeps.push_back(std::move(sweeps));
    }
    return r;
}

} // namespace

TProtocolEntry ThresholdProtocol() {
    TProtocolSpec proto;
    proto.Name = "threshold";
    proto.Title = QT_TRANSLATE_NOOP("tavrel::protocols", "Threshold");
    proto.Description = QT_TRANSLATE_NOOP(
        "tavrel::protocols",
        "The lowest amplitude of one pulse that fires an action potential: amplitudes from 1 nA "
        "up in steps of 5 % to the first that fires, then bisection to 0.5 %.");
    // The only parameter is the pulse duration, limited to the stimulator's range.
    proto.Params = {{"duration",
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
