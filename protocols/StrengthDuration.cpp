// strength-duration: the threshold at each of a list of pulse durations; rheobase, chronaxie,
// and the Weiss and Lapicque curves fitted to the points.
#include <algorithm>
#include <cmath>

#include "Fits.h"
#include "ProtocolKit.h"

namespace tavrel::protocols {

namespace {

// The duration at which the thresholds cross `level`, interpolated on log-log axes between
// the neighbouring points (durations ascending); none if they never do.
std::optional<double> DurationAtLevel(const std::vector<double>& d,
                                      const std::vector<std::optional<double>>& thr, double level) {
    // Scans neighbouring pairs from the long-duration end, skips any pair with a missing
    // threshold, and returns the first crossing found. The interpolation is linear in log duration
    // against log threshold.
    for (size_t i = d.size(); i-- > 1;) {
        if (!thr[i] || !thr[i - 1])
            continue;
        const double a = *thr[i - 1], b = *thr[i];
        // Thresholds fall with duration: the crossing lies where a >= level >= b.
        if (a >= level && b <= level) {
            // Equal thresholds would make log(a / b) zero and leave the division undefined, so the
            // longer duration is returned instead.
            if (a == b)
                return d[i];
            // f is how far the level lies from a toward b on the log scale. With a = 10 and b = 5
            // at 0.1 and 0.2 ms and a level of 8, f = ln 1.25 / ln 2 ≈ 0.32, giving a duration of
            // 0.1 × 2^0.32 ≈ 0.125 ms.
            const double f = std::log(a / level) / std::log(a / b);
            return std::exp(std::log(d[i - 1]) + f * (std::log(d[i]) - std::log(d[i - 1])));
        }
    }
    return std::nullopt;
}

// Points along a fitted curve, evenly on the log axis, over the durations' span.
TSeries Curve(const std::string& name, double from, double to,
              const std::function<double(double)>& f) {
    // Line is true, so the page draws this series as a curve rather than as points.
    TSeries s{name, {}, {}, true};
    const int n = 80;
    // Draws 81 points, each duration a constant factor above the last: from 0.02 to 100 ms each
    // step multiplies by 5000^(1/80), about 1.11. Both ends must be above zero for the logarithms.
    for (int i = 0; i <= n; ++i) {
        const double d = std::exp(std::log(from) + (std::log(to) - std::log(from)) * i / n);
        s.X.push_back(d);
        s.Y.push_back(f(d));
    }
    return s;
}

// Runs one threshold search per distinct delivered duration in parallel. It then reads the results
// in duration order into the table, sweeps, points and fit inputs, and derives rheobase, chronaxie
// and the two fits.
TResult Run(TContext& ctx) {
    // The durations the stimulator delivers (whole integration steps): those are tabled, fitted
    // and interpolated, not the ones asked for.
    std::vector<double> durations = ctx.List("durations");
    for (double& d : durations)
        d = ctx.Original.DeliveredDurationMs(d);
    std::sort(durations.begin(), durations.end());
    // Sorting happens after conversion, so two requested durations that deliver the same steps
    // collapse into one row. DurationAtLevel and the rheobase both rely on this ascending order.
    durations.erase(std::unique(durations.begin(), durations.end()), durations.end());
    const model::TPreparation settled = SettledCopy(ctx.Original);
    const int n = static_cast<int>(durations.size());
    std::vector<TThresholdSearch> searches(static_cast<size_t>(n));
    ctx.Expect(n * TrialsPerSearch);
    ctx.ParallelFor(n, [&](int i) {
        const double d = durations[static_cast<size_t>(i)];
        searches[static_cast<size_t>(i)] = FindThreshold(
            ctx, settled, [d](double amplitude) { return SinglePulse(amplitude, d); });
    });

    TResult r;
    r.Table.Columns = {"duration_ms", "threshold_nA", "latency_ms"};
    std::vector<std::optional<double>> thresholds;
    std::vector<double> fitD, fitI;
    TSeries points{QT_TRANSLATE_NOOP("tavrel::protocols", "thresholds"), {}, {}, false};
    TTraceSet sweeps;
    sweeps.Title = QT_TRANSLATE_NOOP("tavrel::protocols", "Responses at threshold");
    sweeps.Unit = "mV";
    sweeps.LabelUnit = "ms";
    sweeps.StartMs = -PreStimulusMs;
    for (int i = 0; i < n; ++i) {
        const TThresholdSearch& s = searches[static_cast<size_t>(i)];
        const double d = durations[static_cast<size_t>(i)];
        std::optional<double> latency;
        // The latency is the time to peak of the first row of the trial at threshold. It is none
        // when that trial is missing or has no rows.
        if (s.AtThreshold && !s.AtThreshold->Rows.empty())
            latency = s.AtThreshold->Rows.front().TimeToPeakMs;
        r.Table.Rows.push_back({d, s.ThresholdNA, latency});
        thresholds.push_back(s.ThresholdNA);
        // Only durations with a threshold enter the plot and the fits, so fitD stays ascending and
        // may be shorter than durations.
        if (s.ThresholdNA) {
            points.X.push_back(d);
            points.Y.push_back(*s.ThresholdNA);
            fitD.push_back(d);
            fitI.push_back(*s.ThresholdNA);
        }
        if (s.AtThreshold) {
            sweeps.IntervalMs = s.AtThreshold->IntervalMs;
            sweeps.LabelValues.push_back(d);
            sweeps.Traces.push_back(s.AtThreshold->Sweep(PreStimulusMs));
        }
    }

    // Rheobase: the threshold at the longest duration; chronaxie: the duration at twice it.
    const std::optional<double> rheobase = thresholds.empty() ? std::nullopt : thresholds.back();
    // The rheobase is none when the longest duration found no threshold, even if shorter ones did,
    // and then there is no chronaxie either. With a threshold of 4 nA at the longest pulse, the
    // chronaxie is where the points cross 8 nA.
    std::optional<double> chronaxie;
    if (rheobase)
        chronaxie = DurationAtLevel(durations, thresholds, 2 * *rheobase);
    r.Summary.push_back(
        {"rheobase_nA", rheobase, QT_TRANSLATE_NOOP("tavrel::protocols", "rheobase"), "nA"});
    r.Summary.push_back(
        {"chronaxie_ms", chronaxie, QT_TRANSLATE_NOOP("tavrel::protocols", "chronaxie"), "ms"});

    TPlot plot{QT_TRANSLATE_NOOP("tavrel::protocols", "Strength-duration curve"),
               QT_TRANSLATE_NOOP("tavrel::protocols", "pulse duration (ms)"),
               QT_TRANSLATE_NOOP("tavrel::protocols", "threshold (nA)"),
               true,
               true,
               {points},
               {}};
    // Either fit may give none; its two summary entries then carry no value and its curve is not
    // drawn. The entries are marked Detail, so the page shows them on a second line.
    const std::optional<analysis::TStrengthDurationFit> weiss = analysis::FitWeiss(fitD, fitI);
    const std::optional<analysis::TStrengthDurationFit> lapicque =
        analysis::FitLapicque(fitD, fitI);
    r.Summary.push_back({"weiss_rheobase_nA",
                         weiss ? std::optional(weiss->RheobaseNA) : std::nullopt,
                         QT_TRANSLATE_NOOP("tavrel::protocols", "Weiss rheobase"), "nA", true});
    r.Summary.push_back({"weiss_chronaxie_ms",
                         weiss ? std::optional(weiss->ChronaxieMs) : std::nullopt,
                         QT_TRANSLATE_NOOP("tavrel::protocols", "Weiss chronaxie"), "ms", true});
    r.Summary.push_back({"lapicque_rheobase_nA",
                         lapicque ? std::optional(lapicque->RheobaseNA) : std::nullopt,
                         QT_TRANSLATE_NOOP("tavrel::protocols", "Lapicque rheobase"), "nA", true});
    r.Summary.push_back({"lapicque_chronaxie_ms",
                         lapicque ? std::optional(lapicque->ChronaxieMs) : std::nullopt,
                         QT_TRANSLATE_NOOP("tavrel::protocols", "Lapicque chronaxie"), "ms", true});
    if (!fitD.empty()) {
        // The curves span only the durations that gave a threshold, and each lambda holds its own
        // copy of the fit.
        const double from = fitD.front(), to = fitD.back();
        if (weiss) {
            plot.Series.push_back(Curve(QT_TRANSLATE_NOOP("tavrel::protocols", "Weiss fit"), from,
                                        to, [w = *weiss](double d) { return w.Threshold(d); }));
        }
        if (lapicque) {
            plot.Series.push_back(Curve(QT_TRANSLATE_NOOP("tavrel::protocols", "Lapicque fit"),
                                        from, to,
                                        [l = *lapicque](double d) { return l.Threshold(d); }));
        }
    }
    // Both axes are logarithmic; rheobase is drawn as a horizontal line and chronaxie as a
    // vertical one.
    if (rheobase)
        plot.References.push_back(
            {QT_TRANSLATE_NOOP("tavrel::protocols", "rheobase"), *rheobase, false});
    if (chronaxie)
        plot.References.push_back(
            {QT_TRANSLATE_NOOP("tavrel::protocols", "chronaxie"), *chronaxie, true});
    r.Plots.push_back(std::move(plot));
    if (!sweeps.Traces.empty())
        r.Sweeps.push_back(std::move(sweeps));
    return r;
}

} // namespace

TProtocolEntry StrengthDurationProtocol() {
    TProtocolSpec proto;
    proto.Name = "strength-duration";
    proto.Title = QT_TRANSLATE_NOOP("tavrel::protocols", "Strength-duration");
    proto.Description = QT_TRANSLATE_NOOP(
        "tavrel::protocols",
        "The threshold at each pulse duration (as delivered, in whole steps of 0.02 ms). "
        "Rheobase is the threshold of the longest pulse, chronaxie the duration at twice "
        "rheobase; the Weiss and Lapicque curves are fitted to the points.");
    proto.Params = {{"durations",
                    QT_TRANSLATE_NOOP("tavrel::protocols", "Pulse durations"),
                    "ms",
                    {0.02, 0.04, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100},
                    true,
                    model::MinStimulusDurationMs,
                    model::MaxStimulusDurationMs,
                    false}};
    return {proto, Run};
}

} // namespace tavrel::protocols
