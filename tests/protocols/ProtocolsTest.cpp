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

// One trial as a recording: 300 ms of rest in the bath, one pulse, 30 ms after it. With `row`,
// the response's row as the recorder's analysis gives it.
bool FiresInRecording(const TBathCase& bath, double amplitudeNA, double durationMs,
                      analysis::TResponse* row = nullptr, double kMM = 5) {
    TExperimentCore core(Seed);
    core.SetNoiseEnabled(false);
    core.StartRecording();
    SetBath(core, bath);
    if (kMM != 5)
        core.NewSaltSolution(float(bath.NaMM), float(kMM));
    for (int i = 0; i < 2500; ++i)
        core.RecordTick();
    core.StimulateNerve(float(amplitudeNA * 1e-9), float(durationMs * 1e-3));
    const int ticks = int(std::ceil((durationMs + 30) / TExperimentCore::SampleIntervalMs));
    for (int i = 0; i < ticks; ++i)
        core.RecordTick();
    const auto rows = core.Responses();
    if (row && !rows.empty())
        *row = rows.back();
    return !rows.empty() && rows.back().Fired.value_or(false);
}

// Whether the membrane itself regenerates, read off the model step by step rather than from
// the recorded samples: during or after the pulse, while above rest, the net ionic current
// flows inward faster than 20 V/s. The preparation is settled in the bath as a recording's is.
bool RegeneratesInModel(const TBathCase& bath, double amplitudeNA, double durationMs) {
    TExperimentCore core(Seed);
    SetBath(core, bath);
    model::TPreparation p = protocols::SettledCopy(core.Preparation());
    const double rest = p.Cell.Vm;
    p.Cell.NumStepsPerDisplayPoint = 1;
    p.SetStimulusAmplitude(float(amplitudeNA * 1e-9));
    p.SetStimulusDuration(float(durationMs * 1e-3));
    p.StimulateNerve();
    const int steps = int((durationMs + 20) / 0.02);
    for (int i = 0; i < steps; ++i) {
        const double v = p.Cell.Vm;
        p.RunModel();
        const double ionic = double(p.Cell.Na.I) + p.Cell.K.I + p.Cell.Cl.I;
        if (v > rest && -ionic / p.Cell.c > 20)
            return true;
    }
    return false;
}

// Up from 1 nA in doublings to the first that fires, then bisection to 0.5 %, each trial a
// recording of its own.
std::optional<double> SlowThreshold(const TBathCase& bath, double durationMs) {
    double lo = 0, hi = -1;
    for (double a = 1;; a *= 2) {
        const double amplitude = std::min(a, 200.0);
        if (FiresInRecording(bath, amplitude, durationMs)) {
            hi = amplitude;
            break;
        }
        lo = amplitude;
        if (amplitude >= 200)
            return std::nullopt;
    }
    while (hi - lo > 0.005 * hi) {
        const double mid = (lo + hi) / 2;
        (FiresInRecording(bath, mid, durationMs) ? hi : lo) = mid;
    }
    return hi;
}

// The preparation as the window would hand it over: the same seed, the bath set.
TResult Run(const std::string& name, const TBathCase& bath, const TParams& params, int drug = -1) {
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

// Whether the response analysis counts only regenerative spikes: with the sodium channels all
// but blocked, 200 nA lifts the membrane past -20 mV by itself. A rule that counts that
// crossing gives different refractory, train and block figures.
bool FiredIsRegenerative() {
    return !FiresInRecording({int(model::TetrodotoxinIndex), 1e-4, 145}, 200, 1.5);
}

// Whether a pulse lasts exactly the steps it is given wherever it starts: a stimulator that keeps
// time in a float delivers a step more at some start times, which moves a short pulse's
// threshold by a tenth.
bool PulsesAreExact() {
    model::TPreparation p;
    p.Seed(Seed);
    p.SetUpNoise = 0;
    p.InitialiseExperiment();
    for (int i = 0; i < 2500; ++i)
        p.RunModel();
    p.SetStimulusAmplitude(1e-9f);
    p.SetStimulusDuration(2e-4f);
    p.StimulateNerve();
    p.Cell.NumStepsPerDisplayPoint = 1;
    int steps = 0;
    for (int i = 0; i < 100; ++i) {
        p.RunModel();
        steps += p.Cell.Stim.I != 0;
    }
    return steps == 10;
}

} // namespace

class ProtocolsTest : public QObject {
    Q_OBJECT
private slots:
    void thresholdMatchesSlowBisection_data();
    void thresholdMatchesSlowBisection();
    void everyProtocolRuns();
    void strengthDurationMatchesSlowBisection();
    void refractoryPeriods();
    void trainFollowing();
    void concentrationSeriesBlocks();
    void badParametersAreRefused_data();
    void badParametersAreRefused();
    void firedMeansRegeneration_data();
    void firedMeansRegeneration();
    void lateSpikesFire();
    void narrowFiringBandIsFound();
    void durationsAreThoseDelivered();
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
    for (const auto& proto : protocols::Protocols()) {
        const TResult r = Run(proto.Name, {}, {}, proto.TakesDrug ? 0 : -1);
        QVERIFY2(!r.Failure, proto.Name.c_str());
        QVERIFY2(r.Trials > 0 && !r.Table.Rows.empty() && !r.Plots.empty() && !r.Sweeps.empty(),
                 proto.Name.c_str());
    }
}

