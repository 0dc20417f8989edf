// concentration-series DRUG: the threshold and the spike's peak with the drug's bath at each of
// a list of concentrations, settled; the lowest concentration at which nothing fires.
#include <algorithm>
#include <cmath>

#include "ProtocolKit.h"

namespace tavrel::protocols {

namespace {

// Sorting makes the first concentration that fails to fire the lowest one, which is what `block`
// reports. Removing duplicates gives each concentration a single search.
TResult Run(TContext& ctx) {
    std::vector<double> concentrations = ctx.List("concentrations");
    std::sort(concentrations.begin(), concentrations.end());
    concentrations.erase(std::unique(concentrations.begin(), concentrations.end()),
                         concentrations.end());
    const double duration = ctx.Value("duration");
    const int drug = ctx.DrugIndex;
    const int n = static_cast<int>(concentrations.size());
    // Each of the n + 1 searches (the control plus every concentration) is counted at the nominal
    // TrialsPerSearch. This only sets the progress bar's total; a search may take more or fewer
    // trials.
    ctx.Expect((n + 1) * TrialsPerSearch);

    // Job 0 is the control (the drug at 0), jobs 1..n the concentrations.
    std::vector<TThresholdSearch> searches(static_cast<size_t>(n + 1));
    // Every job settles its own copy of the preparation and writes only its own slot, so jobs may
    // finish in any order. Job 0 has the drug at 0 M.
    ctx.ParallelFor(n + 1, [&](int i) {
        const double molar = i == 0 ? 0.0 : concentrations[static_cast<size_t>(i - 1)];
        const model::TPreparation settled = SettledWithDrug(ctx.Original, drug, molar);
        searches[static_cast<size_t>(i)] = FindThreshold(
            ctx, settled, [&](double amplitude) { return SinglePulse(amplitude, duration); });
    });

    TResult r;
    r.Table.Columns = {"concentration_M", "threshold_nA", "threshold_ratio", "peak_mV"};
    // This stays empty when the control fires at no amplitude up to the stimulator's most, or when
    // the run was cancelled. Then no row gets a ratio, and the plot has no points.
    const std::optional<double> control = searches.front().ThresholdNA;
    TSeries points{QT_TRANSLATE_NOOP("tavrel::protocols", "threshold ratio"), {}, {}, false};
    TTraceSet sweeps;
    sweeps.Title = QT_TRANSLATE_NOOP("tavrel::protocols", "Responses at threshold");
    sweeps.Unit = "mV";
    sweeps.LabelUnit = "M";
    // A negative start puts the stimulus onset at time 0, since Sweep(PreStimulusMs) begins
    // PreStimulusMs before the first pulse.
    sweeps.StartMs = -PreStimulusMs;
    std::optional<double> block;
    // This is read after every job has returned. In a cancelled run a missing threshold may come
    // from the cancel, so no blocking concentration is named.
    const bool complete = !ctx.Cancelled();
    for (int i = 0; i <= n; ++i) {
        const TThresholdSearch& s = searches[static_cast<size_t>(i)];
        const double molar = i == 0 ? 0.0 : concentrations[static_cast<size_t>(i - 1)];
        if (s.AtThreshold) {
            sweeps.IntervalMs = s.AtThreshold->IntervalMs;
            sweeps.LabelValues.push_back(i == 0 ? 0.0 : molar);
            sweeps.Traces.push_back(s.AtThreshold->Sweep(PreStimulusMs));
        }
        // The control adds a response trace but no table row, and it is the denominator of every
        // ratio.
        if (i == 0)
            continue;
        std::optional<double> ratio, peak;
        if (s.ThresholdNA && control)
            ratio = *s.ThresholdNA / *control;
        if (s.AtThreshold && !s.AtThreshold->Rows.empty())
            peak = s.AtThreshold->Rows.front().PeakMV;
        r.Table.Rows.push_back({molar, s.ThresholdNA, ratio, peak});
        if (ratio) {
            points.X.push_back(molar);
            points.Y.push_back(*ratio);
        }
        // Only the first concentration, in ascending order, whose finished search found no
        // threshold is kept. Higher concentrations that also fail do not replace it.
        if (!s.ThresholdNA && !s.Cancelled && complete && !block)
            block = molar;
    }
    r.Summary.push_back({"control_threshold_nA", control,
                         QT_TRANSLATE_NOOP("tavrel::protocols", "threshold without drug"), "nA"});
    r.Summary.push_back(
        {"block_M", block, QT_TRANSLATE_NOOP("tavrel::protocols", "no spike from"), "M"});

    TPlot plot{QT_TRANSLATE_NOOP("tavrel::protocols", "Threshold against concentration"),
               QT_TRANSLATE_NOOP("tavrel::protocols", "concentration (M)"),
               QT_TRANSLATE_NOOP("tavrel::protocols", "threshold ratio"),
               true,
               true,
               {points},
               {}};
    plot.References.push_back({QT_TRANSLATE_NOOP("tavrel::protocols", "control"), 1.0, false});
    // The reference line sits at the blocking concentration, and its label's %1 is the
    // stimulator's most current.
    if (block)
        plot.References.push_back({QT_TRANSLATE_NOOP("tavrel::protocols", "no spike at %1 nA"),
                                   *block, true, model::MaxStimulusCurrentNA});
    r.Plots.push_back(std::move(plot));
    if (!sweeps.Traces.empty())
        r.Sweeps.push_back(std::move(sweeps));
    return r;
}

} // namespace

TProtocolEntry ConcentrationSeriesProtocol() {
    TProtocolSpec proto;
    proto.Name = "concentration-series";
    proto.Title = QT_TRANSLATE_NOOP("tavrel::protocols", "Concentration series");
    proto.Description = QT_TRANSLATE_NOOP(
        "tavrel::protocols",
        "The threshold and the spike's peak with the drug's bath settled at each concentration, "
        "against the threshold without the drug; the lowest concentration at which %1 nA no "
        "longer fires.");
    proto.DescriptionNumber = model::MaxStimulusCurrentNA;
    proto.TakesDrug = true;
    // Half-log steps from 1E-9 to 1E-5 M for tetrodotoxin, scaled to the drug's potency.
    std::vector<double> steps;
    // k from 0 to 8 gives nine values: 1E-9, about 3.16E-9, 1E-8 and so on up to 1E-5 M. Because
    // the parameter is scaled to the drug, DefaultParams multiplies these by PotencyScale and
    // clamps them to 1E-12 to 0.1 M.
    for (int k = 0; k <= 8; ++k)
        steps.push_back(std::pow(10.0, -9.0 + 0.5 * k));
    proto.Params = {{"concentrations", QT_TRANSLATE_NOOP("tavrel::protocols", "Concentrations"), "M",
                    steps, true, 1e-12, 0.1, true},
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
