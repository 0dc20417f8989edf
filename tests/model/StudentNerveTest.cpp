// Per-student nerves: the hash's bytes, the factors' spread over a class (threshold CV, drug
// potencies), the same ID giving the same nerve, and a class's compounds in the drug table.
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <set>

#include "StudentNerve.h"

using namespace tavrel::model;

namespace {

// A fresh noiseless copy of the nerve, settled at rest for 6 ms.
TPreparation Settled(const TPreparationFactors& f) {
    TPreparation p;
    p.Seed(1);
    p.Factors = f;
    p.SetUpNoise = 0;
    p.InitialiseExperiment();
    for (int i = 0; i < 50; i++)
        p.RunModel();
    return p;
}

// Whether a pulse of `amps` lasting `seconds` makes an overshooting spike within 10 ms.
bool Fires(const TPreparation& rest, float amps, float seconds) {
    TPreparation p = rest;
    p.SetStimulusAmplitude(amps);
    p.SetStimulusDuration(seconds);
    p.StimulateNerve();
    for (int i = 0; i < 84; i++)
        if (p.RunModel() > 0)
            return true;
    return false;
}

// The smallest current (A) that fires at this duration, to 0.1 %.
double Threshold(const TPreparationFactors& f, float seconds = 0.0015f) {
    const TPreparation rest = Settled(f);
    double lo = 0, hi = MaxStimulusCurrent;
    while (hi - lo > hi * 1e-3) {
        const double mid = (lo + hi) / 2;
        (Fires(rest, static_cast<float>(mid), seconds) ? hi : lo) = mid;
    }
    return hi;
}

double Cv(const std::vector<double>& v) {
    double mean = 0, sq = 0;
    for (double x : v)
        mean += x;
    mean /= static_cast<double>(v.size());
    for (double x : v)
        sq += (x - mean) * (x - mean);
    return std::sqrt(sq / static_cast<double>(v.size() - 1)) / mean;
}

// A compound of each profile.
std::vector<TCompound> FourCompounds() {
    return {MakeCompound("X", TCompoundProfile::PotassiumBlocker, 2e-6),
            MakeCompound("Y", TCompoundProfile::SodiumBlocker, 3e-7),
            MakeCompound("Z", TCompoundProfile::NoEffect, 0),
            MakeCompound("W", TCompoundProfile::UseDependentSodiumBlocker, 4e-6)};
}

} // namespace

class StudentNerveTest : public QObject {
    Q_OBJECT
private slots:
    void hashIsTheSameEverywhere();
    void sameIdSameNerve();
    void idsHashAsGiven();
    void longIdsHashWhole();
    void classSpread_data();
    void classSpread();
    void unknownsJoinTheDrugTable();
};

void StudentNerveTest::hashIsTheSameEverywhere() {
    // Fixed values: class files and keys already written depend on these bits.
    QCOMPARE(StudentHash(0, "", 0), Q_UINT64_C(0xb3b97b9e1a48df6c));
    QCOMPARE(StudentHash(1234, "S001", 7), Q_UINT64_C(0x2831c3356eaa6a1a));
    QCOMPARE(StudentNormal(1234, "S001", 0), -1.1165729099165453);
    const TPreparationFactors f = StudentFactors(1234, {}, {}, "S001");
    QCOMPARE(f.Size, 0.93300562540500731);
    QCOMPARE(f.GNa, 0.99011661184559951);
    QCOMPARE(f.Capacitance, 0.90536435360726386);
    // No spread, no change: every factor exactly 1, as in classes made before a factor varied.
    const TPreparationFactors none = StudentFactors(1234, {0, 0, 0, 0, 0, 0}, {}, "S001");
    for (double x :
         {none.Size, none.GNa, none.GK, none.GLeak, none.Capacitance, none.TTXEC50, none.DAPEC50})
        QCOMPARE(x, 1.0);
}

void StudentNerveTest::sameIdSameNerve() {
    const auto unknowns = FourCompounds();
    const TPreparationFactors a = StudentFactors(99, {}, unknowns, "S017");
    const TPreparationFactors b = StudentFactors(99, {}, unknowns, "S017");
    TPreparation p, q;
    p.Seed(5);
    q.Seed(5);
    p.Factors = a;
    q.Factors = b;
    p.InitialiseExperiment();
    q.InitialiseExperiment();
    QCOMPARE(p.NumDrugs, 3 + 4);
    for (int i = 0; i < p.NumDrugs; i++) {
        QCOMPARE(p.Drugs[i].EC50_GNa, q.Drugs[i].EC50_GNa);
        QCOMPARE(p.Drugs[i].EC50_GK, q.Drugs[i].EC50_GK);
    }
    p.SetStimulusAmplitude(8e-9f);
    q.SetStimulusAmplitude(8e-9f);
    p.StimulateNerve();
    q.StimulateNerve();
    for (int i = 0; i < 500; i++)
        QCOMPARE(p.RunModel(), q.RunModel());

    // A new experiment of the same student, with another noise seed: the same potencies.
    p.Seed(6);
    p.InitialiseExperiment();
    for (int i = 0; i < p.NumDrugs; i++)
        QCOMPARE(p.Drugs[i].EC50_GNa, q.Drugs[i].EC50_GNa);

    // Another student, another nerve.
    const TPreparationFactors c = StudentFactors(99, {}, unknowns, "S018");
    QVERIFY(c.Size != a.Size && c.GNa != a.GNa && c.TTXEC50 != a.TTXEC50);
    // Another class, another nerve for the same ID.
    QVERIFY(StudentFactors(100, {}, unknowns, "S017").Size != a.Size);
}

