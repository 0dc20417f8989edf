// The membrane integration step: resting state, bath exchange, action potentials, drug
// block, and a state that stays finite under any stimulus.
#include <QtTest>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "Preparation.h"

using tavrel::model::TPreparation;

// Counts heap allocations while `countAllocations` is set.
static std::atomic<bool> countAllocations{false};
static std::atomic<int> allocations{0};

void* operator new(std::size_t size) {
    if (countAllocations)
        ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// A seeded fresh preparation, advanced `calls` chart points.
void Fresh(TPreparation& p, uint64_t seed, int calls = 0) {
    p.Seed(seed);
    p.InitialiseExperiment();
    for (int i = 0; i < calls; i++)
        p.RunModel();
}

// Starts one pulse with the given amplitude and returns the peak over the next 100 calls
// (12 ms) and the time of the peak after onset.
std::pair<double, double> PulsePeak(TPreparation& p, float amps) {
    p.SetRepeatedStimulus(false);
    p.SetStimulusAmplitude(amps);
    p.SetStimulusDuration(0.0015f);
    const float onset = p.Cell.t;
    p.StimulateNerve();
    double peak = -1, when = 0;
    for (int i = 0; i < 100; i++) {
        const float v = p.RunModel();
        if (v > peak) {
            peak = v;
            when = p.Cell.t - onset;
        }
    }
    return {peak, when};
}

bool AllFinite(const TPreparation& p) {
    const auto& c = p.Cell;
    for (float v :
         {c.Vm, c.Im, c.Na.m, c.Na.h, c.K.n, c.Na.G, c.K.G, c.Na.I, c.K.I, c.Cl.I, c.Stim.I, c.t})
        if (!std::isfinite(v))
            return false;
    return true;
}

} // namespace

class RunModelTest : public QObject {
    Q_OBJECT
private slots:
    void firstCallSetsUpAndSettles();
    void restingNoise();
    void noDrugMeansNoBlock();
    void bathExchange();
    void actionPotential_data();
    void actionPotential();
    void tetrodotoxinBlocks();
    void staysFiniteUnderAnyStimulus_data();
    void staysFiniteUnderAnyStimulus();
    void nothingToDoWithZeroSteps();
    void allocatesNothing();
    void stepCountSaturates();
};

void RunModelTest::firstCallSetsUpAndSettles() {
    TPreparation p;
    Fresh(p, 11);
    QVERIFY(std::fabs(p.Cell.Vm - -0.08419) < 1e-5);
    p.RunModel();
    const auto& c = p.Cell;
    QCOMPARE(c.Step, 6);
    QCOMPARE(c.Noise, 5e-10f);
    QVERIFY(std::fabs(c.Na.GMAX - 7.5398e-6) < 1e-10);
    QVERIFY(std::fabs(c.K.GMAX - 2.2619e-6) < 1e-10);
    QVERIFY(std::fabs(c.Cl.GMAX - 3.1416e-7) < 1e-11);
    QVERIFY(std::fabs(c.Na.VRev - 0.06295) < 1e-5);
    QVERIFY(std::fabs(c.Cl.VRev - -0.07846) < 1e-5);
    QVERIFY(std::fabs(c.Cl.CIn - 4.9286) < 1e-4);
    QVERIFY(c.Vm > -0.0842 && c.Vm < -0.079); // moving towards rest
    for (int i = 1; i < 10; i++)
        p.RunModel();
    QVERIFY2(std::fabs(c.Vm - -0.07845) < 0.0005, qPrintable(QString::number(c.Vm)));
}

// After settling, the potential wanders around -78.45 mV by about 0.1 mV per call.
void RunModelTest::restingNoise() {
    TPreparation p;
    Fresh(p, 21, 20);
    const int n = 2000;
    double sum = 0, sum2 = 0;
    for (int i = 0; i < n; i++) {
        const double v = p.RunModel() * 1000.0;
        sum += v;
        sum2 += v * v;
    }
    const double mean = sum / n, sd = std::sqrt(sum2 / n - mean * mean);
    QVERIFY2(std::fabs(mean - -78.45) < 0.03, qPrintable(QString::number(mean)));
    QVERIFY2(sd > 0.03 && sd < 0.3, qPrintable(QString::number(sd)));

    // Without noise the rest is still.
    p.Cell.Noise = 0;
    for (int i = 0; i < 200; i++)
        p.RunModel();
    const float still = p.Cell.Vm;
    p.RunModel();
    QVERIFY(std::fabs(p.Cell.Vm - still) < 1e-7);
}