void ProtocolsTest::strengthDurationMatchesSlowBisection() {
    const std::vector<double> durations = {0.2, 1, 5, 50};
    const TResult r = Run("strength-duration", {}, {{"durations", durations}});
    QCOMPARE(int(r.Table.Rows.size()), int(durations.size()));
    const int d = Column(r.Table, "duration_ms"), t = Column(r.Table, "threshold_nA");
    for (const auto& row : r.Table.Rows) {
        const auto slow = SlowThreshold({}, *row[size_t(d)]);
        QVERIFY(slow && row[size_t(t)]);
        if (*row[size_t(d)] < 1 && !PulsesAreExact())
            QEXPECT_FAIL("", "the recorder's pulses last a step longer at some start times",
                         Continue);
        QVERIFY2(std::fabs(*row[size_t(t)] / *slow - 1) < 0.01,
                 qPrintable(QString("%1 ms: protocol %2 nA, recordings %3 nA")
                                .arg(*row[size_t(d)])
                                .arg(*row[size_t(t)])
                                .arg(*slow)));
    }
    // Rheobase is the longest pulse's threshold; chronaxie lies where the threshold doubles.
    const double rheobase = *SummaryValue(r, "rheobase_nA");
    QCOMPARE(rheobase, *r.Table.Rows.back()[size_t(t)]);
    const double chronaxie = *SummaryValue(r, "chronaxie_ms");
    QVERIFY2(chronaxie > 0.2 && chronaxie < 1, qPrintable(QString::number(chronaxie)));
    QVERIFY(SummaryValue(r, "weiss_chronaxie_ms") && SummaryValue(r, "lapicque_chronaxie_ms"));
}

void ProtocolsTest::refractoryPeriods() {
    const TResult r = Run("refractory", {}, {});
    const auto absolute = SummaryValue(r, "absolute_ms");
    const auto relative = SummaryValue(r, "relative_ms");
    QVERIFY(absolute && relative);
    QVERIFY2(*absolute >= 2 && *absolute <= 4.5, qPrintable(QString::number(*absolute)));
    QVERIFY2(*relative >= 8 && *relative <= 25, qPrintable(QString::number(*relative)));
    // The test threshold falls towards the single pulse's as the interval grows.
    const int ratio = Column(r.Table, "threshold_ratio");
    double last = 1e9;
    for (const auto& row : r.Table.Rows)
        if (row[size_t(ratio)]) {
            QVERIFY(*row[size_t(ratio)] <= last * 1.01);
            last = *row[size_t(ratio)];
        }
}

void ProtocolsTest::trainFollowing() {
    const TResult r =
        Run("train-following", {}, {{"rates", {20, 100}}, {"amplitude", {6}}, {"duration", {1.5}}});
    const int spikes = Column(r.Table, "spikes");
    QCOMPARE(*r.Table.Rows[0][size_t(spikes)], 20.0);
    QCOMPARE(*SummaryValue(r, "followed_Hz"), 20.0);
    // At 100 Hz every third pulse fails: 13 or 14 of 20 fire.
    const double at100 = *r.Table.Rows[1][size_t(spikes)];
    if (!FiredIsRegenerative())
        QEXPECT_FAIL("", "the fired rule counts passive crossings of -20 mV", Continue);
    QVERIFY2(at100 == 13 || at100 == 14, qPrintable(QString::number(at100)));
}

void ProtocolsTest::concentrationSeriesBlocks() {
    const TResult r = Run("concentration-series", {}, {}, model::TetrodotoxinIndex);
    const int ratio = Column(r.Table, "threshold_ratio");
    // The threshold rises with the concentration, from about 1 at the lowest.
    QVERIFY(std::fabs(*r.Table.Rows.front()[size_t(ratio)] - 1) < 0.02);
    double last = 0;
    for (const auto& row : r.Table.Rows)
        if (row[size_t(ratio)]) {
            QVERIFY(*row[size_t(ratio)] >= last);
            last = *row[size_t(ratio)];
        }
    QVERIFY(last > 1.1);
    // Past some concentration 200 nA no longer gives a spike.
    if (!FiredIsRegenerative())
        QEXPECT_FAIL("", "the fired rule counts passive crossings of -20 mV", Continue);
    QVERIFY(SummaryValue(r, "block_M").has_value());
}

void ProtocolsTest::badParametersAreRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("param");
    QTest::addColumn<QList<double>>("values");
    QTest::newRow("too short") << "threshold"
                               << "duration" << QList<double>{0.001};
    QTest::newRow("two for one") << "threshold"
                                 << "duration" << QList<double>{1, 2};
    QTest::newRow("empty list") << "strength-duration"
                                << "durations" << QList<double>{};
    QTest::newRow("unknown") << "threshold"
                             << "durations" << QList<double>{1};
    QTest::newRow("no protocol") << "thresh"
                                 << "duration" << QList<double>{1};
}

