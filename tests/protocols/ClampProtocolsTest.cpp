// The voltage-clamp protocols: the sodium reversal at E_Na in three baths, the blockers that
// separate the currents, the IC50 of TTX and 3,4-DAP recovered from their current for every drawn
// nerve (and none from the other current), lidocaine's first-pulse potency, defaults that cover
// every unknown a class can draw, trains of steps that show use-dependent block, and plain
// failures.
#include <QtTest>

#include <cmath>
#include <thread>

#include "ProtocolKit.h"
#include "Protocols.h"
#include "StudentNerve.h"
#include "VoltageClamp.h"

using namespace tavrel;
using protocols::TParams;
using protocols::TResult;

namespace {

constexpr int Ttx = model::TetrodotoxinIndex;
constexpr int Dap = model::DiaminopyridineIndex;
constexpr int Lid = model::LidocaineIndex;

model::TPreparation Fresh(uint64_t seed = 5) {
    model::TPreparation p;
    p.Seed(seed);
    p.InitialiseExperiment();
    return p;
}

std::optional<double> Summary(const TResult& r, const std::string& key) {
    for (const auto& item : r.Summary)
        if (item.Key == key)
            return item.Value;
    return std::nullopt;
}

// The table's value in `column` of the row whose first cell is `first`.
double Cell(const TResult& r, double first, int column) {
    for (const auto& row : r.Table.Rows)
        if (row.front() && std::fabs(*row.front() - first) < 1e-9)
            return row.at(size_t(column)).value_or(std::nan(""));
    return std::nan("");
}

// Two threads share the jobs, as the experiment's pool would.
protocols::TRun TwoThreads() {
    protocols::TRun run;
    run.ParallelFor = [](int count, const std::function<void(int)>& job) {
        std::atomic<int> next{0};
        auto worker = [&] {
            for (int i; (i = next++) < count;)
                job(i);
        };
        std::thread other(worker);
        worker();
        other.join();
    };
    return run;
}

} // namespace

class ClampProtocolsTest : public QObject {
    Q_OBJECT
private slots:
    void familyAndReversal_data();
    void familyAndReversal();
    void blockersSeparateTheCurrents();
    void ic50FromTheCurrent_data();
    void ic50FromTheCurrent();
    void lidocaineFirstPulse();
    void defaults();
    void trains_data();
    void trains();
    void trainMatchesTheScheme();
    void failsPlainly_data();
    void failsPlainly();
};

// The sodium current reverses within 1 mV of E_Na = (RT/F) ln(Na_out / Na_in) of the bath.
void ClampProtocolsTest::familyAndReversal_data() {
    QTest::addColumn<double>("naMM");
    QTest::newRow("fresh bath, 145 mM") << 145.0;
    QTest::newRow("120 mM") << 120.0;
    QTest::newRow("60 mM") << 60.0;
}

void ClampProtocolsTest::familyAndReversal() {
    QFETCH(double, naMM);
    model::TPreparation p = Fresh();
    if (naMM != 145)
        p.NewSaltSolution(float(naMM), 5);
    const TResult r = protocols::RunProtocol("clamp-steps", p, {}, -1, TwoThreads());
    QVERIFY2(!r.Failure, r.Failure.value_or("").c_str());
    QCOMPARE(r.Trials, 19); // -100 to +80 mV by 10
    QCOMPARE(r.Table.Rows.size(), size_t(19));
    const double rtf = (20.0 + 273.0) * 0.02354 / 273.0;
    const double eNa = rtf * std::log(naMM / 12.0) * 1000;
    const auto reversal = Summary(r, "na_reversal_mV");
    QVERIFY(reversal);
    QVERIFY2(std::fabs(*reversal - eNa) < 1.0, qPrintable(QString("%1 against %2")
                                                              .arg(*reversal)
                                                              .arg(eNa)));
    QVERIFY(std::fabs(*Summary(r, "e_na_mV") - eNa) < 0.05);
    // The early current is most inward between -20 and 0 mV; the late one is outward and
    // grows with the step above -40 mV.
    const double at = Summary(r, "peak_inward_at_mV").value_or(99);
    QVERIFY2(at >= -20 && at <= 0, qPrintable(QString::number(at)));
    for (double v = -30; v <= 80; v += 10)
        QVERIFY(Cell(r, v, 2) > Cell(r, v - 10, 2));
    // Four sets of traces (total, sodium, potassium, leak), one trace per step, each sampled
    // over the step and its surroundings; the total is the sum of the parts.
    QCOMPARE(r.Sweeps.size(), size_t(4));
    for (const auto& set : r.Sweeps) {
        QCOMPARE(set.Traces.size(), size_t(19));
        QCOMPARE(set.LabelValues.front(), -100.0);
        QCOMPARE(set.LabelUnit, std::string("mV"));
        QCOMPARE(set.Traces.front().size(), size_t((2 + 20 + 5) / 0.04));
    }
    const auto& total = r.Sweeps[0].Traces[9];
    for (size_t i = 0; i < total.size(); i++) {
        const double parts = r.Sweeps[1].Traces[9][i] + r.Sweeps[2].Traces[9][i] +
                             r.Sweeps[3].Traces[9][i];
        QVERIFY(std::fabs(total[i] - parts) < 1e-4 * (1 + std::fabs(parts)));
    }
    QCOMPARE(r.Plots.size(), size_t(1));
    QCOMPARE(r.Plots[0].References.size(), size_t(3));
}

