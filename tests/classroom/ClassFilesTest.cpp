// The teacher's key: a round trip, keys of an earlier version, and a clean error for every kind
// of damage. The class file and the answers file read by their names as the window and the
// scripts read them, with the reasons in their words, and the one nerve of a student that the
// session and the class's true answers share.
#include <QtTest>

#include <cstring>

#include "Answers.h"
#include "ClassFile.h"
#include "ClassKey.h"
#include "ClassSession.h"
#include "TestFiles.h"
#include "TrueAnswers.h"

using namespace tavrel;
using namespace tavrel::classroom;

namespace {

TClassKey SampleKey() {
    TClassKey key;
    key.Class.Name = "Physiologie 2b – Gruppe Ä";
    key.Class.Seed = 0xFEDCBA9876543210ull; // beyond what a JSON number holds exactly
    key.Class.Variation.Size = 0.07;
    key.Unknowns = student::DrawUnknowns(key.Class.Seed, 5);
    for (const student::TUnknown& u : key.Unknowns)
        key.Class.Compounds.push_back(u.Compound);
    key.Tolerance = 0.12;
    key.Students.insert("S001", {{ThresholdQuantity, 5.123456789e-9 * 1e9},
                                 {RheobaseQuantity, 2.5},
                                 {ChronaxieQuantity, 0.7},
                                 {"X.ic50_M", 1.0 / 3.0 * 1e-7}});
    key.Students.insert("S002", {{ThresholdQuantity, 6.0}});
    return key;
}

} // namespace

class ClassFilesTest : public QObject {
    Q_OBJECT
private slots:
    void earlierKeysRead();
    void keyRoundTrip();
    void damagedKeys_data();
    void damagedKeys();
    void filesByNameSayWhatIsWrong();
    void sessionAndTruthShareTheNerve();
};

void ClassFilesTest::earlierKeysRead() {
    // A key of version 1: no capacitance CV, read as none.
    QString error;
    TClassKey key = SampleKey();
    key.Class.Variation.Capacitance = 0;
    QJsonObject root = QJsonDocument::fromJson(KeyJson(key)).object();
    root["version"] = 1;
    QJsonObject variation = root["variation"].toObject();
    variation.remove("capacitance_cv");
    root["variation"] = variation;
    const auto back = ParseKey(QJsonDocument(root).toJson(), &error);
    QVERIFY2(back, qPrintable(error));
    QVERIFY(back->Class == key.Class);
    // A key of the present version must have it.
    root["version"] = KeyFormatVersion;
    QVERIFY(!ParseKey(QJsonDocument(root).toJson(), &error));
    QVERIFY2(error.contains("capacitance_cv"), qPrintable(error));
}

void ClassFilesTest::keyRoundTrip() {
    const TClassKey key = SampleKey();
    const QByteArray json = KeyJson(key);
    // Readable by anyone's tools: the members the teacher's tools rely on, in plain JSON.
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    QCOMPARE(root.value("unknowns").toArray().at(0).toObject().value("name").toString(),
             QStringLiteral("X"));
    QCOMPARE(root.value("unknowns").toArray().at(0).toObject().value("profile").toString(),
             QString::fromUtf8(student::ProfileName(key.Unknowns[0].Profile)));
    QCOMPARE(
        root.value("students").toObject().value("S001").toObject().value("rheobase_nA").toDouble(),
        2.5);
    QString error;
    const auto back = ParseKey(json, &error);
    QVERIFY2(back, qPrintable(error));
    // Every bit comes back: the class (64-bit seed, EC50s) rebuilds the same nerves.
    QVERIFY(back->Class == key.Class);
    QCOMPARE(back->Tolerance, key.Tolerance);
    QCOMPARE(back->Students, key.Students);
    QCOMPARE(int(back->Unknowns.size()), int(key.Unknowns.size()));
    for (size_t i = 0; i < key.Unknowns.size(); i++) {
        QCOMPARE(back->Unknowns[i].Profile, key.Unknowns[i].Profile);
        QCOMPARE(back->Unknowns[i].PotencyM, key.Unknowns[i].PotencyM);
    }
}

