// The class file: the bytes it has always had, round trips, what the student's file must not
// reveal, a clean error for every kind of damage, and files that are no class file.
#include <QtTest>

#include <cstring>
#include <limits>

#include <sys/stat.h>

#include "ClassFileCodec.h"
#include "ClassRules.h"
#include "StudentPreparation.h"
#include "TestFiles.h"

using namespace tavrel;
using namespace tavrel::student;

namespace {

// A class with a name beyond ASCII, a seed beyond what a double holds and five unknowns.
TClassInfo SampleClass() {
    TClassInfo info;
    info.Name = "Physiologie 2b \u2013 Gruppe \u00c4";
    info.Seed = 0xFEDCBA9876543210ull;
    info.Variation.Size = 0.07;
    for (const TUnknown& u : DrawUnknowns(info.Seed, 5))
        info.Compounds.push_back(u.Compound);
    return info;
}

std::string Hex(const std::string& bytes) {
    return QByteArray::fromStdString(bytes).toHex().toStdString();
}

std::string Replaced(std::string bytes, size_t at, char value) {
    bytes[at] = value;
    return bytes;
}

std::filesystem::path Path(const QString& s) {
    return QFile::encodeName(s).toStdString();
}

} // namespace

Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(tavrel::student::TClassFileFault)

class ClassFileCodecTest : public QObject {
    Q_OBJECT
private slots:
    void bytesAsTheyHaveAlwaysBeen();
    void roundTrip();
    void earlierClassFilesKeepTheirNerves();
    void revealsNothing();
    void longNamesAreCutAtACharacter();
    void damaged_data();
    void damaged();
    void filesThatAreNoClassFile();
};

void ClassFileCodecTest::bytesAsTheyHaveAlwaysBeen() {
    // Class files handed out and the copies in the students' recordings are these bytes: the
    // same class and salt must give them byte for byte.
    const TClassInfo info = SampleClass();
    QCOMPARE(Hex(ClassFileBytes(info, 77)),
             std::string("5456434c4153531a020000004d0000000b010000ace8fedf3721e88836eeb78bcdea9495f"
                         "1b157006bdcd794"
                         "01bad07f8693659d480c097ba28cf40fbd879f880990562d51eadf289e821d0d0e1dd7914"
                         "6867913e54b4cac"
                         "0984423bb51c965b0d2792e60aad058548bccec3919a8b6ab3b75b8c6c1b48716494d709f"
                         "eb9af741aac17fa"
                         "10d6ced67290125603477598b9e484ecf32cc4c2c5320a17b696038200fa1edb7cee355a3"
                         "fa2baa64bdf9ac7"
                         "6b7cf302d9c4d818ad41a0a53b5d8826384410c803adcb1ff4c88a89d91fdf7db05e7bee8"
                         "44a9e634876f907"
                         "b8ab34eb5e6a6014a6325453068b63bbec7486d339ad098333d626fc4ab9e94264a25539e"
                         "8a5b96868943010"
                         "ae0080ed2e2593b7b0418e23ede69a63ec371de66615bf70bada532f4d841e"));
    // The salt the class's own seed gives, as the file written and the sessions' copies have it.
    QCOMPARE(Hex(ClassFileBytes(info)),
             std::string("5456434c4153531a02000000e0ee3a380b0100001727f1037e65e27aed8ec182768f560fe"
                         "9ae46488fa6398d"
                         "40970fa776c22d5e3f3db7aa3c789d09b7d5a808508bc19140ac1a5b2c4e4421b5271d1c3"
                         "52e0b01c1e1c076"
                         "177fcf86e08e28227e1b383e72ff5d3b9f2c458875b66e5cfd2807dab64c209ad84d050ed"
                         "ccc1751916184f9"
                         "ca1ec93fa79b683047f96fb173ce9e5e9aefd183406b5fcd3be0abe18415468184aded67b"
                         "513581967ca3b99"
                         "cb00fe893f9a1c7e44dfd55d8e396218a9b55b1a77b4a7dc08eca423b2a1228d2a3ae7646"
                         "f43e6cd76892557"
                         "24959bd469b505bda7f09b9230f78ca1fa102e084613b7becbb55b564cace3c6d44b84a9a"
                         "8557f5113e9ac76"
                         "cc33df97d11e533b5370d59192145ab9e0f88f62e43851545261761f9000c8"));
}

void ClassFileCodecTest::roundTrip() {
    const TClassInfo info = SampleClass();
    for (uint32_t salt : {0u, 1u, 0xFFFFFFFFu}) {
        TClassFileFault fault{};
        const auto back = ParseClassFile(ClassFileBytes(info, salt), &fault);
        QVERIFY2(back, ClassFileFaultText(fault));
        QVERIFY(*back == info);
    }
    QTemporaryDir dir;
    const QString file = dir.filePath("c.tvclass");
    QVERIFY(WriteClassFile(Path(file), info));
    QCOMPARE(testing::ReadAll(file).toStdString(), ClassFileBytes(info));
    TClassFileError error;
    const auto read = ReadClassFile(Path(file), &error);
    QVERIFY2(read, ClassFileErrorText(error).c_str());
    QVERIFY(*read == info);
}