// TTX 3 uM removes at least 95 % of the peak sodium current, 3,4-DAP 10 uM at least 85 % of the
// steady potassium current, each leaving the other current as it was.
void ClampProtocolsTest::blockersSeparateTheCurrents() {
    for (uint64_t seed : {5, 6, 7}) {
        const model::TPreparation p = Fresh(seed);
        model::TPreparation ttx = p, dap = p;
        ttx.AddDrug(Ttx, 3e-6f);
        dap.AddDrug(Dap, 10e-6f);
        const TResult control = protocols::RunProtocol("clamp-steps", p, {}, -1);
        const TResult withTtx = protocols::RunProtocol("clamp-steps", ttx, {}, -1);
        const TResult withDap = protocols::RunProtocol("clamp-steps", dap, {}, -1);
        for (double v : {-30.0, -10.0, 10.0}) {
            const double left = Cell(withTtx, v, 3) / Cell(control, v, 3);
            QVERIFY2(left <= 0.05, qPrintable(QString("%1 mV: %2").arg(v).arg(left)));
            QVERIFY(std::fabs(Cell(withTtx, v, 4) / Cell(control, v, 4) - 1) < 1e-3);
        }
        for (double v : {0.0, 40.0, 80.0}) {
            const double left = Cell(withDap, v, 4) / Cell(control, v, 4);
            QVERIFY2(left <= 0.15, qPrintable(QString("%1 mV: %2").arg(v).arg(left)));
            QVERIFY(std::fabs(Cell(withDap, v, 3) / Cell(control, v, 3) - 1) < 1e-3);
        }
    }
}

// For ten drawn nerves, the IC50 from the blocked current lies within 5 % of the nerve's drawn
// EC50 and the slope within 0.9-1.1: the blocker's own potency, not the stimulus, sets the curve.
// The other current does not fall: no IC50. Without noise the points lie on the curve, and the
// page says the fit is exact instead of giving an interval of no width.
void ClampProtocolsTest::ic50FromTheCurrent_data() {
    QTest::addColumn<int>("drug");
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<QString>("other");
    QTest::addColumn<int>("fractionColumn");
    QTest::newRow("TTX, sodium current") << Ttx << "na" << "k" << 2;
    QTest::newRow("3,4-DAP, potassium current") << Dap << "k" << "na" << 4;
}

