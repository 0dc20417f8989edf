// Every kind of unknown compound can be told from the others by measurement alone: the voltage
// clamp shows which current a compound blocks, and a train of clamp steps at the concentration
// that halves the sodium current shows whether the block grows with use. The test identifies each
// unknown of several classes that way and only then looks at the key.
#include <QtTest>

#include <cmath>

#include "ClassKey.h"
#include "Protocols.h"
#include "TrueAnswers.h"

using namespace tavrel;
using namespace tavrel::classroom;
using model::TCompoundProfile;

namespace {

// Peak inward sodium current of each of `pulses` 2 ms clamp steps to 0 mV from -80 mV at `hz`,
// with drug `drug` settled at `molar`.
std::vector<double> ClampTrain(const model::TPreparation& nerve, int drug, double molar, int pulses,
                               double hz) {
    model::TPreparation p = nerve;
    p.Drugs[drug].FinalBathConcentration = static_cast<float>(molar);
    p = protocols::SettledCopy(p);
    p.Cell.NumStepsPerDisplayPoint = 1;
    p.SetClampPotential(-0.080f);
    for (int i = 0; i < 1000; i++)
        p.RunModel();
    const int period = static_cast<int>(std::lround(1.0 / hz / p.Cell.dt));
    std::vector<double> peaks;
    for (int k = 0; k < pulses; k++) {
        p.SetClampPotential(0.0f);
        double peak = 0;
        for (int i = 0; i < 100; i++) {
            p.RunModel();
            peak = std::max(peak, -static_cast<double>(p.Cell.Na.I));
        }
        peaks.push_back(peak);
        p.SetClampPotential(-0.080f);
        for (int i = 100; i < period; i++)
            p.RunModel();
    }
    return peaks;
}

// What a student concludes from the measurements.
TCompoundProfile Identify(const model::TPreparation& nerve, int drug) {
    const double probe = 1e-3; // M, far above every realistic potency
    const double k =
        TargetCurrent(nerve, drug, probe, false) / TargetCurrent(nerve, drug, 0, false);
    if (k < 0.5)
        return TCompoundProfile::PotassiumBlocker;
    const double na0 = TargetCurrent(nerve, drug, 0, true);
    if (TargetCurrent(nerve, drug, probe, true) / na0 > 0.9)
        return TCompoundProfile::NoEffect;
    // The concentration that halves the sodium current, by bisection on a log scale.
    double lo = -12, hi = std::log10(probe);
    for (int i = 0; i < 14; i++) {
        const double mid = (lo + hi) / 2;
        (TargetCurrent(nerve, drug, std::pow(10.0, mid), true) / na0 < 0.5 ? hi : lo) = mid;
    }
    const double half = std::pow(10.0, (lo + hi) / 2);
    // A 20 Hz train: does the block grow from the first step to the last, beyond what the train
    // does without the drug?
    const std::vector<double> with = ClampTrain(nerve, drug, half, 20, 20);
    const std::vector<double> without = ClampTrain(nerve, drug, 0, 20, 20);
    const double growth = (with.back() / with.front()) / (without.back() / without.front());
    qInfo("  half block at %.3g M; last/first step %.2f of the control's", half, growth);
    return growth < 0.8 ? TCompoundProfile::UseDependentSodiumBlocker
                        : TCompoundProfile::SodiumBlocker;
}

} // namespace

class IdentifyProfilesTest : public QObject {
    Q_OBJECT
private slots:
    void everyProfileIdentified_data();
    void everyProfileIdentified();
    void sodiumBlockersAtTheEndsOfTheirRange_data();
    void sodiumBlockersAtTheEndsOfTheirRange();
};

void IdentifyProfilesTest::everyProfileIdentified_data() {
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<QString>("student");
    QTest::newRow("class 1") << quint64(1) << "S001";
    QTest::newRow("class 99") << quint64(99) << "mary.k";
    QTest::newRow("class 2026") << quint64(2026) << "S200";
}

void IdentifyProfilesTest::everyProfileIdentified() {
    QFETCH(quint64, seed);
    QFETCH(QString, student);
    TClassInfo info;
    info.Name = "Unknowns";
    info.Seed = seed;
    const std::vector<model::TUnknown> unknowns = model::DrawUnknowns(seed, 4);
    for (const model::TUnknown& u : unknowns)
        info.Compounds.push_back(u.Compound);
    const model::TPreparation nerve = StudentNerve(info, student);
    // Nothing the protocols offer differs between the unknowns: no default is scaled to a
    // compound's potency or chosen by its kind.
    for (const protocols::TProtocolSpec& proto : protocols::Protocols()) {
        if (!proto.TakesDrug)
            continue;
        const int first = model::LidocaineIndex + 1;
        for (int drug = first + 1; drug < first + 4; drug++)
            QVERIFY2(protocols::DefaultParams(proto, nerve, drug) ==
                         protocols::DefaultParams(proto, nerve, first),
                     proto.Name.c_str());
    }
    for (size_t i = 0; i < unknowns.size(); i++) {
        const int drug = model::LidocaineIndex + 1 + static_cast<int>(i);
        const TCompoundProfile found = Identify(nerve, drug);
        QCOMPARE(model::ProfileName(found), model::ProfileName(unknowns[i].Profile));
    }
}

void IdentifyProfilesTest::sodiumBlockersAtTheEndsOfTheirRange_data() {
    QTest::addColumn<int>("profile");
    QTest::addColumn<int>("end"); // 0: the most potent, 1: the least
    for (TCompoundProfile p :
         {TCompoundProfile::SodiumBlocker, TCompoundProfile::UseDependentSodiumBlocker})
        for (int end : {0, 1})
            QTest::addRow("%s, %s", model::ProfileName(p), end ? "least potent" : "most potent")
                << static_cast<int>(p) << end;
}

// Both kinds of sodium blocker are drawn from one range of potencies, so the potency tells
// nothing: the train must tell them apart at either end of it.
void IdentifyProfilesTest::sodiumBlockersAtTheEndsOfTheirRange() {
    QFETCH(int, profile);
    QFETCH(int, end);
    const auto kind = static_cast<TCompoundProfile>(profile);
    QCOMPARE(model::PotencyRange(kind),
             model::PotencyRange(kind == TCompoundProfile::SodiumBlocker
                                     ? TCompoundProfile::UseDependentSodiumBlocker
                                     : TCompoundProfile::SodiumBlocker));
    const auto [lo, hi] = model::PotencyRange(kind);
    TClassInfo info;
    info.Name = "Ends";
    info.Seed = 5;
    info.Compounds = {model::MakeCompound("X", kind, end ? hi : lo)};
    const model::TPreparation nerve = StudentNerve(info, "S001");
    QCOMPARE(model::ProfileName(Identify(nerve, model::LidocaineIndex + 1)),
             model::ProfileName(kind));
}

QTEST_GUILESS_MAIN(IdentifyProfilesTest)
#include "IdentifyProfilesTest.moc"
