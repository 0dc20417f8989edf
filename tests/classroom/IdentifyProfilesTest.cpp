// Every kind of unknown compound can be told from the others by measurement alone, with the
// protocols' defaults as a student runs them: clamp-concentration shows which current a compound
// blocks (an IC50 on the sodium current, on the potassium current, or on neither), and
// clamp-train whether a sodium blocker's block grows with use. The test identifies the unknowns of
// a class on several students' nerves that way and only then compares with the profiles. The
// compounds lie at the ends of the potency ranges a class draws from, plain and use-dependent
// sodium blockers alike from 1E-8 to 1E-5 M, potassium blockers from 3E-7 to 3E-5 M, so that
// potency names no profile.
#include <QtTest>

#include <atomic>
#include <thread>

#include "ClassSession.h"
#include "Protocols.h"
#include "TrueAnswers.h"

using namespace tavrel;
using namespace tavrel::classroom;
using model::TCompoundProfile;

namespace {

constexpr int FirstUnknown = model::LidocaineIndex + 1;

// Above this, a train's last step has lost more of the first's current than a blocker of every
// channel state alike lets it (nothing, but for the drug-free train's own 0.04 % at 20 Hz).
constexpr double PhasicBlockSeen = 0.05;

std::optional<double> Summary(const protocols::TResult& r, const std::string& key) {
    for (const auto& item : r.Summary)
        if (item.Key == key)
            return item.Value;
    return std::nullopt;
}

// Two threads share the trials, as the experiment's pool would.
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

struct TUnknownCase {
    TCompoundProfile Profile;
    double PotencyM;
};

const std::vector<TUnknownCase> Unknowns = {
    {TCompoundProfile::SodiumBlocker, 1e-8},
    {TCompoundProfile::SodiumBlocker, 1e-5},
    {TCompoundProfile::UseDependentSodiumBlocker, 1e-8},
    {TCompoundProfile::UseDependentSodiumBlocker, 1e-5},
    {TCompoundProfile::PotassiumBlocker, 3e-7},
    {TCompoundProfile::PotassiumBlocker, 3e-5},
    {TCompoundProfile::NoEffect, 0},
};

student::TClassInfo ClassOfUnknowns() {
    student::TClassInfo info;
    info.Name = "Unknowns";
    info.Seed = 2026;
    const char* names[] = {"X", "Y", "Z", "W", "V", "U", "T"};
    for (size_t i = 0; i < Unknowns.size(); i++)
        info.Compounds.push_back(
            model::MakeCompound(names[i], Unknowns[i].Profile, Unknowns[i].PotencyM));
    return info;
}

// The phasic block of clamp-train's fastest default rate.
std::optional<double> PhasicBlock(const model::TPreparation& nerve, int drug) {
    const protocols::TResult train =
        protocols::RunProtocol("clamp-train", nerve, {}, drug, TwoThreads());
    if (train.Failure || train.Summary.empty())
        return std::nullopt;
    return train.Summary.back().Value;
}

// What a student concludes from the two protocols.
std::optional<TCompoundProfile> Identify(const model::TPreparation& nerve, int drug) {
    const protocols::TResult clamp =
        protocols::RunProtocol("clamp-concentration", nerve, {}, drug, TwoThreads());
    if (clamp.Failure) {
        qWarning("%s", clamp.Failure->c_str());
        return std::nullopt;
    }
    const bool sodium = Summary(clamp, "ic50_na_M").has_value();
    const bool potassium = Summary(clamp, "ic50_k_M").has_value();
    if (sodium == potassium)
        return sodium ? std::nullopt : std::optional(TCompoundProfile::NoEffect);
    if (potassium)
        return TCompoundProfile::PotassiumBlocker;
    const std::optional<double> phasic = PhasicBlock(nerve, drug);
    if (!phasic)
        return std::nullopt;
    return *phasic > PhasicBlockSeen ? TCompoundProfile::UseDependentSodiumBlocker
                                     : TCompoundProfile::SodiumBlocker;
}

} // namespace

