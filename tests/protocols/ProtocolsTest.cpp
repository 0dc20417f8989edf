// Protocols against an independent reference: the same bisection done the slow way, each trial
// a fresh recording through the experiment core (its own rest, its own stimulus log and
// response table), as a student would do it by hand.
#include <QtTest>

#include <cmath>
#include <mutex>
#include <thread>

#include "ExperimentCore.h"
#include "Protocols.h"

using namespace tavrel;
using protocols::TParams;
using protocols::TResult;

namespace {

constexpr uint64_t Seed = 11;

// The bath of a case: a drug dose and a sodium concentration.
struct TBathCase {
    int Drug = -1;
    double Molar = 0;
    double NaMM = 145;
};

void SetBath(TExperimentCore& core, const TBathCase& bath) {
    if (bath.NaMM != 145)
        core.NewSaltSolution(float(bath.NaMM), 5.0f);
    if (bath.Drug >= 0)
        core.AddDrug(bath.Drug, float(bath.Molar));
}

// One trial as a recording: 300 ms of rest in the bath, one pulse, 30 ms after it.
bool FiresInRecording(const TBathCase& bath, double amplitudeNA, double durationMs) {
    TExperimentCore core(Seed);
    core.SetNoiseEnabled(false);
    core.StartRecording();
    SetBath(core, bath);
    for (int i = 0; i < 2500; ++i)
        core.RecordTick();
    core.StimulateNerve(float(amplitudeNA * 1e-9), float(durationMs * 1e-3));
    const int ticks = int(std::ceil((durationMs + 30) / TExperimentCore::SampleIntervalMs));
    for (int i = 0; i < ticks; ++i)
        core.RecordTick();
    const auto rows = core.Responses();
    return !rows.empty() && rows.back().Fired.value_or(false);
}

// Bisection on [0, 200] nA to 0.5 %, each trial a recording of its own.
std::optional<double> SlowThreshold(const TBathCase& bath, double durationMs) {
    if (!FiresInRecording(bath, 200, durationMs))
        return std::nullopt;
    double lo = 0, hi = 200;
    while (hi - lo > 0.005 * hi) {
        const double mid = (lo + hi) / 2;
        (FiresInRecording(bath, mid, durationMs) ? hi : lo) = mid;
    }
    return hi;
}

// The preparation as the window would hand it over: the same seed, the bath set.
TResult Run(const std::string& name, const TBathCase& bath, const TParams& params,
            int drug = -1) {
    TExperimentCore core(Seed);
    SetBath(core, bath);
    return protocols::RunProtocol(name, core.Preparation(), params, drug);
}

std::optional<double> SummaryValue(const TResult& r, const std::string& key) {
    for (const auto& item : r.Summary)
        if (item.Key == key)
            return item.Value;
    throw std::runtime_error("no summary item " + key);
}

int Column(const protocols::TTable& t, const std::string& name) {
    for (size_t i = 0; i < t.Columns.size(); ++i)
        if (t.Columns[i] == name)
            return int(i);
    throw std::runtime_error("no column " + name);
}

} // namespace

class ProtocolsTest : public QObject {
    Q_OBJECT
private slots:
    void thresholdMatchesSlowBisection_data();
    void thresholdMatchesSlowBisection();
    void everyProtocolRuns();
};

void ProtocolsTest::thresholdMatchesSlowBisection_data() {
    QTest::addColumn<double>("durationMs");
    QTest::addColumn<int>("drug");
    QTest::addColumn<double>("molar");
    QTest::addColumn<double>("naMM");
    QTest::newRow("1.5 ms") << 1.5 << -1 << 0.0 << 145.0;
    QTest::newRow("20 ms") << 20.0 << -1 << 0.0 << 145.0;
    QTest::newRow("TTX 3E-8 M") << 1.5 << int(model::TetrodotoxinIndex) << 3e-8 << 145.0;
    QTest::newRow("Na 60 mM") << 1.5 << -1 << 0.0 << 60.0;
    QTest::newRow("TTX blocks") << 1.5 << int(model::TetrodotoxinIndex) << 1e-5 << 145.0;
}

void ProtocolsTest::thresholdMatchesSlowBisection() {
    QFETCH(double, durationMs);
    QFETCH(int, drug);
    QFETCH(double, molar);
    QFETCH(double, naMM);
    const TBathCase bath{drug, molar, naMM};
    const TResult r = Run("threshold", bath, {{"duration", {durationMs}}});
    QVERIFY(!r.Failure);
    const auto fast = SummaryValue(r, "threshold_nA");
    const auto slow = SlowThreshold(bath, durationMs);
    QCOMPARE(fast.has_value(), slow.has_value());
    if (slow)
        QVERIFY2(std::fabs(*fast / *slow - 1) < 0.01,
                 qPrintable(QString("protocol %1 nA, recordings %2 nA").arg(*fast).arg(*slow)));
    QCOMPARE(r.Trials, int(r.Table.Rows.size()));
}

void ProtocolsTest::everyProtocolRuns() {
    for (const auto& spec : protocols::Protocols()) {
        const TResult r = Run(spec.Name, {}, {}, spec.TakesDrug ? 0 : -1);
        QVERIFY2(!r.Failure, spec.Name.c_str());
        QVERIFY(r.Trials > 0 && !r.Table.Rows.empty() && !r.Plots.empty() && !r.Sweeps.empty());
    }
}

QTEST_GUILESS_MAIN(ProtocolsTest)
#include "ProtocolsTest.moc"