void StudentNerveTest::idsHashAsGiven() {
    // Every byte of the ID counts, its case too: which IDs are one student is the class's rule,
    // which hands the nerve its folded ID.
    QVERIFY(StudentFactors(99, {}, {}, "s017").Size != StudentFactors(99, {}, {}, "S017").Size);
    QVERIFY(StudentHash(99, "S017", 0) != StudentHash(99, "S017 ", 0));
}

void StudentNerveTest::longIdsHashWhole() {
    // Class files accept 64 characters at most, but the hash does not rely on it: bytes past
    // the 64th count, and the streamed hash is the plain one of seed, draw and every ID byte.
    const std::string a(100, 'a');
    std::string b = a;
    b.back() = 'b';
    QVERIFY(StudentHash(7, a, 3) != StudentHash(7, b, 3));
    QVERIFY(StudentHash(7, a.substr(0, 64), 3) != StudentHash(7, a.substr(0, 65), 3));
    // A 64-byte ID hashes to the bits it always had.
    QCOMPARE(
        StudentHash(1234, "S0-9abcdefghijklmnopqrstuvwxyz_ABCDEFGHIJKLMNOPQRSTUVWXYZ.012345", 7),
        Q_UINT64_C(0x03a5716140b0a674));
}

void StudentNerveTest::classSpread_data() {
    QTest::addColumn<quint64>("seed");
    QTest::newRow("class 1") << quint64(1);
    QTest::newRow("class 20261212") << quint64(20261212);
    QTest::newRow("class 2^63+5") << (quint64(1) << 63) + 5;
    QTest::newRow("class 777") << quint64(777);
}

void StudentNerveTest::classSpread() {
    QFETCH(quint64, seed);
    std::vector<double> thresholds, ttx, dap, capacitances;
    std::set<double> sizes;
    for (int i = 1; i <= 30; i++) {
        const std::string id = QStringLiteral("S%1").arg(i, 3, 10, QChar('0')).toStdString();
        const TPreparationFactors f = StudentFactors(seed, {}, {}, id);
        sizes.insert(f.Size);
        capacitances.push_back(f.Capacitance);
        thresholds.push_back(Threshold(f));
        TPreparation p;
        p.Factors = f;
        p.InitialiseExperiment();
        ttx.push_back(p.Drugs[TetrodotoxinIndex].EC50_GNa);
        dap.push_back(p.Drugs[DiaminopyridineIndex].EC50_GK);
    }
    QCOMPARE(int(sizes.size()), 30); // thirty different nerves
    const double cv = Cv(thresholds);
    qInfo("threshold at 1.5 ms: CV %.1f %%; TTX EC50 CV %.1f %%; DAP EC50 CV %.1f %%; "
          "capacitance CV %.1f %%",
          100 * cv, 100 * Cv(ttx), 100 * Cv(dap), 100 * Cv(capacitances));
    QVERIFY2(cv >= 0.08 && cv <= 0.15, qPrintable(QString::number(cv)));
    // The drug potencies spread more than a preparation's own draw (CV 10 %) does, so that the
    // unknowns' IC50s tell students apart.
    QVERIFY(Cv(ttx) > 0.09 && Cv(ttx) < 0.21);
    QVERIFY(Cv(dap) > 0.09 && Cv(dap) < 0.21);
    // The capacitance spreads widely (a CV of 25 % in a large class) and still stays well above
    // nothing.
    QVERIFY(Cv(capacitances) > 0.15 && Cv(capacitances) < 0.35);
    QVERIFY(*std::min_element(capacitances.begin(), capacitances.end()) > 0.5);
}

void StudentNerveTest::unknownsJoinTheDrugTable() {
    std::vector<TCompound> c = {MakeCompound("X", TCompoundProfile::SodiumBlocker, 1e-8),
                                MakeCompound("Y", TCompoundProfile::NoEffect, 0)};
    TPreparation p;
    p.Factors = StudentFactors(3, {}, c, "A1");
    p.InitialiseExperiment();
    QCOMPARE(p.NumDrugs, 5);
    QCOMPARE(p.Drugs[3].Name, std::string("Compound X"));
    QCOMPARE(p.Drugs[3].ShortName, std::string("X"));
    QVERIFY(p.Drugs[3].EC50_GNa > 5e-9f && p.Drugs[3].EC50_GNa < 2e-8f); // the student's own
    QCOMPARE(p.Drugs[3].EC50_GK, 1000.0f);
    QCOMPARE(p.Drugs[4].EC50_GNa, 1000.0f); // no effect stays no effect
    QCOMPARE(p.Drugs[4].EC50_GK, 1000.0f);
    QCOMPARE(*p.AddDrug(3, 1e-6f), std::string("X= 1E-006 M"));
    // Back to the standard nerve: the table as it always was.
    p.Factors = {};
    p.InitialiseExperiment();
    QCOMPARE(p.NumDrugs, 3);
}

QTEST_GUILESS_MAIN(StudentNerveTest)
#include "StudentNerveTest.moc"
