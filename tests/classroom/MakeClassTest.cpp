// Making a class: the students' true answers counted as they are measured, a cancelled run that
// leaves the folder as it was, and lists of IDs in which two IDs differ only in case.
#include <QtTest>

#include <atomic>
#include <vector>

#include "AllCores.h"
#include "MakeClass.h"
#include "TrueAnswers.h"

using namespace tavrel;
using namespace tavrel::classroom;

namespace {

QStringList Ids(int count) {
    QStringList ids;
    for (int i = 1; i <= count; i++)
        ids.append(QStringLiteral("S%1").arg(i, 3, 10, QChar('0')));
    return ids;
}

// Every file and folder in `dir`, hidden ones included (a left-over temporary file counts).
QStringList Contents(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                               QDir::NoDotAndDotDot);
}

// The protocols' truth, counting the students it measured.
TTrueValuesFn CountingTruth(std::atomic<int>& measured) {
    return [&measured](const TClassKey& key, const QStringList& ids, const protocols::TRun& run) {
        protocols::TRun counting = run;
        counting.Progress = [&measured, report = run.Progress](int done, int total) {
            ++measured;
            if (report)
                report(done, total);
        };
        return TrueValuesOfClass(key, ids, counting);
    };
}

// A class of `students` with one unknown, written to `dir`.
TMakeClassRequest Request(const QString& name, uint64_t seed, int students, const QString& dir) {
    TMakeClassRequest request;
    request.Name = name;
    request.Seed = seed;
    request.Unknowns = 1;
    request.OutDir = dir;
    request.StudentIds = Ids(students);
    return request;
}

} // namespace

class MakeClassTest : public QObject {
    Q_OBJECT
private slots:
    void progressCountsEveryStudent();
    void cancelHalfWayWritesNothing();
    void aClassFileThatFailsLeavesTheFolderAsItWas();
    void studentLists_data();
    void studentLists();
};

void MakeClassTest::progressCountsEveryStudent() {
    QTemporaryDir dir;
    const TMakeClassRequest request = Request("Counted", 12, 6, dir.path());
    std::vector<std::pair<int, int>> reports;
    std::atomic<int> measured{0};
    protocols::TRun run = testing::AllCores();
    run.Progress = [&](int done, int total) { reports.emplace_back(done, total); };
    QString error;
    const auto made = MakeClass(request, CountingTruth(measured), &error, run);
    QVERIFY2(made, qPrintable(error));
    // One report a student, from the worker threads one at a time, counting up to the class.
    QCOMPARE(int(reports.size()), 6);
    for (int i = 0; i < 6; i++)
        QCOMPARE(reports[static_cast<size_t>(i)], (std::pair{i + 1, 6}));
    QCOMPARE(made->Key.Students.keys(), request.StudentIds);
    QVERIFY(QFileInfo::exists(made->ClassFile) && QFileInfo::exists(made->KeyFile));
}

void MakeClassTest::cancelHalfWayWritesNothing() {
    QTemporaryDir dir;
    const TMakeClassRequest request = Request("Stopped", 13, 12, dir.path());
    std::atomic<bool> cancel{false};
    std::atomic<int> measured{0};
    protocols::TRun run = testing::AllCores();
    run.Cancel = &cancel;
    run.Progress = [&](int done, int) {
        if (done == 6)
            cancel = true;
    };
    QString error;
    QVERIFY(!MakeClass(request, CountingTruth(measured), &error, run));
    QVERIFY2(error.contains("cancelled"), qPrintable(error));
    QCOMPARE(Contents(dir.path()), QStringList());
    // The students still to start are skipped, not measured to the end; at most those already
    // running on the other cores finish.
    QVERIFY2(measured >= 6 && measured < 6 + testing::AllCoresThreads(),
             qPrintable(QString::number(measured)));

    // A key with half the class would mark the other half absent: none is made either.
    cancel = false;
    run.Progress = [&](int done, int) { cancel = done >= 3; };
    QVERIFY(!NewClassKey(request, CountingTruth(measured), &error, run));
}

void MakeClassTest::aClassFileThatFailsLeavesTheFolderAsItWas() {
    QTemporaryDir dir;
    // A folder where the class file should go: the class file cannot be written.
    QVERIFY(QDir(dir.path()).mkdir("Lab.tvclass"));
    const TMakeClassRequest request = Request("Lab", 14, 1, dir.path());
    const auto key = NewClassKey(request, {}, nullptr);
    QVERIFY(key);
    QString error;
    QVERIFY(!WriteClass(request, *key, &error));
    QVERIFY2(error.contains("Lab.tvclass"), qPrintable(error));
    QCOMPARE(Contents(dir.path()), QStringList{"Lab.tvclass"});

    // The key of an earlier class of that name stays as it was, byte for byte.
    const QByteArray earlier = "{\"the earlier class\": true}";
    QFile old(dir.filePath("Lab.tvkey"));
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write(earlier) == earlier.size());
    old.close();
    // Not replaced unless asked to; asked to, the earlier key is put back when the class file
    // fails.
    QVERIFY(!WriteClass(request, *key, &error));
    QVERIFY2(error.contains("exists already"), qPrintable(error));
    TMakeClassRequest replacing = request;
    replacing.Replace = true;
    QVERIFY(!WriteClass(replacing, *key, &error));
    QVERIFY2(error.contains("Lab.tvclass"), qPrintable(error));
    QCOMPARE(Contents(dir.path()), (QStringList{"Lab.tvclass", "Lab.tvkey"}));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), earlier);
}

void MakeClassTest::studentLists_data() {
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("error"); // empty: read
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("as typed") << QByteArray("S001\ns002 # late\n\n#x\n  Mary.O-Brien \n") << ""
                              << QStringList{"S001", "s002", "Mary.O-Brien"};
    QTest::newRow("twice") << QByteArray("S001\nS002\nS001\n") << "line 3: S001 is listed twice"
                           << QStringList();
    QTest::newRow("in another case")
        << QByteArray("S001\nab-7\ns001\n")
        << "line 3: S001 and s001 differ only in case; IDs ignore case" << QStringList();
    QTest::newRow("mixed case") << QByteArray("mary.o-brien\nMARY.O-BRIEN\n")
                                << "line 2: mary.o-brien and MARY.O-BRIEN" << QStringList();
    QTest::newRow("not an ID") << QByteArray("S001\nS 002\n") << "line 2: 'S 002' is not"
                               << QStringList();
}

void MakeClassTest::studentLists() {
    QFETCH(QByteArray, list);
    QFETCH(QString, error);
    QFETCH(QStringList, ids);
    QString why;
    const auto read = ParseStudentIds(list, &why);
    if (error.isEmpty()) {
        QVERIFY2(read, qPrintable(why));
        QCOMPARE(*read, ids);
        return;
    }
    QVERIFY(!read);
    QVERIFY2(why.contains(error), qPrintable(why));

    // Handed to the class directly, past the list's reader, the IDs are refused all the same and
    // nothing is written.
    TMakeClassRequest request;
    request.Name = "Refused";
    QTemporaryDir dir;
    request.OutDir = dir.path();
    for (const QByteArray& line : list.split('\n'))
        if (!line.trimmed().isEmpty())
            request.StudentIds.append(QString::fromUtf8(line.trimmed()));
    QVERIFY(!MakeClass(request, {}, &why));
    QVERIFY2(why.contains(error.section(": ", 1)), qPrintable(why));
    QCOMPARE(Contents(dir.path()), QStringList());
}

QTEST_GUILESS_MAIN(MakeClassTest)
#include "MakeClassTest.moc"
