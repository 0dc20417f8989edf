// clamp-concentration DRUG: the current of the channel the drug blocks, at one clamp step with
// the drug's bath settled at each of a list of concentrations, as a fraction of the current
// without it; a Hill fit gives the IC50, the slope and the IC50's 95 % confidence interval.
#include <algorithm>
#include <cmath>

#include "HillFit.h"
#include "ProtocolKit.h"
#include "VoltageClamp.h"

namespace tavrel::protocols {

namespace {

// Below this the control has no current to block (nA).
constexpr double NoCurrentNA = 1e-3;

const char* FitFailureText(analysis::THillFitFailure failure) {
    switch (failure) {
    case analysis::THillFitFailure::TooFewPoints:
        return QT_TRANSLATE_NOOP("tavrel::protocols",
                                 "The Hill fit needs at least 3 concentrations above 0.");
    case analysis::THillFitFailure::NoResponse:
        return QT_TRANSLATE_NOOP(
            "tavrel::protocols",
            "No response: the current falls by less than 10 % at every concentration.");
    case analysis::THillFitFailure::CompleteBlock:
        return QT_TRANSLATE_NOOP(
            "tavrel::protocols",
            "The block is complete at every concentration: try lower concentrations.");
    case analysis::THillFitFailure::NotDetermined:
    case analysis::THillFitFailure::None:
        break;
    }
    return QT_TRANSLATE_NOOP("tavrel::protocols",
                             "The Hill fit cannot determine the IC50 and slope from these "
                             "points: add concentrations around half block.");
}

TResult Run(TContext& ctx) {
    std::vector<double> concentrations = ctx.List("concentrations");
    std::sort(concentrations.begin(), concentrations.end());
    concentrations.erase(std::unique(concentrations.begin(), concentrations.end()),
                         concentrations.end());
    const double hold = ctx.Value("hold");
    const double step = ctx.Value("step");
    const double duration = ctx.Value("duration");
    const int drug = ctx.DrugIndex;
    // A class's unknown: the step chooses the current (below 0 mV the sodium current's peak, above
    // it the potassium current), as its potencies must not.
    const model::TDrug& d = ctx.Original.Drugs[drug];
    const bool sodium = d.Concealed ? step < 0 : BlocksSodium(d);
    const int n = static_cast<int>(concentrations.size());
    ctx.Expect(n + 1);

    // Job 0 is the control (the drug at 0), jobs 1..n the concentrations.
    std::vector<TClampSweep> sweeps(static_cast<size_t>(n + 1));
    std::vector<char> done(static_cast<size_t>(n + 1), 0);
    ctx.ParallelFor(n + 1, [&](int i) {
        if (ctx.Cancelled())
            return;
        const auto at = static_cast<size_t>(i);
        const double molar = i == 0 ? 0.0 : concentrations[at - 1];
        sweeps[at] = RunClampSweep(SettledWithDrug(ctx.Original, drug, molar), hold, step, duration);
        done[at] = 1;
        ctx.TrialDone(sweeps[at].Steps);
    });

    TResult r;
    r.Table.Columns = {"concentration_M", "current_nA", "fraction"};
    auto current = [&](const TClampSweep& s) { return sodium ? s.PeakNaNA : s.SteadyKNA; };
    // The control's current, when its sweep ran and has a current to block.
    const double control = done.front() ? current(sweeps.front()) : 0.0;
    const bool hasControl = std::fabs(control) >= NoCurrentNA;
    TSeries points{QT_TRANSLATE_NOOP("tavrel::protocols", "fraction of control"), {}, {}, false};
    TTraceSet traces;
    traces.Title = sodium ? QT_TRANSLATE_NOOP("tavrel::protocols", "Sodium current")
                          : QT_TRANSLATE_NOOP("tavrel::protocols", "Potassium current");
    traces.Unit = "nA";
    traces.LabelUnit = "M";
    traces.TimeLabel = QT_TRANSLATE_NOOP("tavrel::protocols", "time from the step (ms)");
    for (int i = 0; i <= n; i++) {
        const auto at = static_cast<size_t>(i);
        if (!done[at])
            continue;
        const double molar = i == 0 ? 0.0 : concentrations[at - 1];
        const double amps = current(sweeps[at]);
        std::optional<double> fraction;
        if (hasControl)
            fraction = amps / control;
        r.Table.Rows.push_back({molar, amps, fraction});
        if (fraction && i > 0) {
            points.X.push_back(molar);
            points.Y.push_back(*fraction);
        }
        traces.IntervalMs = sweeps[at].IntervalMs;
        traces.StartMs = sweeps[at].StartMs;
        traces.LabelValues.push_back(i == 0 ? 0.0 : molar);
        traces.Traces.push_back(sodium ? sweeps[at].Na : sweeps[at].K);
    }

    analysis::THillFit fit;
    if (!hasControl) {
        if (!ctx.Cancelled())
            r.Failure = sodium ? QT_TRANSLATE_NOOP("tavrel::protocols",
                                                   "There is no sodium current to block at this "
                                                   "step, even without the drug.")
                               : QT_TRANSLATE_NOOP("tavrel::protocols",
                                                   "There is no potassium current to block at "
                                                   "this step, even without the drug.");
    } else if (!ctx.Cancelled()) {
        fit = analysis::FitHill(points.X, points.Y);
        if (!fit.Ok())
            r.Failure = FitFailureText(fit.Failure);
    }
    auto value = [&](double v) { return fit.Ok() ? std::optional<double>(v) : std::nullopt; };
    r.Summary.push_back({"ic50_M", value(fit.IC50), "IC50", "M"});
    r.Summary.push_back(
        {"hill_n", value(fit.HillN), QT_TRANSLATE_NOOP("tavrel::protocols", "Hill coefficient"), ""});
    r.Summary.push_back({"ci_low_M", value(fit.CILow),
                         QT_TRANSLATE_NOOP("tavrel::protocols", "95 % confidence interval from"),
                         "M"});
    r.Summary.push_back({"ci_high_M", value(fit.CIHigh), QT_TRANSLATE_NOOP("tavrel::protocols", "to"),
                         "M"});

    TPlot plot{QT_TRANSLATE_NOOP("tavrel::protocols", "Concentration-response"),
               QT_TRANSLATE_NOOP("tavrel::protocols", "concentration (M)"),
               QT_TRANSLATE_NOOP("tavrel::protocols", "fraction of control current"),
               true, false, {points}, {}};
    if (fit.Ok() && !points.X.empty()) {
        // The fitted curve over the concentrations and half a decade beyond them.
        TSeries curve{QT_TRANSLATE_NOOP("tavrel::protocols", "Hill fit"), {}, {}, true};
        const double lo = std::log10(points.X.front()) - 0.5;
        const double hi = std::log10(points.X.back()) + 0.5;
        for (int k = 0; k <= 100; k++) {
            const double c = std::pow(10.0, lo + (hi - lo) * k / 100);
            curve.X.push_back(c);
            curve.Y.push_back(analysis::HillFraction(c, fit.IC50, fit.HillN));
        }
        plot.Series.push_back(std::move(curve));
        plot.References.push_back({"IC50", fit.IC50, true});
    }
    plot.References.push_back({QT_TRANSLATE_NOOP("tavrel::protocols", "half block"), 0.5, false});
    r.Plots.push_back(std::move(plot));
    if (!traces.Traces.empty())
        r.Sweeps.push_back(std::move(traces));
    return r;
}

} // namespace

TProtocolEntry ClampConcentrationProtocol() {
    TProtocolSpec proto;
    proto.Name = "clamp-concentration";
    proto.Title = QT_TRANSLATE_NOOP("tavrel::protocols", "Voltage clamp: concentration-response");
    proto.Description = QT_TRANSLATE_NOOP(
        "tavrel::protocols",
        "One clamp step with the drug's bath settled at each concentration: the peak sodium "
        "current for a sodium blocker, the steady potassium current for a potassium blocker, "
        "each as a fraction of the current without the drug (the channel's own current, as leak "
        "subtraction gives it). A Hill fit gives the IC50 with its 95 % confidence interval.");
    proto.TakesDrug = true;
    // Half-log steps from 1E-9 to 1E-5 M for tetrodotoxin, scaled to the drug's potency.
    std::vector<double> steps;
    for (int k = 0; k <= 8; ++k)
        steps.push_back(std::pow(10.0, -9.0 + 0.5 * k));
    TParamSpec stepParam{"step", QT_TRANSLATE_NOOP("tavrel::protocols", "Step potential"), "mV",
                         {-10.0}, false, -150.0, 150.0, false};
    // The sodium current is largest near -10 mV; the potassium current is large and the sodium
    // current small at +40 mV.
    stepParam.DrugDefault = [](const model::TPreparation& prep, int drug) {
        const bool sodium = drug < 0 || drug >= prep.NumDrugs || prep.Drugs[drug].Concealed ||
                            BlocksSodium(prep.Drugs[drug]);
        return std::vector<double>{sodium ? -10.0 : 40.0};
    };
    proto.Params = {{"concentrations", QT_TRANSLATE_NOOP("tavrel::protocols", "Concentrations"),
                    "M", steps, true, 1e-12, 0.1, true},
                   stepParam,
                   {"hold", QT_TRANSLATE_NOOP("tavrel::protocols", "Holding potential"), "mV",
                    {-80.0}, false, -150.0, 50.0, false},
                   {"duration", QT_TRANSLATE_NOOP("tavrel::protocols", "Step duration"), "ms",
                    {20.0}, false, 1.0, 100.0, false}};
    return {proto, Run};
}

} // namespace tavrel::protocols
