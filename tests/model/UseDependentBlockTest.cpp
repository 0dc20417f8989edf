// Use-dependent local-anaesthetic block: rest and a first pulse see the tonic block alone, trains
// build phasic block pulse by pulse as the recomputed scheme predicts, block wears off after the
// train, and the classic setting (the default) and TTX keep trains unchanged. A class's
// use-dependent compound blocks phasically whatever the setting.
#include <QtTest>

#include <cmath>
#include <functional>
#include <vector>

#include "Preparation.h"
#include "StudentNerve.h"

using tavrel::model::TAnaesthesticBlock;
using tavrel::model::TCompoundProfile;
using tavrel::model::TPreparation;

namespace {

constexpr int Ttx = tavrel::model::TetrodotoxinIndex;
constexpr int Lidocaine = tavrel::model::LidocaineIndex;
constexpr double Dt = 2e-5; // s per call below

// A fresh preparation, noise off, `drug` at `conc` (M) already in the bath, settled at rest, one
// integration step per call. `setUp` may change the fresh drug table first.
void Settled(TPreparation& p, TAnaesthesticBlock block, int drug, double conc, uint64_t seed = 3,
             const std::function<void(TPreparation&)>& setUp = {}) {
    p.Seed(seed);
    p.InitialiseExperiment();
    if (setUp)
        setUp(p);
    p.SetAnaestheticBlock(block);
    p.SetUpNoise = 0;
    if (drug >= 0)
        p.Drugs[drug].FinalBathConcentration = p.Drugs[drug].BathConcentration =
            static_cast<float>(conc);
    for (int i = 0; i < 300; i++)
        p.RunModel();
    p.Cell.NumStepsPerDisplayPoint = 1;
    for (int i = 0; i < 10000; i++)
        p.RunModel();
}

double TonicBlock(const TPreparation& p) {
    double s = 0;
    for (int i = 0; i < p.NumDrugs; i++)
        s += p.Drugs[i].BathConcentration / p.Drugs[i].EC50_GNa;
    return 1 / (1 + s);
}

struct TPulse {
    double Unbound = 0; // (1 - u) times the tonic factor, just before the pulse
    double PeakMv = 0;
};

// `pulses` single pulses of 15 nA, 1.5 ms at `rateHz`, each started on its own step.
std::vector<TPulse> Train(TPreparation& p, int pulses, double rateHz) {
    const int period = static_cast<int>(std::lround(1 / (rateHz * Dt)));
    p.SetRepeatedStimulus(false);
    p.SetStimulusAmplitude(15e-9f);
    p.SetStimulusDuration(0.0015f);
    std::vector<TPulse> out;
    for (int k = 0; k < pulses; k++) {
        TPulse pulse;
        pulse.Unbound = (1 - p.Drugs[Lidocaine].PhasicBlock) * TonicBlock(p);
        p.StimulateNerve();
        double peak = -1;
        for (int i = 0; i < period; i++)
            peak = std::max(peak, double(p.RunModel()));
        pulse.PeakMv = peak * 1000;
        out.push_back(pulse);
    }
    return out;
}

void Rest(TPreparation& p, double seconds) {
    const int n = static_cast<int>(std::lround(seconds / Dt));
    for (int i = 0; i < n; i++)
        p.RunModel();
}

// Peak sodium current of a 10 ms clamp step from -80 mV to 0 mV (the clamp is left at -80 mV).
double ClampPeakNa(TPreparation& p) {
    p.SetClampPotential(0.0f);
    double peak = 0;
    for (int i = 0; i < 500; i++) {
        p.RunModel();
        peak = std::min(peak, double(p.Cell.Na.I));
    }
    p.SetClampPotential(-0.08f);
    return -peak;
}

} // namespace

class UseDependentBlockTest : public QObject {
    Q_OBJECT
private slots:
    void classicByDefault();
    void restSeesTonicBlockOnly_data();
    void restSeesTonicBlockOnly();
    void trainsBuildBlock_data();
    void trainsBuildBlock();
    void twentyHertzTrain();
    void recoversAfterTrain();
    void clampTrain();
    void perDrugParameters();
    void compoundWhateverTheSetting_data();
    void compoundWhateverTheSetting();
};