void ClassFileCodecTest::earlierClassFilesKeepTheirNerves() {
    // A class file of version 1, from before the capacitance varied (class "Old class", seed
    // 12345, two unknowns), as handed out then and as embedded in its students' recordings.
    const std::string v1 =
        QByteArray::fromHex("5456434c4153531a01000000630000008400000050f6b5595bc13efebaba9128ba7656"
                            "765d91c659408f1f4c"
                            "99b3c47a634beb97b4b7bed4817bf291fc995a13cdcfbc2d81841b74a31eb665ca391b"
                            "c0d315e8907d38ddc5"
                            "f90976024316e86d8fc7f6683b58996c8b8f8ce2b5c6919a7dd77762199f831beede00"
                            "6d439830ca41b50b34"
                            "7ba0798be8665aa7b1a63595436532fb7a684861014064cfa68f4fa1")
            .toStdString();
    TClassFileFault fault{};
    const auto info = ParseClassFile(v1, &fault);
    QVERIFY2(info, ClassFileFaultText(fault));
    QCOMPARE(info->Name, std::string("Old class"));
    QCOMPARE(info->Variation.Capacitance, 0.0);
    // Its students get the nerves they had: these factors are those the class was made with.
    const model::TPreparationFactors f = StudentFactors(*info, "S001");
    QCOMPARE(f.Capacitance, 1.0);
    QCOMPARE(f.Size, 0.93493164288305064);
    QCOMPARE(f.GLeak, 0.85697139866369487);
    QCOMPARE(f.ExtraDrugs.at(0).EC50_GNa, 0.00010996729542966932f);
    // Written again it is a file of the present version that reads back the same.
    const auto again = ParseClassFile(ClassFileBytes(*info, 5), &fault);
    QVERIFY2(again, ClassFileFaultText(fault));
    QVERIFY(*again == *info);
}