void ProtocolsTest::badParametersAreRefused() {
    QFETCH(QString, name);
    QFETCH(QString, param);
    QFETCH(QList<double>, values);
    const TResult r =
        Run(name.toStdString(), {},
            {{param.toStdString(), std::vector<double>(values.begin(), values.end())}});
    QVERIFY(r.Failure);
    QCOMPARE(r.Trials, 0);
}

void ProtocolsTest::firedMeansRegeneration_data() {
    QTest::addColumn<double>("molar");
    QTest::addColumn<double>("amplitudeNA");
    // Tetrodotoxin from none to all but complete block, each at currents below and above its
    // threshold and far above it, where the passive response alone is large.
    const QList<double> ttx = {0, 3e-8, 1e-7, 2e-7, 3.5e-7, 1e-6};
    const QList<double> nA = {3, 5, 8, 10, 11, 12, 13, 20, 64, 200};
    for (double molar : ttx)
        for (double a : nA)
            QTest::addRow("TTX %g M, %g nA", molar, a) << molar << a;
}

void ProtocolsTest::firedMeansRegeneration() {
    QFETCH(double, molar);
    QFETCH(double, amplitudeNA);
    const TBathCase bath{molar > 0 ? int(model::TetrodotoxinIndex) : -1, molar, 145};
    analysis::TResponse row;
    const bool fired = FiresInRecording(bath, amplitudeNA, 1.5, &row);
    QVERIFY(row.Fired.has_value());
    QCOMPARE(fired, RegeneratesInModel(bath, amplitudeNA, 1.5));
    // 1 uM blocks every spike up to the stimulator's maximum, however far the pulse moves the
    // membrane by itself.
    if (molar >= 1e-6)
        QVERIFY2(!fired, qPrintable(QString("peak %1 mV").arg(*row.PeakMV)));
}

void ProtocolsTest::lateSpikesFire() {
    // Anode break: after 20 ms at -5 nA in 10 mM K the released membrane fires some 4 ms after
    // the pulse's end, 24 ms after its onset.
    analysis::TResponse row;
    QVERIFY(FiresInRecording({}, -5, 20, &row, 10));
    QVERIFY(RegeneratesInModel({}, -5, 20) == false); // not in the normal bath
    QVERIFY2(*row.TimeToPeakMs > 20, qPrintable(QString::number(*row.TimeToPeakMs)));
    // Near rheobase the latency grows without bound as the current approaches threshold: closing
    // in on it (by whether the recording overshoots 0 mV) gives spikes later than 10 ms after
    // onset, and each of them fired.
    const TResult t = Run("threshold", {}, {{"duration", {100}}});
    double lo = *SummaryValue(t, "threshold_nA") * 0.98, hi = lo / 0.98 * 1.02;
    auto overshoots = [&](double nA) {
        const bool fired = FiresInRecording({}, nA, 100, &row);
        return std::pair(*row.PeakMV > 0, fired);
    };
    QVERIFY(!overshoots(lo).first && overshoots(hi).first);
    double latest = 0;
    for (int i = 0; i < 40 && latest <= 10; ++i) {
        const double mid = (lo + hi) / 2;
        const auto [spike, fired] = overshoots(mid);
        QCOMPARE(fired, spike);
        if (spike)
            latest = *row.TimeToPeakMs;
        (spike ? hi : lo) = mid;
    }
    QVERIFY2(latest > 10, qPrintable(QString::number(latest)));
}

void ProtocolsTest::narrowFiringBandIsFound() {
    // 4.08 ms after a conditioning spike only a band of test currents fires (about 17 nA);
    // doubling from 1 nA steps from 16 to 32 nA, over it, and found no threshold there.
    const TResult r = Run("refractory", {}, {{"intervals", {4.08}}});
    const int t = Column(r.Table, "threshold_nA");
    const auto threshold = r.Table.Rows.front()[size_t(t)];
    QVERIFY2(threshold.has_value(), "no test threshold at 4.08 ms");
    QVERIFY2(*threshold > 15 && *threshold < 25, qPrintable(QString::number(*threshold)));
    QVERIFY(!SummaryValue(r, "absolute_ms"));
}

void ProtocolsTest::durationsAreThoseDelivered() {
    // 0.05 ms is two and a half steps of 0.02 ms; the stimulator gives two.
    const TResult r = Run("strength-duration", {}, {{"durations", {0.05, 0.5, 0.04}}});
    const int d = Column(r.Table, "duration_ms");
    QCOMPARE(int(r.Table.Rows.size()), 2);
    QCOMPARE(*r.Table.Rows[0][size_t(d)], 0.04);
    QCOMPARE(*r.Table.Rows[1][size_t(d)], 0.5);
    for (const auto& p : protocols::FindProtocol("strength-duration")->Params)
        for (double v : p.Default)
            QCOMPARE(model::TPreparation().DeliveredDurationMs(v), v);
}

QTEST_GUILESS_MAIN(ProtocolsTest)
#include "ProtocolsTest.moc"