void ClampProtocolsTest::ic50FromTheCurrent() {
    QFETCH(int, drug);
    QFETCH(QString, blocked);
    QFETCH(QString, other);
    QFETCH(int, fractionColumn);
    const std::string b = blocked.toStdString(), o = other.toStdString();
    for (uint64_t seed = 100; seed < 110; seed++) {
        const model::TPreparation p = Fresh(seed);
        const double drawn = drug == Ttx ? p.Drugs[Ttx].EC50_GNa : p.Drugs[Dap].EC50_GK;
        const TResult r = protocols::RunProtocol("clamp-concentration", p, {}, drug);
        QVERIFY2(!r.Failure, r.Failure.value_or("").c_str());
        const double ic50 = Summary(r, "ic50_" + b + "_M").value();
        const double n = Summary(r, "hill_n_" + b).value();
        QVERIFY2(std::fabs(ic50 / drawn - 1) < 0.05,
                 qPrintable(QString("seed %1: %2 against %3").arg(seed).arg(ic50).arg(drawn)));
        QVERIFY2(n >= 0.9 && n <= 1.1, qPrintable(QString::number(n)));
        QVERIFY(Summary(r, "ci_low_" + b + "_M").value() <= ic50 &&
                ic50 <= Summary(r, "ci_high_" + b + "_M").value());
        for (const std::string& key : {"ic50_" + o + "_M", "hill_n_" + o, "ci_low_" + o + "_M"})
            QVERIFY2(!Summary(r, key), key.c_str());
        // The control row first, with the whole current.
        QCOMPARE(*r.Table.Rows.front()[0], 0.0);
        QCOMPARE(*r.Table.Rows.front()[size_t(fractionColumn)], 1.0);
        QCOMPARE(r.Trials, 2 * 10);
        // Exact: one statement on the page for the interval; the other current's details hidden.
        for (const auto& item : r.Summary) {
            if (item.Key == "ci_low_" + b + "_M")
                QVERIFY(item.PageText && QString::fromStdString(*item.PageText).contains("exact"));
            else if (item.Key == "ci_high_" + b + "_M" || (item.Detail && item.Key.find("_" + o) !=
                                                                              std::string::npos))
                QCOMPARE(item.PageText, std::optional<std::string>(""));
            else
                QVERIFY2(!item.PageText, item.Key.c_str());
        }
    }
}

// Lidocaine on the first pulse from rest: about 0.5 mM either way; the use-dependent setting
// adds only the little block of the pulse's own rise.
void ClampProtocolsTest::lidocaineFirstPulse() {
    model::TPreparation p = Fresh();
    const TResult classic = protocols::RunProtocol("clamp-concentration", p, {}, Lid);
    QVERIFY2(std::fabs(Summary(classic, "ic50_na_M").value() / 5e-4 - 1) < 0.01,
             qPrintable(QString::number(Summary(classic, "ic50_na_M").value())));
    p.SetAnaestheticBlock(model::TAnaesthesticBlock::UseDependent);
    // A train just before leaves phasic block; every trial starts long at rest all the same.
    p.Drugs[Lid].PhasicBlock = 0.5f;
    const TResult phasic = protocols::RunProtocol("clamp-concentration", p, {}, Lid);
    const double ic50 = Summary(phasic, "ic50_na_M").value();
    QVERIFY2(ic50 < 5e-4 && ic50 > 5e-4 * 0.95, qPrintable(QString::number(ic50)));
    // The binding during the step's rise bends the points off the curve: an interval is given.
    QVERIFY(Summary(phasic, "ci_low_na_M").value() < Summary(phasic, "ci_high_na_M").value());
    for (const auto& item : phasic.Summary)
        if (item.Key == "ci_low_na_M")
            QVERIFY(!item.PageText);
}