void ClassFileCodecTest::revealsNothing() {
    const uint64_t seed = SampleClass().Seed;
    const std::vector<TUnknown> unknowns = DrawUnknowns(seed, 5);
    const QByteArray bytes = QByteArray::fromStdString(ClassFileBytes(SampleClass(), 12345));
    for (int p = 0; p < model::NumCompoundProfiles; p++)
        QVERIFY(!bytes.contains(ProfileName(static_cast<model::TCompoundProfile>(p))));
    QVERIFY(!bytes.contains("Compound"));
    QVERIFY(!bytes.contains("Physiologie"));
    for (const TUnknown& u : unknowns) {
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

void ClassFileCodecTest::longNamesAreCutAtACharacter() {
    // A name past the limit is cut where a character ends, never inside one: a cut that split a
    // character would make a file no student could open.
    TClassInfo info = SampleClass();
    info.Name = std::string(MaxClassNameBytes - 1, 'a') + "\u00e4\u00e4"; // 203 bytes
    TClassFileFault fault{};
    const auto back = ParseClassFile(ClassFileBytes(info, 3), &fault);
    QVERIFY2(back, ClassFileFaultText(fault));
    QCOMPARE(back->Name, std::string(MaxClassNameBytes - 1, 'a'));
    info.Name = std::string(MaxClassNameBytes - 2, 'a') + "\u00e4\u00e4";
    QCOMPARE(ParseClassFile(ClassFileBytes(info, 3), &fault)->Name,
             std::string(MaxClassNameBytes - 2, 'a') + "\u00e4");
}

void ClassFileCodecTest::damaged_data() {
    QTest::addColumn<std::string>("bytes");
    QTest::addColumn<TClassFileFault>("fault");
    QTest::addColumn<QString>("reason");
    const TClassInfo sample = SampleClass();
    const std::string good = ClassFileBytes(sample, 77);
    using F = TClassFileFault;
    QTest::newRow("empty") << std::string() << F::NotAClassFile << "not a class file";
    QTest::newRow("a recording") << std::string("NPOINTS=0\r\n") << F::NotAClassFile
                                 << "not a class file";
    QTest::newRow("header only") << good.substr(0, 20) << F::CutShort << "cut short";
    QTest::newRow("cut short") << good.substr(0, good.size() - 9) << F::CutShort << "cut short";
    QTest::newRow("one byte changed")
        << Replaced(good, 30, char(good[30] ^ 0x01)) << F::ChecksumMismatch << "checksum";
    QTest::newRow("checksum changed") << Replaced(good, good.size() - 1, char(good.back() ^ 0x40))
                                      << F::ChecksumMismatch << "checksum";
    QTest::newRow("bytes after the end") << good + "x" << F::BytesAfterEnd << "after its end";
    QTest::newRow("newer version")
        << Replaced(good, 8, char(ClassFileVersion + 1)) << F::NewerVersion << "newer version";
    QTest::newRow("version 0") << Replaced(good, 8, 0) << F::UnknownFormat << "format is unknown";
    QTest::newRow("absurd length")
        << Replaced(good, 19, 0x7F) << F::ImpossibleSize << "size is impossible";

    // Damage that keeps the checksum right: values out of range, written as a file would be.
    TClassInfo bad = sample;
    bad.Variation.GNa = 0.9;
    QTest::newRow("variation") << ClassFileBytes(bad, 1) << F::VariationOutOfRange
                               << "variation is out of range";
    bad = sample;
    bad.Compounds[0].EC50Na = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("NaN potency") << ClassFileBytes(bad, 1) << F::CompoundOutOfRange
                                 << "out of range";
    bad = sample;
    bad.Compounds[1].Name = "TTX";
    QTest::newRow("a table name") << ClassFileBytes(bad, 1) << F::CompoundNamedWrongly
                                  << "names a compound wrongly";
    bad = sample;
    bad.Compounds[1].Name = bad.Compounds[0].Name;
    QTest::newRow("a name twice") << ClassFileBytes(bad, 1) << F::CompoundNamedWrongly
                                  << "names a compound wrongly";
    bad = sample;
    bad.Name.clear();
    QTest::newRow("no name") << ClassFileBytes(bad, 1) << F::NameNotText << "not valid text";
    bad.Name = "Lab \xC3";
    QTest::newRow("a name cut inside a character")
        << ClassFileBytes(bad, 1) << F::NameNotText << "not valid text";
    bad.Name = "\xEF\xBB\xBFLab"; // a reader would drop the mark
    QTest::newRow("a name after a byte order mark")
        << ClassFileBytes(bad, 1) << F::NameNotText << "not valid text";
    bad = sample;
    bad.Compounds.resize(25, bad.Compounds[0]);
    QTest::newRow("too many compounds")
        << ClassFileBytes(bad, 1) << F::TooManyCompounds << "too many compounds";
    std::string longName(300, 'n');
    QTest::newRow("a text past its limit")
        << ClassFileOfPayload(std::string("\x2c\x01", 2) + longName, 1) << F::TextTooLong
        << "too long";
}

void ClassFileCodecTest::damaged() {
    QFETCH(std::string, bytes);
    QFETCH(TClassFileFault, fault);
    QFETCH(QString, reason);
    TClassFileFault found = TClassFileFault::None;
    QVERIFY(!ParseClassFile(bytes, &found));
    QCOMPARE(found, fault);
    QVERIFY2(QString::fromUtf8(ClassFileFaultText(found)).contains(reason),
             ClassFileFaultText(found));
}

void ClassFileCodecTest::filesThatAreNoClassFile() {
    QTemporaryDir dir;
    TClassFileError error;
    // Larger than any class file: refused before it is read.
    const QString big = dir.filePath("big.tvclass");
    testing::WriteAll(big, QByteArray(int(MaxClassFileBytes) + 1, 'x'));
    QVERIFY(!ReadClassFile(Path(big), &error));
    QCOMPARE(error.Fault, TClassFileFault::FileTooLarge);
    QCOMPARE(ClassFileErrorText(error), std::string("the file is too large"));
    // A pipe is never opened for reading (nobody writes to it: reading would wait for ever).
    const QString pipe = dir.filePath("pipe.tvclass");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QVERIFY(!ReadClassFile(Path(pipe), &error));
    QCOMPARE(error.Fault, TClassFileFault::Unreadable);
    QCOMPARE(error.Reading.Kind, OutcomeKind::NotRegularFile);
    QCOMPARE(ClassFileErrorText(error), error.Reading.Reason);
    // A missing file says which.
    QVERIFY(!ReadClassFile(Path(dir.filePath("none.tvclass")), &error));
    QCOMPARE(error.Fault, TClassFileFault::Unreadable);
    QVERIFY2(ClassFileErrorText(error).find("none.tvclass") != std::string::npos,
             ClassFileErrorText(error).c_str());
    // A file of the right size with the wrong bytes is what it is.
    const QString other = dir.filePath("other.tvclass");
    testing::WriteAll(other, "TVCLASS?");
    QVERIFY(!ReadClassFile(Path(other), &error));
    QCOMPARE(error.Fault, TClassFileFault::NotAClassFile);
}

QTEST_GUILESS_MAIN(ClassFileCodecTest)
#include "ClassFileCodecTest.moc"