void ClassFilesTest::damagedKeys_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("reason");
    const QByteArray good = KeyJson(SampleKey());
    auto edited = [&](const char* from, const char* to) {
        QByteArray j = good;
        const qsizetype at = j.indexOf(from);
        Q_ASSERT(at >= 0);
        return j.replace(at, qsizetype(std::strlen(from)), to);
    };
    QTest::newRow("empty") << QByteArray() << "not valid JSON";
    QTest::newRow("cut short") << good.left(good.size() / 2) << "not valid JSON";
    QTest::newRow("a list") << QByteArray("[1,2]") << "not a class key";
    QTest::newRow("other format") << edited("tavrel class key", "something else")
                                  << "not a class key";
    QTest::newRow("version") << edited("\"version\": 2", "\"version\": 3") << "another version";
    QTest::newRow("seed") << edited("\"seed\": \"", "\"seed\": \"x") << "\"seed\"";
    QTest::newRow("profile") << edited("blocker\"", "blocker?\"") << "none of the four";
    QTest::newRow("tolerance") << edited("\"tolerance\": 0.12", "\"tolerance\": -1")
                               << "\"tolerance\"";
    QTest::newRow("potency text") << edited("\"ec50_k_M\": ", "\"ec50_k_M\": \"a\", \"z\": ")
                                  << "\"ec50_k_M\"";
    QTest::newRow("student id") << edited("\"S002\"", "\"../x\"") << "not valid";
    QTest::newRow("student ids alike but for case")
        << edited("\"S002\"", "\"s001\"") << "the student IDs S001 and s001 differ only in case";
    QTest::newRow("student value")
        << edited("\"threshold_nA\": 6", "\"threshold_nA\": \"6\"") << "not a number";
    QTest::newRow("compound name")
        << edited("\"name\": \"X\"", "\"name\": \"TTX\"") << "names a compound wrongly";
}

void ClassFilesTest::damagedKeys() {
    QFETCH(QByteArray, json);
    QFETCH(QString, reason);
    QString error;
    QVERIFY(!ParseKey(json, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
}

void ClassFilesTest::filesByNameSayWhatIsWrong() {
    QTemporaryDir dir;
    // A class file: written and read back by name; damage named after the file.
    const QString file = dir.filePath("Lab.tvclass");
    const student::TClassInfo info = SampleKey().Class;
    QVERIFY(WriteClassFile(file, info));
    QString error;
    const auto read = ReadClassFile(file, &error);
    QVERIFY2(read && *read == info, qPrintable(error));
    QByteArray bytes = testing::ReadAll(file);
    bytes[30] = char(bytes[30] ^ 1);
    testing::WriteAll(file, bytes);
    QVERIFY(!ReadClassFile(file, &error));
    QCOMPARE(error, file + ": the class file is damaged (its checksum does not match)");
    testing::WriteAll(file, QByteArray(int(student::MaxClassFileBytes) + 1, 'x'));
    QVERIFY(!ReadClassFile(file, &error));
    QCOMPARE(error, file + ": the file is too large");
    QVERIFY(!ReadClassFile(dir.filePath("none.tvclass"), &error));
    QVERIFY2(error.startsWith(dir.filePath("none.tvclass") + ": ") &&
                 error.contains("No such file"),
             qPrintable(error));

    // An answers file: read for its student; a row's fault named with its line.
    const QString answers = dir.filePath("S1.csv");
    testing::WriteAll(answers, "s1,threshold_nA,5.2\ns1,X.identity,no effect\n");
    const auto given = ReadAnswersFile(answers, "S1", &error);
    QVERIFY2(given, qPrintable(error));
    QCOMPARE(*given->Values.at("threshold_nA").Number, 5.2);
    testing::WriteAll(answers, "S1,a,1\nS2,b,2\n");
    QVERIFY(!ReadAnswersFile(answers, "S1", &error));
    QCOMPARE(error, answers + ": line 2: the row names student S2, not S1");
    testing::WriteAll(answers, QByteArray(int(student::MaxAnswersBytes) + 1, 'a'));
    QVERIFY(!ReadAnswersFile(answers, "S1", &error));
    QCOMPARE(error, answers + ": the file is too large");
}

void ClassFilesTest::sessionAndTruthShareTheNerve() {
    // The nerve a student works on in the session is the one the class's true answers are
    // measured on: the same factors and the same lidocaine block, whatever the ID's case.
    const student::TClassInfo info = SampleKey().Class;
    TExperimentCore core;
    ApplyStudent(core, info, " s017 ");
    const model::TPreparation truth = StudentNerve(info, "S017");
    const model::TPreparationFactors& a = core.Preparation().Factors;
    const model::TPreparationFactors& b = truth.Factors;
    QCOMPARE(a.Size, b.Size);
    QCOMPARE(a.Capacitance, b.Capacitance);
    QCOMPARE(a.TTXEC50, b.TTXEC50);
    QCOMPARE(int(a.ExtraDrugs.size()), int(b.ExtraDrugs.size()));
    QCOMPARE(a.ExtraDrugs.back().Kd_Inactivated, b.ExtraDrugs.back().Kd_Inactivated);
    QCOMPARE(core.AnaestheticBlock(), truth.AnaestheticBlock());
    QCOMPARE(core.AnaestheticBlock(), model::TAnaesthesticBlock::UseDependent);
    // The session carries the class file as written for the students, and the ID as typed.
    QVERIFY(core.ClassSession());
    QCOMPARE(core.ClassSession()->ClassFile.toStdString(), student::ClassFileBytes(info));
    QCOMPARE(core.ClassSession()->StudentId, QStringLiteral("s017"));
    QCOMPARE(SessionTitle(*core.ClassSession()),
             QStringLiteral("Physiologie 2b – Gruppe Ä – s017"));
}

QTEST_GUILESS_MAIN(ClassFilesTest)
#include "ClassFilesTest.moc"