// Both currents at their own steps for every drug; concentrations about a known drug's potency,
// and for a class's unknown a span from a decade below the most potent compound a class can draw
// to a decade above the least potent one, the same for every unknown.
void ClampProtocolsTest::defaults() {
    model::TPreparation p;
    p.Seed(5);
    p.Factors.ExtraDrugs = model::StudentFactors(
        1, {}, {model::MakeCompound("X", model::TCompoundProfile::SodiumBlocker, 1e-8)}, "S1")
                               .ExtraDrugs;
    p.InitialiseExperiment();
    const int unknown = Lid + 1;
    const auto* proto = protocols::FindProtocol("clamp-concentration");
    QVERIFY(proto && proto->TakesDrug);
    for (int drug : {Ttx, Dap, Lid, unknown}) {
        const TParams params = protocols::DefaultParams(*proto, p, drug);
        QCOMPARE(params.at("step"), std::vector<double>{-10});
        QCOMPARE(params.at("k-step"), std::vector<double>{40});
    }
    QCOMPARE(protocols::DefaultParams(*proto, p, Ttx).at("concentrations").front(), 1e-9);
    QCOMPARE(protocols::DefaultParams(*proto, p, Dap).at("concentrations").front(), 1e-8);
    const std::vector<double> span =
        protocols::DefaultParams(*proto, p, unknown).at("concentrations");
    QCOMPARE(span, protocols::UnknownConcentrations());
    for (int profile = 0; profile < model::NumCompoundProfiles; profile++) {
        const auto [lo, hi] = model::PotencyRange(model::TCompoundProfile(profile));
        if (model::TCompoundProfile(profile) == model::TCompoundProfile::NoEffect)
            continue;
        QVERIFY(span.front() <= lo / 10 * 1.0001 && span.back() >= hi * 10 / 1.0001);
    }
    for (size_t i = 1; i < span.size(); i++)
        QVERIFY(std::fabs(span[i] / span[i - 1] - std::sqrt(10.0)) < 1e-9);

    const auto* train = protocols::FindProtocol("clamp-train");
    QVERIFY(train && train->TakesDrug);
    QCOMPARE(protocols::DefaultParams(*train, p, Ttx).at("concentration"),
             std::vector<double>{1e-7});
    QCOMPARE(protocols::DefaultParams(*train, p, Lid).at("concentration"),
             std::vector<double>{1e-3});
    QCOMPARE(protocols::DefaultParams(*train, p, unknown).at("concentration"),
             std::vector<double>{protocols::UnknownSodiumBlockerConcentration()});
    QVERIFY(protocols::FindProtocol("clamp-steps"));
}

// Trains of clamp steps: TTX and lidocaine with the classic setting block every step as the
// first; lidocaine with the use-dependent setting blocks more and more, the more the faster the
// steps come. One row per rate and step, one summary item and one plot series per rate.
void ClampProtocolsTest::trains_data() {
    QTest::addColumn<int>("drug");
    QTest::addColumn<bool>("useDependentSetting");
    QTest::addColumn<bool>("phasic");
    QTest::newRow("TTX") << Ttx << true << false;
    QTest::newRow("lidocaine, classic") << Lid << false << false;
    QTest::newRow("lidocaine, use-dependent") << Lid << true << true;
}

void ClampProtocolsTest::trains() {
    QFETCH(int, drug);
    QFETCH(bool, useDependentSetting);
    QFETCH(bool, phasic);
    model::TPreparation p = Fresh();
    if (useDependentSetting)
        p.SetAnaestheticBlock(model::TAnaesthesticBlock::UseDependent);
    const TParams params{{"rates", {20, 2.5, 10}}, {"pulses", {12}}};
    const TResult r = protocols::RunProtocol("clamp-train", p, params, drug, TwoThreads());
    QVERIFY2(!r.Failure, r.Failure.value_or("").c_str());
    QCOMPARE(r.Trials, 3);
    QCOMPARE(r.Table.Rows.size(), size_t(3 * 12));
    QCOMPARE(*r.Table.Rows.front()[0], 2.5);
    QCOMPARE(*r.Table.Rows.front()[3], 1.0);
    QCOMPARE(r.Plots.size(), size_t(1));
    QCOMPARE(r.Plots[0].Series.size(), size_t(3));
    QCOMPARE(r.Plots[0].Series[0].Name, std::string("2.5 Hz"));
    QCOMPARE(r.Summary.size(), size_t(3));
    double previous = 0.2;
    for (const char* key : {"phasic_block_2.5Hz", "phasic_block_10Hz", "phasic_block_20Hz"}) {
        const double block = Summary(r, key).value();
        if (phasic)
            QVERIFY2(block > previous, qPrintable(QString("%1 %2").arg(key).arg(block)));
        else
            QVERIFY2(std::fabs(block) < 0.005, qPrintable(QString("%1 %2").arg(key).arg(block)));
        previous = block;
    }
    QCOMPARE(r.Summary.back().LabelNumber, std::optional<double>(20));
    // The sodium current of each train's first and last step, the step's own peak in each.
    QCOMPARE(r.Sweeps.size(), size_t(2));
    for (size_t set = 0; set < 2; set++) {
        QCOMPARE(r.Sweeps[set].LabelValues, (std::vector<double>{2.5, 10, 20}));
        const auto& trace = r.Sweeps[set].Traces.back();
        QCOMPARE(trace.size(), size_t((10 + 5) / 0.04));
        const double peak = *std::min_element(trace.begin(), trace.end());
        const double relative = set == 0 ? 1.0 : 1 - Summary(r, "phasic_block_20Hz").value();
        QVERIFY(std::fabs(peak / *r.Table.Rows[2 * 12][2] - relative) < 0.02);
    }
    // The same figures whether the trains run side by side or one after the other.
    QCOMPARE(protocols::SummaryLine("clamp-train", r),
             protocols::SummaryLine("clamp-train", protocols::RunProtocol("clamp-train", p, params,
                                                                          drug)));
}

