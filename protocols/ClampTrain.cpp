// clamp-train DRUG: trains of clamp steps at each of a list of rates, with the drug's bath settled
// at one concentration; the peak sodium current of every step against the train's first. A
// blocker that binds inactivated channels more tightly than resting ones blocks more with every
// step, the more the faster the steps come (phasic or use-dependent block); one that binds every
// state alike blocks each step as the first.
#include <algorithm>
#include <cmath>

#include "ProtocolKit.h"
#include "VoltageClamp.h"

namespace tavrel::protocols {

namespace {

// Below this the first step has no sodium current to compare with (nA).
constexpr double NoCurrentNA = 1e-3;

// A rate as its summary key and its plot series write it: "20", "2.5".
std::string RateText(double hz) {
    return CellText(hz, '.');
}

TResult Run(TContext& ctx) {
    std::vector<double> rates = ctx.List("rates");
    std::sort(rates.begin(), rates.end());
    rates.erase(std::unique(rates.begin(), rates.end()), rates.end());
    const int pulses = static_cast<int>(std::lround(ctx.Value("pulses")));
    const double step = ctx.Value("step");
    const double hold = ctx.Value("hold");
    const double duration = ctx.Value("duration");
    TResult r;
    for (double rate : rates)
        if (!ClampTrainFits(ctx.Original, duration, rate)) {
            r.Failure = QT_TRANSLATE_NOOP("tavrel::protocols",
                                          "Each step must end before the next one begins: "
                                          "shorten the steps or lower the rates.");
            return r;
        }
    const model::TPreparation settled =
        SettledWithDrug(ctx.Original, ctx.DrugIndex, ctx.Value("concentration"));
    const int n = static_cast<int>(rates.size());
    ctx.Expect(n);

    std::vector<TClampTrain> trains(static_cast<size_t>(n));
    // Rates ascend: the longest trains are handed out first and do not finish last.
    ctx.ParallelFor(n, [&](int i) {
        if (ctx.Cancelled())
            return;
        TClampTrain& t = trains[static_cast<size_t>(i)];
        t = RunClampTrain(settled, hold, step, duration, rates[static_cast<size_t>(i)], pulses,
                          [&ctx] { return ctx.Cancelled(); });
        ctx.TrialDone(t.Steps);
    });

    r.Table.Columns = {"rate_Hz", "step", "peak_na_nA", "relative"};
    TPlot plot{QT_TRANSLATE_NOOP("tavrel::protocols", "Sodium current in trains of steps"),
               QT_TRANSLATE_NOOP("tavrel::protocols", "step in the train"),
               QT_TRANSLATE_NOOP("tavrel::protocols", "peak sodium current, relative to the first"),
               false, false, {}, {}};
    // The sodium current of each train's first and last step, a set each.
    TTraceSet firstSteps, lastSteps;
    firstSteps.Title = QT_TRANSLATE_NOOP("tavrel::protocols", "Sodium current, first step");
    lastSteps.Title = QT_TRANSLATE_NOOP("tavrel::protocols", "Sodium current, last step");
    for (TTraceSet* set : {&firstSteps, &lastSteps}) {
        set->Unit = "nA";
        set->LabelUnit = "Hz";
        set->TimeLabel = QT_TRANSLATE_NOOP("tavrel::protocols", "time from the step (ms)");
    }
    for (int i = 0; i < n; i++) {
        const double rate = rates[static_cast<size_t>(i)];
        const TClampTrain& t = trains[static_cast<size_t>(i)];
        for (const auto& [set, sweep] :
             {std::pair{&firstSteps, &t.First}, std::pair{&lastSteps, &t.Last}}) {
            if (sweep->Na.empty())
                continue;
            set->IntervalMs = sweep->IntervalMs;
            set->StartMs = sweep->StartMs;
            set->LabelValues.push_back(rate);
            set->Traces.push_back(sweep->Na);
        }
        const bool whole = !t.Cancelled && static_cast<int>(t.PeakNaNA.size()) == pulses;
        const bool hasFirst = !t.PeakNaNA.empty() && std::fabs(t.PeakNaNA.front()) >= NoCurrentNA;
        TSeries series{RateText(rate) + " Hz", {}, {}, false};
        for (size_t k = 0; k < t.PeakNaNA.size(); k++) {
            std::optional<double> relative;
            if (hasFirst)
                relative = t.PeakNaNA[k] / t.PeakNaNA.front();
            r.Table.Rows.push_back({rate, static_cast<double>(k + 1), t.PeakNaNA[k], relative});
            if (relative) {
                series.X.push_back(static_cast<double>(k + 1));
                series.Y.push_back(*relative);
            }
        }
        // The block the train adds to the first step's: none without a whole train to compare.
        std::optional<double> phasic;
        if (whole && hasFirst)
            phasic = 1 - t.PeakNaNA.back() / t.PeakNaNA.front();
        TSummaryItem item{"phasic_block_" + RateText(rate) + "Hz", phasic,
                          QT_TRANSLATE_NOOP("tavrel::protocols", "phasic block at %1 Hz"), ""};
        item.LabelNumber = rate;
        r.Summary.push_back(std::move(item));
        if (!series.X.empty())
            plot.Series.push_back(std::move(series));
    }
    if (!ctx.Cancelled() && std::none_of(trains.begin(), trains.end(), [](const TClampTrain& t) {
            return !t.PeakNaNA.empty() && std::fabs(t.PeakNaNA.front()) >= NoCurrentNA;
        }))
        r.Failure = QT_TRANSLATE_NOOP("tavrel::protocols",
                                      "There is no sodium current at this step, even on the "
                                      "first step of a train.");
    plot.References.push_back({QT_TRANSLATE_NOOP("tavrel::protocols", "first step"), 1.0, false});
    plot.YShown = {0.0, 1.0};
    r.Plots.push_back(std::move(plot));
    for (TTraceSet* set : {&firstSteps, &lastSteps})
        if (!set->Traces.empty())
            r.Sweeps.push_back(std::move(*set));
    return r;
}

} // namespace

TProtocolEntry ClampTrainProtocol() {
    TProtocolSpec proto;
    proto.Name = "clamp-train";
    proto.Title = QT_TRANSLATE_NOOP("tavrel::protocols", "Voltage clamp: trains of steps");
    proto.Description = QT_TRANSLATE_NOOP(
        "tavrel::protocols",
        "Trains of clamp steps at each rate with the drug's bath settled at one concentration: "
        "the peak sodium current of every step relative to the train's first. A use-dependent "
        "blocker blocks more with every step, the more the faster the steps come; the phasic "
        "block is 1 - last / first.");
    proto.TakesDrug = true;
    TParamSpec concentration{"concentration",
                             QT_TRANSLATE_NOOP("tavrel::protocols", "Concentration"),
                             "M",
                             {1e-7},
                             false,
                             1e-12,
                             0.1,
                             true};
    // About the drug's EC50 (1E-7 M for tetrodotoxin, scaled to the drug's potency); for a class's
    // unknown the same concentration whatever the unknown (its potency scale is 1).
    concentration.DrugDefault = [](const model::TPreparation& prep, int drug) {
        return std::vector<double>{IsConcealed(prep, drug) ? UnknownSodiumBlockerConcentration()
                                                           : 1e-7};
    };
    proto.Params = {
        {"rates", QT_TRANSLATE_NOOP("tavrel::protocols", "Rates"), "Hz", {2, 5, 10, 20}, true,
         0.1, 500, false},
        {"pulses", QT_TRANSLATE_NOOP("tavrel::protocols", "Steps per train"), "", {20}, false, 2,
         200, false},
        {"step", QT_TRANSLATE_NOOP("tavrel::protocols", "Step potential"), "mV", {0.0}, false,
         -150.0, 150.0, false},
        {"hold", QT_TRANSLATE_NOOP("tavrel::protocols", "Holding potential"), "mV", {-80.0}, false,
         -150.0, 50.0, false},
        // Long enough for the sodium current to peak and inactivate, as in a train of action
        // potentials each channel opens and inactivates.
        {"duration", QT_TRANSLATE_NOOP("tavrel::protocols", "Step duration"), "ms", {10.0}, false,
         1.0, 100.0, false},
        concentration,
    };
    return {proto, Run};
}

} // namespace tavrel::protocols