class IdentifyProfilesTest : public QObject {
    Q_OBJECT
private slots:
    void everyProfileIdentified_data();
    void everyProfileIdentified();
    void useDependentWhateverTheSetting();
    void sodiumBlockersAtTheEndsOfTheirRange_data();
    void sodiumBlockersAtTheEndsOfTheirRange();
};

void IdentifyProfilesTest::everyProfileIdentified_data() {
    QTest::addColumn<QString>("student");
    for (const char* id : {"S001", "S002", "mary.k", "S200", "x_17"})
        QTest::newRow(id) << id;
}

void IdentifyProfilesTest::everyProfileIdentified() {
    QFETCH(QString, student);
    const student::TClassInfo info = ClassOfUnknowns();
    const model::TPreparation nerve = StudentNerve(info, student);
    // Nothing the protocols offer differs between the unknowns: no default is scaled to a
    // compound's potency or chosen by its kind.
    for (const protocols::TProtocolSpec& proto : protocols::Protocols()) {
        if (!proto.TakesDrug)
            continue;
        for (size_t i = 1; i < Unknowns.size(); i++)
            QVERIFY2(protocols::DefaultParams(proto, nerve, FirstUnknown + int(i)) ==
                         protocols::DefaultParams(proto, nerve, FirstUnknown),
                     proto.Name.c_str());
    }
    for (size_t i = 0; i < Unknowns.size(); i++) {
        const std::optional<TCompoundProfile> found = Identify(nerve, FirstUnknown + int(i));
        QVERIFY2(found, qPrintable(QString("unknown %1").arg(i)));
        QCOMPARE(student::ProfileName(*found), student::ProfileName(Unknowns[i].Profile));
    }
}

// In a student's session with lidocaine's setting at classic, the use-dependent unknowns still
// block more with every step of a train, and the plain ones and lidocaine do not.
void IdentifyProfilesTest::useDependentWhateverTheSetting() {
    const student::TClassInfo info = ClassOfUnknowns();
    TExperimentCore core(3);
    QVERIFY(StartStudentSession(core, info, "S001", nullptr));
    core.SetAnaestheticBlock(model::TAnaesthesticBlock::Classic);
    const model::TPreparation& nerve = core.Preparation();
    QVERIFY(std::fabs(PhasicBlock(nerve, model::LidocaineIndex).value()) < PhasicBlockSeen);
    for (size_t i = 0; i < 4; i++) {
        const double phasic = PhasicBlock(nerve, FirstUnknown + int(i)).value();
        const bool useDependent =
            Unknowns[i].Profile == TCompoundProfile::UseDependentSodiumBlocker;
        QVERIFY2(useDependent ? phasic > PhasicBlockSeen : std::fabs(phasic) < 0.005,
                 qPrintable(QString("unknown %1: %2").arg(i).arg(phasic)));
    }
}

void IdentifyProfilesTest::sodiumBlockersAtTheEndsOfTheirRange_data() {
    QTest::addColumn<int>("profile");
    QTest::addColumn<int>("end"); // 0: the most potent, 1: the least
    for (TCompoundProfile p :
         {TCompoundProfile::SodiumBlocker, TCompoundProfile::UseDependentSodiumBlocker})
        for (int end : {0, 1})
            QTest::addRow("%s, %s", student::ProfileName(p), end ? "least potent" : "most potent")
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
    student::TClassInfo info;
    info.Name = "Ends";
    info.Seed = 5;
    info.Compounds = {model::MakeCompound("X", kind, end ? hi : lo)};
    const model::TPreparation nerve = StudentNerve(info, "S001");
    const std::optional<TCompoundProfile> found = Identify(nerve, model::LidocaineIndex + 1);
    QVERIFY(found);
    QCOMPARE(student::ProfileName(*found), student::ProfileName(kind));
}

QTEST_GUILESS_MAIN(IdentifyProfilesTest)
#include "IdentifyProfilesTest.moc"