void UseDependentBlockTest::classicByDefault() {
    TPreparation p;
    QCOMPARE(p.AnaestheticBlock(), TAnaesthesticBlock::Classic);
    const auto& lid = p.Drugs[Lidocaine];
    QVERIFY(lid.UseDependent);
    QCOMPARE(lid.Kd_Inactivated, 20e-6f);
    QCOMPARE(lid.RecoveryTau, 0.5f);
    QVERIFY(!p.Drugs[Ttx].UseDependent);
    QVERIFY(!p.Drugs[tavrel::model::DiaminopyridineIndex].UseDependent);
    // The setting outlives a fresh preparation, as the stimulator's do.
    p.SetAnaestheticBlock(TAnaesthesticBlock::UseDependent);
    p.InitialiseExperiment();
    QCOMPARE(p.AnaestheticBlock(), TAnaesthesticBlock::UseDependent);
}

// At rest (with or without the resting noise) nothing binds phasically, so the block is the
// classic 1 / (1 + C / EC50); the first pulse from rest sees it within 2 %.
void UseDependentBlockTest::restSeesTonicBlockOnly_data() {
    QTest::addColumn<double>("conc");
    QTest::addColumn<double>("firstPulseExtra"); // the most extra block of the first pulse
    QTest::newRow("0.2 mM") << 0.2e-3 << 0.02;
    QTest::newRow("0.5 mM") << 0.5e-3 << 0.02;
    QTest::newRow("1 mM") << 1e-3 << 0.02;
    // So much drug binds noticeably during the first pulse's own rise.
    QTest::newRow("10 mM") << 10e-3 << 0.15;
}

void UseDependentBlockTest::restSeesTonicBlockOnly() {
    QFETCH(double, conc);
    QFETCH(double, firstPulseExtra);
    TPreparation control;
    Settled(control, TAnaesthesticBlock::UseDependent, -1, 0);
    control.SetClampPotential(-0.08f);
    Rest(control, 0.03);
    const double free = ClampPeakNa(control);

    TPreparation p;
    Settled(p, TAnaesthesticBlock::UseDependent, Lidocaine, conc);
    p.Cell.Noise = 5e-10f;
    Rest(p, 0.5);
    QVERIFY2(p.Drugs[Lidocaine].PhasicBlock < 1e-6,
             qPrintable(QString::number(p.Drugs[Lidocaine].PhasicBlock)));
    p.Cell.Noise = 0;
    p.SetClampPotential(-0.08f);
    Rest(p, 0.03);
    const double fraction = ClampPeakNa(p) / free;
    const double classic = 1 / (1 + conc / 0.0005);
    QVERIFY2(fraction <= classic * 1.001 && fraction > classic * (1 - firstPulseExtra),
             qPrintable(QString("%1 against %2").arg(fraction).arg(classic)));
}

// The unblocked fraction before pulse n and the action potential's peak, against the scheme's
// values recomputed independently (15 nA, 1.5 ms pulses). The first pulse agrees to the digit;
// later ones show up to 4 % less block here, which comes from the recovery of h after each
// spike (under the clamp, below, the train agrees within 1 %).
void UseDependentBlockTest::trainsBuildBlock_data() {
    QTest::addColumn<double>("conc");
    QTest::addColumn<double>("rate");
    QTest::addColumn<std::vector<double>>("unbound"); // before pulses 1, 2, 5, 10, 30
    QTest::addColumn<double>("firstPeak");
    QTest::addColumn<double>("lastPeak");
    QTest::newRow("0.2 mM, 10 Hz") << 0.2e-3 << 10.0
                                   << std::vector<double>{0.714, 0.649, 0.545, 0.495, 0.482}
                                   << 53.2 << 48.8;
    QTest::newRow("0.5 mM, 10 Hz") << 0.5e-3 << 10.0
                                   << std::vector<double>{0.500, 0.400, 0.282, 0.250, 0.247}
                                   << 49.2 << 36.9;
    QTest::newRow("0.5 mM, 20 Hz") << 0.5e-3 << 20.0
                                   << std::vector<double>{0.500, 0.390, 0.234, 0.173, 0.162}
                                   << 49.2 << 26.4;
    QTest::newRow("1 mM, 10 Hz") << 1e-3 << 10.0
                                 << std::vector<double>{0.333, 0.222, 0.134, 0.123, 0.123}
                                 << 42.9 << 18.3;
}