// 0.5 mM lidocaine, 10 ms steps from -80 to 0 mV at 10 Hz: the peak sodium current against the
// drug-free one falls from 0.497 towards 0.147 in the scheme's independent computation, so the
// 20th step keeps 0.147 / 0.497 of the first's.
void ClampProtocolsTest::trainMatchesTheScheme() {
    model::TPreparation p = Fresh();
    p.SetAnaestheticBlock(model::TAnaesthesticBlock::UseDependent);
    const TResult r = protocols::RunProtocol("clamp-train", p,
                                             {{"rates", {10}}, {"concentration", {5e-4}}}, Lid);
    const double block = Summary(r, "phasic_block_10Hz").value();
    QVERIFY2(std::fabs(block - (1 - 0.147 / 0.497)) < 0.02, qPrintable(QString::number(block)));
}

void ClampProtocolsTest::failsPlainly_data() {
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<int>("drug");
    QTest::addColumn<TParams>("params");
    QTest::addColumn<QString>("failure");
    QTest::newRow("steps: two values")
        << "clamp-steps" << -1 << TParams{{"steps", {-100, 60}}} << "takes three values";
    QTest::newRow("steps: step 0") << "clamp-steps" << -1 << TParams{{"steps", {-100, 60, 0}}}
                                   << "takes three values";
    QTest::newRow("steps: down") << "clamp-steps" << -1 << TParams{{"steps", {60, -100, 10}}}
                                 << "takes three values";
    QTest::newRow("steps: thousands") << "clamp-steps" << -1
                                      << TParams{{"steps", {-150, 150, 0.01}}} << "more than 501";
    QTest::newRow("hold out of range") << "clamp-steps" << -1 << TParams{{"hold", {-300}}}
                                       << "outside";
    QTest::newRow("one concentration") << "clamp-concentration" << Ttx
                                       << TParams{{"concentrations", {1e-7}}} << "at least 3";
    QTest::newRow("complete block") << "clamp-concentration" << Ttx
                                    << TParams{{"concentrations", {1e-4, 3e-4, 1e-3}}}
                                    << "complete";
    QTest::newRow("no sodium current at -150 mV") << "clamp-concentration" << Ttx
                                                  << TParams{{"step", {-150}}} << "no sodium";
    QTest::newRow("no potassium current at -100 mV") << "clamp-concentration" << Dap
                                                     << TParams{{"k-step", {-100}}}
                                                     << "no potassium";
    QTest::newRow("train: steps overlap") << "clamp-train" << Lid
                                          << TParams{{"rates", {10, 100}}} << "before the next";
    QTest::newRow("train: no sodium current") << "clamp-train" << Ttx
                                              << TParams{{"step", {-150}}, {"pulses", {2}}}
                                              << "no sodium";
}

void ClampProtocolsTest::failsPlainly() {
    QFETCH(QString, protocol);
    QFETCH(int, drug);
    QFETCH(TParams, params);
    QFETCH(QString, failure);
    const TResult r = protocols::RunProtocol(protocol.toStdString(), Fresh(), params, drug);
    QVERIFY(r.Failure);
    QVERIFY2(QString::fromStdString(*r.Failure).contains(failure), r.Failure->c_str());
    for (const auto& item : r.Summary)
        if (item.Key.rfind("ic50_", 0) == 0 || item.Key.rfind("phasic_block_", 0) == 0)
            QVERIFY2(!item.Value, item.Key.c_str());
}

QTEST_APPLESS_MAIN(ClampProtocolsTest)
#include "ClampProtocolsTest.moc"