// Na.G is m^3 h GMAX times the block factor; with no drug it equals m^3 h GMAX exactly.
void RunModelTest::noDrugMeansNoBlock() {
    TPreparation p;
    Fresh(p, 31, 30);
    PulsePeak(p, 6e-9f); // open the channels so G is far from zero
    for (int i = 0; i < 3; i++) {
        p.RunModel();
        const auto& c = p.Cell;
        const double m = c.Na.m, n = c.K.n;
        QCOMPARE(c.Na.G, static_cast<float>(m * m * m * c.Na.h * c.Na.GMAX));
        QCOMPARE(c.K.G, static_cast<float>(n * n * n * n * c.K.GMAX));
    }
}

// Each call closes 4% of the gap: 95% of a change is reached after 74 calls, not 73.
void RunModelTest::bathExchange() {
    TPreparation p;
    Fresh(p, 41, 1);
    p.NewSaltSolution(45, 25);
    p.AddDrug(2, 0.0005f);
    auto fraction = [&] {
        return std::array<double, 3>{(145.0 - p.Cell.Na.COut) / 100.0, (p.Cell.K.COut - 5.0) / 20.0,
                                     p.Drugs[2].BathConcentration / 0.0005};
    };
    p.RunModel();
    for (double f : fraction())
        QVERIFY(std::fabs(f - 0.04) < 1e-5);
    for (int i = 1; i < 73; i++)
        p.RunModel();
    for (double f : fraction())
        QVERIFY2(f < 0.95, qPrintable(QString::number(f)));
    p.RunModel();
    for (double f : fraction())
        QVERIFY2(f >= 0.95, qPrintable(QString::number(f)));
    // The reversal potentials follow the concentrations.
    const double expected = p.Cell.rtf * std::log(double(p.Cell.K.COut) / p.Cell.K.CIn);
    QVERIFY(std::fabs(p.Cell.K.VRev - expected) < 1e-7);
}

void RunModelTest::actionPotential_data() {
    QTest::addColumn<float>("amps");
    QTest::addColumn<bool>("fires");
    QTest::newRow("default 6 nA fires") << 6e-9f << true;
    QTest::newRow("5 nA does not") << 5e-9f << false;
    QTest::newRow("20 nA fires") << 2e-8f << true;
}

void RunModelTest::actionPotential() {
    QFETCH(float, amps);
    QFETCH(bool, fires);
    for (uint64_t seed : {51, 52, 53}) {
        TPreparation p;
        Fresh(p, seed, 30);
        const auto [peak, when] = PulsePeak(p, amps);
        if (!fires) {
            QVERIFY2(peak < -0.04, qPrintable(QString::number(peak)));
            continue;
        }
        QVERIFY2(peak > 0.045 && peak < 0.06, qPrintable(QString::number(peak)));
        if (amps == 6e-9f) {
            QVERIFY2(std::fabs(peak - 0.0535) < 0.0005, qPrintable(QString::number(peak)));
            QVERIFY2(std::fabs(when - 0.0014) < 0.00013, qPrintable(QString::number(when)));
        }
    }
}

void RunModelTest::tetrodotoxinBlocks() {
    TPreparation p;
    Fresh(p, 61, 30);
    QCOMPARE(p.AddDrug(0, 1e-6f).value(), std::string("TTX= 1E-006 M"));
    for (int i = 0; i < 300; i++)
        p.RunModel();
    const auto [peak, when] = PulsePeak(p, 6e-9f);
    Q_UNUSED(when);
    QVERIFY2(peak < -0.02, qPrintable(QString::number(peak)));

    // Washed out, the nerve fires again.
    p.RemoveAllDrugs();
    for (int i = 0; i < 300; i++)
        p.RunModel();
    QVERIFY(PulsePeak(p, 6e-9f).first > 0.045);
}