void UseDependentBlockTest::trainsBuildBlock() {
    QFETCH(double, conc);
    QFETCH(double, rate);
    QFETCH(std::vector<double>, unbound);
    QFETCH(double, firstPeak);
    QFETCH(double, lastPeak);
    TPreparation p;
    Settled(p, TAnaesthesticBlock::UseDependent, Lidocaine, conc);
    const std::vector<TPulse> train = Train(p, 30, rate);
    const int at[] = {1, 2, 5, 10, 30};
    for (int i = 0; i < 5; i++) {
        const double got = train[at[i] - 1].Unbound;
        QVERIFY2(std::fabs(got - unbound[i]) < unbound[i] * 0.05,
                 qPrintable(QString("pulse %1: %2").arg(at[i]).arg(got)));
    }
    QVERIFY2(std::fabs(train.front().PeakMv - firstPeak) < 1.0,
             qPrintable(QString::number(train.front().PeakMv)));
    QVERIFY2(std::fabs(train.back().PeakMv - lastPeak) < 1.5,
             qPrintable(QString::number(train.back().PeakMv)));
}

// 20 Hz, 0.5 mM lidocaine (half the channels blocked at rest): the 20th action potential peaks
// at least 15 mV below the first. TTX at the same resting block, or lidocaine with the classic
// setting, moves it by at most 3 mV.
void UseDependentBlockTest::twentyHertzTrain() {
    TPreparation lid;
    Settled(lid, TAnaesthesticBlock::UseDependent, Lidocaine, 0.5e-3);
    auto train = Train(lid, 20, 20);
    QVERIFY2(train[0].PeakMv - train[19].PeakMv >= 15,
             qPrintable(QString("%1 -> %2").arg(train[0].PeakMv).arg(train[19].PeakMv)));

    TPreparation classic;
    Settled(classic, TAnaesthesticBlock::Classic, Lidocaine, 0.5e-3);
    train = Train(classic, 20, 20);
    QVERIFY2(std::fabs(train[0].PeakMv - train[19].PeakMv) <= 3,
             qPrintable(QString("%1 -> %2").arg(train[0].PeakMv).arg(train[19].PeakMv)));
    QCOMPARE(classic.Drugs[Lidocaine].PhasicBlock, 0.0f);

    TPreparation ttx;
    Settled(ttx, TAnaesthesticBlock::UseDependent, -1, 0, 3, [](TPreparation& q) {
        auto& d = q.Drugs[Ttx];
        d.FinalBathConcentration = d.BathConcentration = d.EC50_GNa;
    });
    QVERIFY(std::fabs(TonicBlock(ttx) - 0.5) < 1e-6);
    train = Train(ttx, 20, 20);
    QVERIFY2(std::fabs(train[0].PeakMv - train[19].PeakMv) <= 3,
             qPrintable(QString("%1 -> %2").arg(train[0].PeakMv).arg(train[19].PeakMv)));
}

// After the train the phasic block decays with RecoveryTau: 3 s later a single pulse's peak is
// back within 3 mV of the first one's.
void UseDependentBlockTest::recoversAfterTrain() {
    TPreparation p;
    Settled(p, TAnaesthesticBlock::UseDependent, Lidocaine, 0.5e-3);
    const auto train = Train(p, 20, 20);
    const double u0 = p.Drugs[Lidocaine].PhasicBlock;
    QVERIFY(u0 > 0.3);
    Rest(p, 0.5);
    const double u1 = p.Drugs[Lidocaine].PhasicBlock;
    QVERIFY2(std::fabs(u1 / u0 - std::exp(-1.0)) < 0.03, qPrintable(QString::number(u1 / u0)));
    Rest(p, 2.5);
    const double later = Train(p, 1, 20).front().PeakMv;
    QVERIFY2(std::fabs(later - train.front().PeakMv) <= 3,
             qPrintable(QString("%1 against %2").arg(later).arg(train.front().PeakMv)));
}

// Under the clamp (-80 mV, 10 ms steps to 0 mV at 10 Hz, 0.5 mM) the peak sodium current falls
// geometrically from the tonic level: 0.497, 0.291, ..., 0.157 at the 5th, towards 0.147.
void UseDependentBlockTest::clampTrain() {
    TPreparation control;
    Settled(control, TAnaesthesticBlock::UseDependent, -1, 0);
    control.SetClampPotential(-0.08f);
    Rest(control, 0.03);
    const double free = ClampPeakNa(control);

    TPreparation p;
    Settled(p, TAnaesthesticBlock::UseDependent, Lidocaine, 0.5e-3);
    p.SetClampPotential(-0.08f);
    Rest(p, 0.03);
    std::vector<double> fraction;
    for (int k = 0; k < 20; k++) {
        fraction.push_back(ClampPeakNa(p) / free);
        Rest(p, 0.09);
    }
    const std::pair<int, double> expected[] = {{1, 0.497}, {2, 0.291}, {5, 0.157}, {20, 0.147}};
    for (const auto& [n, f] : expected)
        QVERIFY2(std::fabs(fraction[n - 1] - f) < f * 0.03,
                 qPrintable(QString("pulse %1: %2").arg(n).arg(fraction[n - 1])));
}

