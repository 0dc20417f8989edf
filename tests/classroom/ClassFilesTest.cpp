// The class file, the key and the answers file: round trips, what the student's file must not
// reveal, and a clean error for every kind of damage.
#include <QtTest>

#include <cstring>

#include "Answers.h"
#include "ClassFile.h"
#include "ClassKey.h"

using namespace tavrel;
using namespace tavrel::classroom;

namespace {

TClassKey SampleKey() {
    TClassKey key;
    key.Class.Name = QStringLiteral("Physiologie 2b – Gruppe Ä");
    key.Class.Seed = 0xFEDCBA9876543210ull; // beyond what a JSON number holds exactly
    key.Class.Variation.Size = 0.07;
    key.Unknowns = model::DrawUnknowns(key.Class.Seed, 5);
    for (const model::TUnknown& u : key.Unknowns)
        key.Class.Compounds.push_back(u.Compound);
    key.Tolerance = 0.12;
    key.Students.insert("S001", {{ThresholdQuantity, 5.123456789e-9 * 1e9},
                                 {RheobaseQuantity, 2.5},
                                 {ChronaxieQuantity, 0.7},
                                 {"X.ic50_M", 1.0 / 3.0 * 1e-7}});
    key.Students.insert("S002", {{ThresholdQuantity, 6.0}});
    return key;
}

QByteArray Replaced(QByteArray bytes, qsizetype at, char value) {
    bytes[at] = value;
    return bytes;
}

} // namespace

class ClassFilesTest : public QObject {
    Q_OBJECT
private slots:
    void classFileRoundTrip();
    void earlierClassFilesKeepTheirNerves();
    void classFileRevealsNothing();
    void damagedClassFiles_data();
    void damagedClassFiles();
    void keyRoundTrip();
    void damagedKeys_data();
    void damagedKeys();
    void answers_data();
    void answers();
};

void ClassFilesTest::classFileRoundTrip() {
    const TClassInfo info = SampleKey().Class;
    for (uint32_t salt : {0u, 1u, 0xFFFFFFFFu}) {
        QString error;
        const auto back = ParseClassFile(ClassFileBytes(info, salt), &error);
        QVERIFY2(back, qPrintable(error));
        QVERIFY(*back == info);
    }
    QTemporaryDir dir;
    const QString file = dir.filePath("c.tvclass");
    QVERIFY(WriteClassFile(file, info));
    QString error;
    const auto read = ReadClassFile(file, &error);
    QVERIFY2(read, qPrintable(error));
    QVERIFY(*read == info);
    // The student's nerve from the file is the nerve from the key's class.
    const auto a = StudentFactors(*read, " S001 ");
    const auto b = model::StudentFactors(info.Seed, info.Variation, info.Compounds, "S001");
    QCOMPARE(a.Size, b.Size);
    QCOMPARE(a.ExtraDrugs.size(), b.ExtraDrugs.size());
}

void ClassFilesTest::earlierClassFilesKeepTheirNerves() {
    // A class file of version 1, from before the capacitance varied (class "Old class", seed
    // 12345, two unknowns), as handed out then and as embedded in its students' recordings.
    const QByteArray v1 = QByteArray::fromHex(
        "5456434c4153531a01000000630000008400000050f6b5595bc13efebaba9128ba7656765d91c659408f1f4c"
        "99b3c47a634beb97b4b7bed4817bf291fc995a13cdcfbc2d81841b74a31eb665ca391bc0d315e8907d38ddc5"
        "f90976024316e86d8fc7f6683b58996c8b8f8ce2b5c6919a7dd77762199f831beede006d439830ca41b50b34"
        "7ba0798be8665aa7b1a63595436532fb7a684861014064cfa68f4fa1");
    QString error;
    const auto info = ParseClassFile(v1, &error);
    QVERIFY2(info, qPrintable(error));
    QCOMPARE(info->Name, QStringLiteral("Old class"));
    QCOMPARE(info->Variation.Capacitance, 0.0);
    // Its students get the nerves they had: these factors are those the class was made with.
    const model::TPreparationFactors f = StudentFactors(*info, "S001");
    QCOMPARE(f.Capacitance, 1.0);
    QCOMPARE(f.Size, 0.93493164288305064);
    QCOMPARE(f.GLeak, 0.85697139866369487);
    QCOMPARE(f.ExtraDrugs.at(0).EC50_GNa, 0.00010996729542966932f);
    // Written again it is a file of the present version that reads back the same.
    const auto again = ParseClassFile(ClassFileBytes(*info, 5), &error);
    QVERIFY2(again, qPrintable(error));
    QVERIFY(*again == *info);

    // A key of version 1 likewise: no capacitance CV, read as none.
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

void ClassFilesTest::classFileRevealsNothing() {
    const TClassKey key = SampleKey();
    const QByteArray bytes = ClassFileBytes(key.Class, 12345);
    for (int p = 0; p < model::NumCompoundProfiles; p++)
        QVERIFY(!bytes.contains(model::ProfileName(static_cast<model::TCompoundProfile>(p))));
    QVERIFY(!bytes.contains("Compound"));
    QVERIFY(!bytes.contains("Physiologie"));
    for (const model::TUnknown& u : key.Unknowns) {
        if (!u.PotencyM)
            continue;
        for (double v : {*u.PotencyM, std::min(u.Compound.EC50Na, u.Compound.EC50K)}) {
            char raw[8];
            std::memcpy(raw, &v, 8);
            QVERIFY(!bytes.contains(QByteArray(raw, 8)));
            QVERIFY(!bytes.contains(QByteArray::number(v, 'g', 3)));
        }
    }
}

void ClassFilesTest::damagedClassFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    TClassKey key = SampleKey();
    const QByteArray good = ClassFileBytes(key.Class, 77);
    QTest::newRow("empty") << QByteArray() << "not a class file";
    QTest::newRow("a recording") << QByteArray("NPOINTS=0\r\n") << "not a class file";
    QTest::newRow("header only") << good.left(20) << "cut short";
    QTest::newRow("cut short") << good.left(good.size() - 9) << "cut short";
    QTest::newRow("one byte changed") << Replaced(good, 30, good[30] ^ 0x01) << "checksum";
    QTest::newRow("checksum changed")
        << Replaced(good, good.size() - 1, good.back() ^ 0x40) << "checksum";
    QTest::newRow("bytes after the end") << good + QByteArray("x") << "after its end";
    QTest::newRow("newer version") << Replaced(good, 8, ClassFileVersion + 1) << "newer version";
    QTest::newRow("version 0") << Replaced(good, 8, 0) << "format is unknown";
    QTest::newRow("absurd length") << Replaced(good, 19, 0x7F) << "size is impossible";

    // Damage that keeps the checksum right: values out of range, written as a file would be.
    TClassInfo bad = key.Class;
    bad.Variation.GNa = 0.9;
    QTest::newRow("variation") << ClassFileBytes(bad, 1) << "variation is out of range";
    bad = key.Class;
    bad.Compounds[0].EC50Na = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("NaN potency") << ClassFileBytes(bad, 1) << "out of range";
    bad = key.Class;
    bad.Compounds[1].Name = "TTX";
    QTest::newRow("a table name") << ClassFileBytes(bad, 1) << "names a compound wrongly";
    bad = key.Class;
    bad.Compounds[1].Name = bad.Compounds[0].Name;
    QTest::newRow("a name twice") << ClassFileBytes(bad, 1) << "names a compound wrongly";
    bad = key.Class;
    bad.Name.clear();
    QTest::newRow("no name") << ClassFileBytes(bad, 1) << "not valid text";
    bad = key.Class;
    bad.Compounds.resize(25, bad.Compounds[0]);
    QTest::newRow("too many compounds") << ClassFileBytes(bad, 1) << "too many compounds";
}

