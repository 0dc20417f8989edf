// The voltage clamp: the imposed potential, the currents and their parts against the figures of
// the squid-axon membrane model (recomputed independently for this patch), gates that stay exact
// at any potential, noise on the current, and a membrane that is free again when released.
#include <QtTest>

#include <cmath>

#include "Preparation.h"

using tavrel::model::TPreparation;

namespace {

constexpr double Nano = 1e9;

// A fresh preparation at rest with the noise off and one integration step per call.
void AtRest(TPreparation& p, uint64_t seed = 7) {
    p.Seed(seed);
    p.InitialiseExperiment();
    p.SetUpNoise = 0;
    for (int i = 0; i < 300; i++)
        p.RunModel();
    p.Cell.NumStepsPerDisplayPoint = 1;
}

// Holds at `hold` for 30 ms, then steps to `step` for `ms`; calls `sample(stepIndex)` after each
// step of the pulse.
template <typename F> void Step(TPreparation& p, double hold, double step, double ms, F sample) {
    p.SetClampPotential(static_cast<float>(hold));
    for (int i = 0; i < 1500; i++)
        p.RunModel();
    p.SetClampPotential(static_cast<float>(step));
    const int n = static_cast<int>(std::lround(ms / 0.02));
    for (int i = 0; i < n; i++) {
        p.RunModel();
        sample(i);
    }
}

struct TNaPeak {
    double Amps = 0; // signed, largest magnitude
    double TimeMs = 0;
};

TNaPeak PeakNa(TPreparation& p, double step, double hold = -0.080) {
    TNaPeak peak;
    Step(p, hold, step, 10, [&](int i) {
        if (std::fabs(p.Cell.Na.I) > std::fabs(peak.Amps))
            peak = {p.Cell.Na.I, (i + 1) * 0.02};
    });
    return peak;
}

} // namespace

class VoltageClampTest : public QObject {
    Q_OBJECT
private slots:
    void holdsThePotential();
    void sodiumCurrentVoltage();
    void potassiumAndLeak();
    void gatesRelaxExactly_data();
    void gatesRelaxExactly();
    void noiseOnTheCurrent();
    void releasedMembraneIsFree();
    void limits();
};

// Vm stays where it is put whatever the stimulator does, and Im is the sum of the parts.
void VoltageClampTest::holdsThePotential() {
    TPreparation p;
    AtRest(p);
    QVERIFY(!p.ClampPotential());
    p.SetStimulusAmplitude(100e-9f);
    p.SetStimulusDuration(0.05f);
    p.StimulateNerve();
    p.SetClampPotential(-0.01f);
    QCOMPARE(p.Cell.Vm, -0.01f);
    for (int i = 0; i < 500; i++) {
        QCOMPARE(p.RunModel(), -0.01f);
        const auto& c = p.Cell;
        const double parts = double(c.Na.I) + c.K.I + c.Cl.I;
        QVERIFY(std::fabs(c.Im - parts) <= 1e-6 * std::fabs(parts) + 1e-15);
    }
    QCOMPARE(*p.ClampPotential(), -0.01f);
}

// The peak sodium current: negligible below -60 mV, largest near -5 mV (211 nA), reversing at
// E_Na; at 0 mV it peaks after about 0.55 ms.
void VoltageClampTest::sodiumCurrentVoltage() {
    TPreparation p;
    double largest = 0, largestAt = 0;
    for (int mv = -20; mv <= 10; mv += 5) {
        AtRest(p);
        const TNaPeak peak = PeakNa(p, mv * 1e-3);
        QVERIFY(peak.Amps < 0);
        if (-peak.Amps > largest) {
            largest = -peak.Amps;
            largestAt = mv;
        }
        if (mv == 0)
            QVERIFY2(std::fabs(peak.TimeMs - 0.55) <= 0.05, qPrintable(QString::number(peak.TimeMs)));
    }
    QCOMPARE(largestAt, -5.0);
    QVERIFY2(std::fabs(largest * Nano - 211) < 211 * 0.03, qPrintable(QString::number(largest * Nano)));

    AtRest(p);
    QVERIFY(-PeakNa(p, -0.060).Amps < 0.02 * largest);
    AtRest(p);
    QVERIFY(-PeakNa(p, -0.050).Amps > 0.02 * largest);

    // Outward just above E_Na, inward just below it.
    AtRest(p);
    const double eNa = p.Cell.Na.VRev;
    QVERIFY2(std::fabs(eNa - 0.06295) < 1e-4, qPrintable(QString::number(eNa)));
    QVERIFY(PeakNa(p, eNa - 0.001).Amps < 0);
    AtRest(p);
    QVERIFY(PeakNa(p, eNa + 0.001).Amps > 0);
}

// At 0 mV the potassium current reaches 122 nA after 20 ms; the leak is 0.314 uS about -78.45 mV.
void VoltageClampTest::potassiumAndLeak() {
    TPreparation p;
    AtRest(p);
    double k = 0, leak = 0;
    Step(p, -0.080, 0.0, 20, [&](int) {
        k = p.Cell.K.I;
        leak = p.Cell.Cl.I;
    });
    QVERIFY2(std::fabs(k * Nano - 122) < 122 * 0.03, qPrintable(QString::number(k * Nano)));
    QVERIFY2(std::fabs(leak * Nano - 0.314 * 78.45) < 0.3, qPrintable(QString::number(leak * Nano)));
    // The tail at -80 mV is inward only below E_K (-84.2 mV).
    p.SetClampPotential(-0.090f);
    p.RunModel();
    QVERIFY(p.Cell.K.I < 0);
    p.SetClampPotential(-0.080f);
    p.RunModel();
    QVERIFY(p.Cell.K.I > 0);
}

