// clamp-concentration DRUG: with the drug's bath settled at each of a list of concentrations, the
// peak sodium current of one clamp step and the steady potassium current of another, each as a
// fraction of the current without the drug; for each current that falls a Hill fit gives the
// IC50, the slope and the IC50's 95 % confidence interval. Which current falls tells a blocker's
// kind, as a rig tells it: nothing is chosen by the drug.
#include <algorithm>
#include <cmath>

#include "HillFit.h"
#include "ProtocolKit.h"
#include "VoltageClamp.h"

namespace tavrel::protocols {

namespace {

// Below this the control has no current to block (nA).
constexpr double NoCurrentNA = 1e-3;

// What the protocol reads of each current, and how it speaks of it.
struct TCurrent {
    const char* Key;  // in the summary's keys: "na" gives "ic50_na_M"
    const char* Step; // the parameter with its step potential
    double TClampSweep::*Figure;
    std::vector<double> TClampSweep::*Trace;
    const char* Column;         // the table's columns: the current, its fraction of control
    const char* FractionColumn;
    const char* Ic50Label;
    const char* HillLabel;
    const char* PointsName;
    const char* FitName;
    const char* TracesTitle;
    const char* NoCurrent;
    const char* CompleteBlock;
    const char* NotDetermined;
};

const TCurrent Currents[] = {
    {"na", "step", &TClampSweep::PeakNaNA, &TClampSweep::Na, "na_current_nA", "na_fraction",
     QT_TRANSLATE_NOOP("tavrel::protocols", "sodium IC50"),
     QT_TRANSLATE_NOOP("tavrel::protocols", "sodium Hill coefficient"),
     QT_TRANSLATE_NOOP("tavrel::protocols", "peak sodium current"),
     QT_TRANSLATE_NOOP("tavrel::protocols", "Hill fit, sodium current"),
     QT_TRANSLATE_NOOP("tavrel::protocols", "Sodium current"),
     QT_TRANSLATE_NOOP("tavrel::protocols",
                       "There is no sodium current to block at this step, even without the drug."),
     QT_TRANSLATE_NOOP("tavrel::protocols", "The sodium current is blocked completely at every "
                                            "concentration: try lower concentrations."),
     QT_TRANSLATE_NOOP("tavrel::protocols",
                       "The Hill fit cannot determine the sodium current's IC50 and slope from "
                       "these points: add concentrations around half block.")},
    {"k", "k-step", &TClampSweep::SteadyKNA, &TClampSweep::K, "k_current_nA", "k_fraction",
     QT_TRANSLATE_NOOP("tavrel::protocols", "potassium IC50"),
     QT_TRANSLATE_NOOP("tavrel::protocols", "potassium Hill coefficient"),
     QT_TRANSLATE_NOOP("tavrel::protocols", "steady potassium current"),
     QT_TRANSLATE_NOOP("tavrel::protocols", "Hill fit, potassium current"),
     QT_TRANSLATE_NOOP("tavrel::protocols", "Potassium current"),
     QT_TRANSLATE_NOOP("tavrel::protocols",
                       "There is no potassium current to block at this step, even without the "
                       "drug."),
     QT_TRANSLATE_NOOP("tavrel::protocols", "The potassium current is blocked completely at "
                                            "every concentration: try lower concentrations."),
     QT_TRANSLATE_NOOP("tavrel::protocols",
                       "The Hill fit cannot determine the potassium current's IC50 and slope from "
                       "these points: add concentrations around half block.")},
};
constexpr int NumCurrents = 2;

// Half-log steps from 1E-9 to 1E-5 M: tetrodotoxin's range, scaled to a known drug's potency.
std::vector<double> KnownDrugConcentrations() {
    std::vector<double> molar;
    for (int k = 0; k <= 8; ++k)
        molar.push_back(std::pow(10.0, -9.0 + 0.5 * k));
    return molar;
}

TResult Run(TContext& ctx) {
    std::vector<double> concentrations = ctx.List("concentrations");
    std::sort(concentrations.begin(), concentrations.end());
    concentrations.erase(std::unique(concentrations.begin(), concentrations.end()),
                         concentrations.end());
    const double hold = ctx.Value("hold");
    const double duration = ctx.Value("duration");
    const int drug = ctx.DrugIndex;
    const int n = static_cast<int>(concentrations.size());
    const int perCurrent = n + 1;
    ctx.Expect(NumCurrents * perCurrent);
    auto molarAt = [&](int i) { return i == 0 ? 0.0 : concentrations[static_cast<size_t>(i - 1)]; };

    // Sweep c * (n + 1) + i is current c's at concentration i, where 0 is the control (the drug
    // at 0) and 1..n are the concentrations. Each bath is settled once, for both currents.
    std::vector<TClampSweep> sweeps(static_cast<size_t>(NumCurrents * perCurrent));
    std::vector<char> done(sweeps.size(), 0);
    ctx.ParallelFor(perCurrent, [&](int i) {
        if (ctx.Cancelled())
            return;
        const model::TPreparation settled = SettledWithDrug(ctx.Original, drug, molarAt(i));
        for (int c = 0; c < NumCurrents && !ctx.Cancelled(); c++) {
            const auto at = static_cast<size_t>(c * perCurrent + i);
            sweeps[at] = RunClampSweep(settled, hold, ctx.Value(Currents[c].Step), duration);
            done[at] = 1;
            ctx.TrialDone(sweeps[at].Steps);
        }
    });

    TResult r;
    r.Table.Columns = {"concentration_M"};
    for (const TCurrent& current : Currents) {
        r.Table.Columns.push_back(current.Column);
        r.Table.Columns.push_back(current.FractionColumn);
    }
    r.Table.Rows.assign(static_cast<size_t>(perCurrent), {});
    for (int i = 0; i <= n; i++)
        r.Table.Rows[static_cast<size_t>(i)].push_back(molarAt(i));
    TPlot plot{QT_TRANSLATE_NOOP("tavrel::protocols", "Concentration-response"),
               QT_TRANSLATE_NOOP("tavrel::protocols", "concentration (M)"),
               QT_TRANSLATE_NOOP("tavrel::protocols", "fraction of control current"),
               true, false, {}, {}};
    std::vector<TSummaryItem> details;
    for (int c = 0; c < NumCurrents; c++) {
        const TCurrent& current = Currents[c];
        auto sweep = [&](int i) -> const TClampSweep* {
            const auto at = static_cast<size_t>(c * perCurrent + i);
            return done[at] ? &sweeps[at] : nullptr;
        };
        // The control's current, when its sweep ran and has a current to block.
        const double control = sweep(0) ? sweep(0)->*current.Figure : 0.0;
        const bool hasControl = std::fabs(control) >= NoCurrentNA;
        TSeries points{current.PointsName, {}, {}, false};
        TTraceSet traces;
        traces.Title = current.TracesTitle;
        traces.Unit = "nA";
        traces.LabelUnit = "M";
        traces.TimeLabel = QT_TRANSLATE_NOOP("tavrel::protocols", "time from the step (ms)");
        for (int i = 0; i <= n; i++) {
            std::vector<std::optional<double>>& row = r.Table.Rows[static_cast<size_t>(i)];
            const TClampSweep* s = sweep(i);
            if (!s) {
                row.insert(row.end(), {std::nullopt, std::nullopt});
                continue;
            }
            const double amps = s->*current.Figure;
            std::optional<double> fraction;
            if (hasControl)
                fraction = amps / control;
            row.insert(row.end(), {amps, fraction});
            if (fraction && i > 0) {
                points.X.push_back(molarAt(i));
                points.Y.push_back(*fraction);
            }
            traces.IntervalMs = s->IntervalMs;
            traces.StartMs = s->StartMs;
            traces.LabelValues.push_back(molarAt(i));
            traces.Traces.push_back(s->*current.Trace);
        }

        // A current that does not fall has no IC50: "none", the answer for a drug that leaves it
        // alone. Any other fit that fails is the run's failure.
        analysis::THillFit fit;
        if (!hasControl) {
            if (!ctx.Cancelled() && !r.Failure)
                r.Failure = current.NoCurrent;
        } else if (!ctx.Cancelled()) {
            fit = analysis::FitHill(points.X, points.Y);
            const char* failure = nullptr;
            switch (fit.Failure) {
            case analysis::THillFitFailure::None:
            case analysis::THillFitFailure::NoResponse:
                break;
            case analysis::THillFitFailure::TooFewPoints:
                failure = QT_TRANSLATE_NOOP(
                    "tavrel::protocols", "The Hill fit needs at least 3 concentrations above 0.");
                break;
            case analysis::THillFitFailure::CompleteBlock:
                failure = current.CompleteBlock;
                break;
            case analysis::THillFitFailure::NotDetermined:
                failure = current.NotDetermined;
                break;
            }
            if (failure && !r.Failure)
                r.Failure = failure;
        }
        auto value = [&](double v) { return fit.Ok() ? std::optional<double>(v) : std::nullopt; };
        const std::string key = current.Key;
        r.Summary.push_back({"ic50_" + key + "_M", value(fit.IC50), current.Ic50Label, "M"});
        TSummaryItem hill{"hill_n_" + key, value(fit.HillN), current.HillLabel, "", true};
        TSummaryItem low{"ci_low_" + key + "_M", value(fit.CILow),
                         QT_TRANSLATE_NOOP("tavrel::protocols", "95 % confidence interval from"),
                         "M", true};
        TSummaryItem high{"ci_high_" + key + "_M", value(fit.CIHigh),
                          QT_TRANSLATE_NOOP("tavrel::protocols", "to"), "M", true};
        if (!fit.Ok()) {
            // "sodium IC50 none" says it on the page.
            hill.PageText = low.PageText = high.PageText = "";
        } else if (fit.Exact()) {
            // Without noise a blocker that acts on the conductance alone gives points on the
            // curve: an interval from the IC50 to itself says nothing.
            low.PageText = QT_TRANSLATE_NOOP("tavrel::protocols",
                                             "exact fit: no scatter for a confidence interval");
            high.PageText = "";
        }
        details.insert(details.end(), {hill, low, high});

        if (!points.X.empty())
            plot.Series.push_back(points);
        if (fit.Ok() && !points.X.empty()) {
            // The fitted curve over the concentrations and half a decade beyond them.
            TSeries curve{current.FitName, {}, {}, true};
            const double lo = std::log10(points.X.front()) - 0.5;
            const double hi = std::log10(points.X.back()) + 0.5;
            for (int k = 0; k <= 100; k++) {
                const double conc = std::pow(10.0, lo + (hi - lo) * k / 100);
                curve.X.push_back(conc);
                curve.Y.push_back(analysis::HillFraction(conc, fit.IC50, fit.HillN));
            }
            plot.Series.push_back(std::move(curve));
            plot.References.push_back({current.Ic50Label, fit.IC50, true});
        }
        if (!traces.Traces.empty())
            r.Sweeps.push_back(std::move(traces));
    }
    r.Summary.insert(r.Summary.end(), details.begin(), details.end());
    plot.References.push_back({QT_TRANSLATE_NOOP("tavrel::protocols", "half block"), 0.5, false});
    r.Plots.push_back(std::move(plot));
    return r;
}

} // namespace

TProtocolEntry ClampConcentrationProtocol() {
    TProtocolSpec proto;
    proto.Name = "clamp-concentration";
    proto.Title = QT_TRANSLATE_NOOP("tavrel::protocols", "Voltage clamp: concentration-response");
    proto.Description = QT_TRANSLATE_NOOP(
        "tavrel::protocols",
        "Two clamp steps with the drug's bath settled at each concentration: the peak sodium "
        "current of one and the steady potassium current of the other, each as a fraction of the "
        "current without the drug (the channel's own current, as leak subtraction gives it). For "
        "each current that falls a Hill fit gives the IC50 with its 95 % confidence interval.");
    proto.TakesDrug = true;
    TParamSpec concentrations{"concentrations",
                              QT_TRANSLATE_NOOP("tavrel::protocols", "Concentrations"),
                              "M",
                              KnownDrugConcentrations(),
                              true,
                              1e-12,
                              0.1,
                              true};
    // A class's unknown gets the same span whatever it is (its potency scale is 1): wide enough
    // for every unknown a class can draw.
    concentrations.DrugDefault = [](const model::TPreparation& prep, int drug) {
        return IsConcealed(prep, drug) ? UnknownConcentrations() : KnownDrugConcentrations();
    };
    // The sodium current is largest near -10 mV; the potassium current is large and the sodium
    // current small at +40 mV.
    proto.Params = {concentrations,
                    {"step", QT_TRANSLATE_NOOP("tavrel::protocols", "Sodium step potential"), "mV",
                     {-10.0}, false, -150.0, 150.0, false},
                    {"k-step", QT_TRANSLATE_NOOP("tavrel::protocols", "Potassium step potential"),
                     "mV", {40.0}, false, -150.0, 150.0, false},
                    {"hold", QT_TRANSLATE_NOOP("tavrel::protocols", "Holding potential"), "mV",
                     {-80.0}, false, -150.0, 50.0, false},
                    {"duration", QT_TRANSLATE_NOOP("tavrel::protocols", "Step duration"), "ms",
                     {20.0}, false, 1.0, 100.0, false}};
    return {proto, Run};
}

} // namespace tavrel::protocols