// Hyperpolarising currents beyond about -12.5 nA would drive the Euler step out of its
// stable range; the state must stay finite and the nerve recover.
void RunModelTest::staysFiniteUnderAnyStimulus_data() {
    QTest::addColumn<double>("amps");
    QTest::newRow("-13 nA") << -13e-9;
    QTest::newRow("-15 nA") << -15e-9;
    QTest::newRow("-20 nA") << -20e-9;
    QTest::newRow("-200 nA") << -200e-9;
    QTest::newRow("+200 nA") << 200e-9;
    QTest::newRow("-1 mA, beyond the edit's limits") << -1e-3;
    QTest::newRow("+1 mA, beyond the edit's limits") << 1e-3;
}

void RunModelTest::staysFiniteUnderAnyStimulus() {
    QFETCH(double, amps);
    TPreparation p;
    Fresh(p, 71, 30);
    p.SetRepeatedStimulus(false);
    p.StimulateNerve();
    p.Cell.Stim.Amplitude = static_cast<float>(amps); // bypasses the setter's limits
    p.Cell.Stim.Duration = 1000;
    float lowest = 1, highest = -1;
    for (int i = 0; i < 1000; i++) {
        p.RunModel();
        QVERIFY2(AllFinite(p), qPrintable(QString("call %1").arg(i)));
        // Where Euler is stable but overshoots, a gate may step a little past 0 or 1; it
        // never strays further than one unit from its steady state.
        for (float g : {p.Cell.Na.m, p.Cell.Na.h, p.Cell.K.n})
            QVERIFY2(g >= -1 && g <= 2, qPrintable(QString::number(g)));
        lowest = std::min(lowest, p.Cell.Vm);
        highest = std::max(highest, p.Cell.Vm);
    }
    if (amps < 0) // no spurious action potential from a runaway sodium gate
        QVERIFY2(highest < -0.09, qPrintable(QString::number(highest)));
    if (amps == -200e-9) // leak-limited, close to -715 mV
        QVERIFY2(std::fabs(lowest - -0.715) < 0.01, qPrintable(QString::number(lowest)));

    p.StopStimulus();
    for (int i = 0; i < 300; i++)
        p.RunModel();
    QVERIFY2(std::fabs(p.Cell.Vm - -0.07845) < 0.001, qPrintable(QString::number(p.Cell.Vm)));
    const auto [peak, when] = PulsePeak(p, 6e-9f);
    QVERIFY2(std::fabs(peak - 0.0535) < 0.001, qPrintable(QString::number(peak)));
    QVERIFY2(std::fabs(when - 0.0014) < 0.00013, qPrintable(QString::number(when)));
}

void RunModelTest::nothingToDoWithZeroSteps() {
    TPreparation p;
    Fresh(p, 81, 5);
    p.Cell.NumStepsPerDisplayPoint = 0;
    const float v = p.Cell.Vm, t = p.Cell.t;
    QCOMPARE(p.RunModel(), v);
    QCOMPARE(p.Cell.t, t);
}

void RunModelTest::allocatesNothing() {
    TPreparation p;
    Fresh(p, 91);
    p.AddDrug(0, 1e-8f);
    p.SetRepeatedStimulus(true);
    countAllocations = true;
    p.RunModel();
    p.StimulateNerve();
    for (int i = 0; i < 500; i++)
        p.RunModel();
    countAllocations = false;
    QCOMPARE(allocations.load(), 0);
}

// Near the end of the counter's range the step count stops instead of wrapping to 0, which
// would rerun the first call's set-up.
void RunModelTest::stepCountSaturates() {
    TPreparation p;
    Fresh(p, 92, 1);
    p.Cell.Step = std::numeric_limits<int32_t>::max() - 3;
    p.Cell.Noise = 0;
    const float gMax = p.Cell.Na.GMAX;
    p.Cell.Na.GMAX = gMax * 0.5f; // the set-up would restore it
    p.RunModel();
    QCOMPARE(p.Cell.Step, std::numeric_limits<int32_t>::max());
    QCOMPARE(p.Cell.Na.GMAX, gMax * 0.5f);
    QCOMPARE(p.Cell.Noise, 0.0f);
}

QTEST_APPLESS_MAIN(RunModelTest)
#include "RunModelTest.moc"