// Use-dependence belongs to the drug: TTX made use-dependent (and following the setting, as
// lidocaine does) blocks phasically too, with its own recovery; a drug with no recovery time
// binds nothing phasically.
void UseDependentBlockTest::perDrugParameters() {
    TPreparation p;
    Settled(p, TAnaesthesticBlock::UseDependent, -1, 0, 5, [](TPreparation& q) {
        auto& d = q.Drugs[Ttx];
        d.UseDependent = true;
        d.PhasicFollowsSetting = true;
        d.Kd_Inactivated = d.EC50_GNa / 25;
        d.RecoveryTau = 2.0f;
        d.FinalBathConcentration = d.BathConcentration = d.EC50_GNa;
    });
    QCOMPARE(p.Drugs[Ttx].PhasicBlock, 0.0f);
    Train(p, 10, 20);
    const double u = p.Drugs[Ttx].PhasicBlock;
    QVERIFY2(u > 0.2, qPrintable(QString::number(u)));
    Rest(p, 2.0);
    QVERIFY2(std::fabs(p.Drugs[Ttx].PhasicBlock / u - std::exp(-1.0)) < 0.03,
             qPrintable(QString::number(p.Drugs[Ttx].PhasicBlock / u)));

    // Back to classic: the phasic block is dropped at once.
    p.SetAnaestheticBlock(TAnaesthesticBlock::Classic);
    QCOMPARE(p.Drugs[Ttx].PhasicBlock, 0.0f);

    // No recovery time: not use-dependent, whatever the flag says.
    p.SetAnaestheticBlock(TAnaesthesticBlock::UseDependent);
    p.Drugs[Ttx].RecoveryTau = 0;
    Train(p, 5, 20);
    QCOMPARE(p.Drugs[Ttx].PhasicBlock, 0.0f);
}

// A class's unknown at its EC50 (half the channels blocked at rest), with the classic setting:
// the use-dependent compound's 20 Hz train loses at least 15 mV by the 20th spike, as lidocaine
// does with the use-dependent setting, and keeps its bound fraction when the setting is switched
// to classic again; a plain blocker keeps its spikes. Lidocaine in the same bath stays classic.
void UseDependentBlockTest::compoundWhateverTheSetting_data() {
    QTest::addColumn<TCompoundProfile>("profile");
    QTest::addColumn<double>("potency");
    QTest::addColumn<bool>("phasic");
    QTest::newRow("use-dependent") << TCompoundProfile::UseDependentSodiumBlocker << 1e-6 << true;
    QTest::newRow("plain") << TCompoundProfile::SodiumBlocker << 1e-6 << false;
}

void UseDependentBlockTest::compoundWhateverTheSetting() {
    QFETCH(TCompoundProfile, profile);
    QFETCH(double, potency);
    QFETCH(bool, phasic);
    constexpr int Compound = Lidocaine + 1;
    TPreparation p;
    p.Factors = tavrel::model::StudentFactors(
        7, {}, {tavrel::model::MakeCompound("X", profile, potency)}, "S001");
    Settled(p, TAnaesthesticBlock::Classic, -1, 0, 3, [](TPreparation& q) {
        auto& d = q.Drugs[Compound];
        d.FinalBathConcentration = d.BathConcentration = d.EC50_GNa;
        // Lidocaine as well, which the classic setting keeps tonic.
        q.Drugs[Lidocaine].FinalBathConcentration = q.Drugs[Lidocaine].BathConcentration = 1e-4f;
    });
    QCOMPARE(p.AnaestheticBlock(), TAnaesthesticBlock::Classic);
    QCOMPARE(p.Drugs[Compound].PhasicBlock, 0.0f);
    const auto train = Train(p, 20, 20);
    const double drop = train[0].PeakMv - train[19].PeakMv;
    QVERIFY2(phasic ? drop >= 15 : std::fabs(drop) <= 3, qPrintable(QString::number(drop)));
    QCOMPARE(p.Drugs[Lidocaine].PhasicBlock, 0.0f);
    const float bound = p.Drugs[Compound].PhasicBlock;
    QCOMPARE(bound > 0.3f, phasic);
    p.SetAnaestheticBlock(TAnaesthesticBlock::UseDependent);
    p.SetAnaestheticBlock(TAnaesthesticBlock::Classic);
    QCOMPARE(p.Drugs[Compound].PhasicBlock, bound);
}

QTEST_APPLESS_MAIN(UseDependentBlockTest)
#include "UseDependentBlockTest.moc"