// Each gate follows x_inf + (x0 - x_inf) e^(-t/tau) at any potential, also far below -118 mV
// where a forward Euler step of m would diverge.
void VoltageClampTest::gatesRelaxExactly_data() {
    QTest::addColumn<double>("volts");
    QTest::addColumn<double>("tauHMs"); // 0: not checked
    QTest::newRow("-40 mV") << -0.040 << 3.4;
    QTest::newRow("0 mV") << 0.0 << 1.05;
    QTest::newRow("+40 mV") << 0.040 << 1.00;
    QTest::newRow("-118 mV") << -0.118 << 0.0;
    QTest::newRow("-150 mV") << -0.150 << 0.0;
    QTest::newRow("-200 mV") << -0.200 << 0.0;
}

void VoltageClampTest::gatesRelaxExactly() {
    QFETCH(double, volts);
    QFETCH(double, tauHMs);
    TPreparation p;
    AtRest(p);
    p.SetClampPotential(-0.08f);
    p.RunModel();
    const double h0 = p.Cell.Na.h;
    p.SetClampPotential(static_cast<float>(volts));
    std::vector<double> h, m;
    for (int i = 0; i < 2000; i++) {
        p.RunModel();
        for (float g : {p.Cell.Na.m, p.Cell.Na.h, p.Cell.K.n})
            QVERIFY2(g >= 0 && g <= 1, qPrintable(QString::number(g)));
        h.push_back(p.Cell.Na.h);
        m.push_back(p.Cell.Na.m);
    }
    // Geometric approach: successive differences from the end value shrink by a constant factor.
    const double hInf = h.back();
    const double r1 = (h[10] - hInf) / (h[9] - hInf), r2 = (h[20] - hInf) / (h[19] - hInf);
    if (std::fabs(h[20] - hInf) > 1e-4)
        QVERIFY2(std::fabs(r1 - r2) < 1e-3, qPrintable(QString("%1 %2").arg(r1).arg(r2)));
    if (tauHMs > 0) {
        const double tau = -0.02 / std::log(r1);
        QVERIFY2(std::fabs(tau - tauHMs) < tauHMs * 0.03, qPrintable(QString::number(tau)));
        QVERIFY(h0 > h[0]);
    }
    // m settles without overshoot, however fast it is.
    for (size_t i = 1; i < m.size(); i++)
        QVERIFY(m[i] <= m[i - 1] + 1e-7 || volts > -0.08);
}

// Noise adds to the current, as in current clamp: Im scatters about the parts by up to half the
// noise width, with a mean of zero.
void VoltageClampTest::noiseOnTheCurrent() {
    TPreparation p;
    AtRest(p);
    p.Cell.Noise = 5e-10f;
    p.SetClampPotential(-0.07f);
    double sum = 0, largest = 0;
    const int n = 20000;
    for (int i = 0; i < n; i++) {
        p.RunModel();
        const auto& c = p.Cell;
        const double d = c.Im - (double(c.Na.I) + c.K.I + c.Cl.I);
        sum += d;
        largest = std::max(largest, std::fabs(d));
    }
    QVERIFY(largest <= 2.5e-10 * 1.0001);
    QVERIFY(largest > 2.0e-10);
    QVERIFY(std::fabs(sum / n) < 5e-12);
}

// Released, the membrane leaves the clamp potential and returns to rest; a pulse fires again.
void VoltageClampTest::releasedMembraneIsFree() {
    TPreparation p;
    AtRest(p);
    p.Cell.NumStepsPerDisplayPoint = 6;
    p.SetClampPotential(-0.06f);
    for (int i = 0; i < 100; i++)
        p.RunModel();
    p.SetClampPotential(std::nullopt);
    QVERIFY(!p.ClampPotential());
    p.RunModel();
    QVERIFY(p.Cell.Vm != -0.06f);
    for (int i = 0; i < 400; i++)
        p.RunModel();
    QVERIFY2(std::fabs(p.Cell.Vm - -0.07845) < 0.0005, qPrintable(QString::number(p.Cell.Vm)));
    p.SetStimulusAmplitude(6e-9f);
    p.StimulateNerve();
    float peak = -1;
    for (int i = 0; i < 100; i++)
        peak = std::max(peak, p.RunModel());
    QVERIFY2(peak > 0.045, qPrintable(QString::number(peak)));
}

void VoltageClampTest::limits() {
    TPreparation p;
    AtRest(p);
    p.SetClampPotential(1.0f);
    QCOMPARE(*p.ClampPotential(), tavrel::model::MaxClampPotential);
    p.SetClampPotential(-1.0f);
    QCOMPARE(*p.ClampPotential(), tavrel::model::MinClampPotential);
    p.SetClampPotential(std::nanf(""));
    QCOMPARE(*p.ClampPotential(), tavrel::model::MinClampPotential);
    for (int i = 0; i < 100; i++)
        p.RunModel();
    QVERIFY(std::isfinite(p.Cell.Im));
}

QTEST_APPLESS_MAIN(VoltageClampTest)
#include "VoltageClampTest.moc"
