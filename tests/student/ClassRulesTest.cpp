// The class's rules: which IDs a class takes and when two are one student (and so one nerve),
// the unknowns a class draws, and the names of the profiles.
#include <QtTest>

#include <set>

#include "ClassRules.h"
#include "StudentPreparation.h"

using namespace tavrel;
using namespace tavrel::student;

namespace {

// Keeps only the compound of each drawn unknown, in draw order, which is the form
// TClassInfo::Compounds holds.
std::vector<model::TCompound> Compounds(const std::vector<TUnknown>& unknowns) {
    std::vector<model::TCompound> c;
    for (const TUnknown& u : unknowns)
        c.push_back(u.Compound);
    return c;
}

} // namespace

class ClassRulesTest : public QObject {
    Q_OBJECT
private slots:
    void idsIgnoreCase();
    void unknownsCoverTheProfiles();
    void profileNames_data();
    void profileNames();
    void studentIds_data();
    void studentIds();
};

void ClassRulesTest::idsIgnoreCase() {
    TClassInfo info;
    info.Seed = 99;
    info.Compounds = Compounds(DrawUnknowns(99, 4));
    // The reference spelling mixes cases. Every spelling below must give the same factors, and the
    // last one also has a space and a tab around it, so StudentFactors both folds case and strips
    // those blanks.
    const model::TPreparationFactors upper = StudentFactors(info, "S017-ab.c_D");
    for (const char* typed : {"s017-ab.c_d", "S017-AB.C_D", " s017-Ab.C_d\t"}) {
        const model::TPreparationFactors f = StudentFactors(info, typed);
        // Only a sample of the factors is compared: Size, GLeak, TTXEC50 and the EC50_GNa of the
        // last extra drug.
        QCOMPARE(f.Size, upper.Size);
        QCOMPARE(f.GLeak, upper.GLeak);
        QCOMPARE(f.TTXEC50, upper.TTXEC50);
        QCOMPARE(f.ExtraDrugs.back().EC50_GNa, upper.ExtraDrugs.back().EC50_GNa);
    }
    // Unlike the loop above, no spelling here has blanks around it, so SameStudentId is checked on
    // case alone.
    for (const char* typed : {"s017-ab.c_d", "S017-AB.C_D", "s017-Ab.C_d"})
        QVERIFY(SameStudentId(typed, "S017-ab.c_D"));
    // The nerve is drawn from the folded ID: the one the teacher's S017-AB.C_D has always had.
    QCOMPARE(upper.Size, model::StudentFactors(99, {}, info.Compounds, "S017-AB.C_D").Size);
    QCOMPARE(FoldedStudentId("s017-ab.c_d"), std::string("S017-AB.C_D"));
    // Only ASCII letters fold: the bytes of other characters stay, so no locale enters.
    QCOMPARE(FoldedStudentId("\xc3\xa4z@["), std::string("\xc3\xa4Z@["));
    // Folding must not join IDs that differ in length or punctuation: a prefix is another student,
    // and an underscore is not a dash.
    QVERIFY(!SameStudentId("S01", "S010"));
    QVERIFY(!SameStudentId("S0_1", "S0-1"));
}

void ClassRulesTest::unknownsCoverTheProfiles() {
    const auto unknowns = DrawUnknowns(4242, 6);
    QCOMPARE(int(unknowns.size()), 6);
    std::set<model::TCompoundProfile> firstFour;
    for (int i = 0; i < 4; i++)
        firstFour.insert(unknowns[i].Profile);
    QCOMPARE(int(firstFour.size()), 4);
    const char* names[] = {"X", "Y", "Z", "W", "V", "U"};
    for (int i = 0; i < 6; i++) {
        const TUnknown& u = unknowns[i];
        QCOMPARE(u.Compound.Name, std::string(names[i]));
        // A potency exists exactly for the profiles that act: NoEffect has none, and every other
        // profile has one.
        QCOMPARE(u.PotencyM.has_value(), u.Profile != model::TCompoundProfile::NoEffect);
        if (u.PotencyM) {
            const auto [lo, hi] = model::PotencyRange(u.Profile);
            QVERIFY(*u.PotencyM >= lo * 0.99 && *u.PotencyM <= hi * 1.01);
        }
        // The drawn compound must equal the one MakeCompound builds from its name, profile and
        // potency, with 0 passed as the potency of NoEffect.
        QVERIFY(u.Compound == model::MakeCompound(names[i], u.Profile, u.PotencyM.value_or(0)));
    }
    // The same seed draws the same unknowns; another seed others.
    const auto again = DrawUnknowns(4242, 6);
    for (int i = 0; i < 6; i++)
        QVERIFY(again[i].Compound == unknowns[i].Compound);
    // Another seed need only change one of the first unknown's two EC50s.
    QVERIFY(DrawUnknowns(4243, 4)[0].Compound.EC50Na != unknowns[0].Compound.EC50Na ||
            DrawUnknowns(4243, 4)[0].Compound.EC50K != unknowns[0].Compound.EC50K);
    // A count above MaxUnknowns is cut to it, and a negative count draws nothing.
    QCOMPARE(int(DrawUnknowns(1, 500).size()), MaxUnknowns);
    QVERIFY(DrawUnknowns(1, -3).empty());
}

void ClassRulesTest::profileNames_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<int>("profile"); // -1: none
    // The profile column holds the enum's integer value. Names match whatever their letter case
    // and their blanks around or between words, but only whole: a drug's name or the leading part
    // of a profile name gives none.
    QTest::newRow("exact") << "sodium channel blocker" << 0;
    QTest::newRow("case and blanks") << "  Use-Dependent   Sodium channel BLOCKER " << 1;
    QTest::newRow("potassium") << "potassium channel blocker" << 2;
    QTest::newRow("none") << "no effect" << 3;
    QTest::newRow("a drug's name") << "TTX" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("part") << "sodium channel" << -1;
}

void ClassRulesTest::profileNames() {
    QFETCH(QString, given);
    QFETCH(int, profile);
    const auto p = ProfileFromName(given.toStdString());
    QCOMPARE(p ? static_cast<int>(*p) : -1, profile);
    // Each match must survive a round trip: the name ProfileName gives parses back to the same
    // profile.
    if (p)
        QCOMPARE(ProfileFromName(ProfileName(*p)), p);
}

void ClassRulesTest::studentIds_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "s1234567" << true;
    QTest::newRow("dots dashes") << "mary.o-brien_2" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("leading dot") << ".hidden" << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("blank") << "a b" << false;
    QTest::newRow("umlaut") << "jürgen" << false;
    QTest::newRow("64") << QString(64, 'a') << true;
    QTest::newRow("65") << QString(65, 'a') << false;
}

void ClassRulesTest::studentIds() {
    QFETCH(QString, id);
    QFETCH(bool, valid);
    // toStdString gives UTF-8, so the umlaut reaches ValidStudentId as two bytes for one letter,
    // and the 64 and 65 rows are that many bytes.
    QCOMPARE(ValidStudentId(id.toStdString()), valid);
}

QTEST_GUILESS_MAIN(ClassRulesTest)
#include "ClassRulesTest.moc"