void ClassFilesTest::damagedClassFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QString error;
    QVERIFY(!ParseClassFile(bytes, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
}

void ClassFilesTest::keyRoundTrip() {
    const TClassKey key = SampleKey();
    const QByteArray json = KeyJson(key);
    // Readable by anyone's tools: the members the teacher's tools rely on, in plain JSON.
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    QCOMPARE(root.value("unknowns").toArray().at(0).toObject().value("name").toString(),
             QStringLiteral("X"));
    QCOMPARE(root.value("unknowns").toArray().at(0).toObject().value("profile").toString(),
             QString::fromUtf8(model::ProfileName(key.Unknowns[0].Profile)));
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

void ClassFilesTest::answers_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("error"); // empty: reads
    QTest::addColumn<int>("count");
    QTest::newRow("plain") << QByteArray("S1,threshold_nA,5.2\nS1,X.identity,no effect\n") << ""
                           << 2;
    QTest::newRow("header, CRLF, BOM, quotes")
        << QByteArray("\xEF\xBB\xBFstudent_id,quantity,value\r\nS1,\"X.identity\",\"sodium "
                      "channel blocker\"\r\nS1,chronaxie_ms,\"0,8\"\r\n\r\n")
        << "" << 2;
    QTest::newRow("the ID in another case")
        << QByteArray("s1,threshold_nA,5.2\nS1,X.identity,no effect\n") << "" << 2;
    QTest::newRow("empty") << QByteArray() << "no answers" << 0;
    QTest::newRow("header only") << QByteArray("student_id,quantity,value\n") << "no answers" << 0;
    QTest::newRow("two columns") << QByteArray("S1,threshold_nA\n") << "line 1: expected three"
                                 << 0;
    QTest::newRow("open quote") << QByteArray("S1,rheobase_nA,\"2.5\n") << "not closed" << 0;
    QTest::newRow("another student")
        << QByteArray("S1,a,1\nS2,b,2\n") << "line 2: the row names student S2" << 0;
    QTest::newRow("twice") << QByteArray("S1,a,1\nS1,b,1\nS1,a,2\n")
                           << "line 3: a is given twice (first on line 1)" << 0;
    QTest::newRow("binary") << QByteArray("S1,a,\0\x01", 7) << "not text" << 0;
    QTest::newRow("not UTF-8") << QByteArray("S1,a,\xFF\xFE\n") << "not UTF-8" << 0;
    QTest::newRow("too large") << QByteArray(MaxAnswersBytes + 1, 'a') << "too large" << 0;
}

void ClassFilesTest::answers() {
    QFETCH(QByteArray, csv);
    QFETCH(QString, error);
    QFETCH(int, count);
    QString why;
    const auto a = ParseAnswers(csv, "S1", &why);
    if (!error.isEmpty()) {
        QVERIFY(!a);
        QVERIFY2(why.contains(error), qPrintable(why));
        return;
    }
    QVERIFY2(a, qPrintable(why));
    QCOMPARE(int(a->Values.size()), count);
    QCOMPARE(a->StudentId, QStringLiteral("S1"));
    if (a->Values.contains("chronaxie_ms"))
        QCOMPARE(*a->Values.value("chronaxie_ms").Number, 0.8);
    const TAnswer id = a->Values.value("X.identity");
    QVERIFY(!id.Number);
    QVERIFY(model::ProfileFromName(id.Text.toStdString()));
}

QTEST_GUILESS_MAIN(ClassFilesTest)
#include "ClassFilesTest.moc"
