// Recordings handed in that are not wholly the student's own work: samples made elsewhere and
// loaded, then one point recorded in the class session; another student's recording continued;
// and a trailer forged to make the replay skip numbers for ever. Marking refuses each, names why,
// and goes on to the next file; the student's own recording, continued after a load, still
// replays.
#include <QtTest>

#include <QTemporaryDir>

#include <limits>

#include "AllCores.h"
#include "ClassReplay.h"
#include "ClassSession.h"
#include "ForgedRecording.h"
#include "MakeClass.h"
#include "Marking.h"

using namespace tavrel;
using namespace tavrel::classroom;

namespace {

// `ticks` points recorded in the student's session with a pulse in the middle, on top of `load`
// when one is given; saved as `file`.
void Record(const student::TClassInfo& info, const QString& id, const QString& file,
            const QString& load = {}, int ticks = 300) {
    TExperimentCore core(uint64_t(17));
    QString error;
    QVERIFY2(StartStudentSession(core, info, id, &error), qPrintable(error));
    if (!load.isEmpty())
        QVERIFY(core.LoadExperimentFromFile(load));
    core.StartRecording();
    for (int i = 0; i < ticks; i++) {
        if (i == ticks / 2)
            core.StimulateNerve(8e-9f, 0.0015f);
        core.RecordTick();
    }
    QVERIFY(core.SaveExperimentToFile(file));
}

} // namespace

class ClassReplayTest : public QObject {
    Q_OBJECT
private slots:
    void markingRefusesWhatWasNotRecorded();
    void replayWithTheKeyChecksTheTeachersClass();
};

void ClassReplayTest::markingRefusesWhatWasNotRecorded() {
    TMakeClassRequest request;
    request.Name = "Whole recordings";
    request.Seed = 404;
    request.StudentIds = {"S001", "S002"};
    // The marking of answers is not what is tested here: no true values.
    const auto key = NewClassKey(
        request,
        [](const TClassKey&, const QStringList& ids, const protocols::TRun&) {
            QMap<QString, TTrueValues> none;
            for (const QString& id : ids)
                none.insert(id, {});
            return none;
        },
        nullptr);
    QVERIFY(key);
    QTemporaryDir dir, elsewhere;
    const QString own = dir.filePath("S001_own.tvl");
    Record(key->Class, "S001", own);

    // Made up: samples written by another program, one point recorded on them in the session.
    std::vector<int16_t> madeUp(417, int16_t(-716));
    madeUp[200] = 450;
    const QString written = elsewhere.filePath("written.tvl");
    const std::vector<TMarker> markers;
    QVERIFY(files::WriteExperimentFile(NativePath(written), madeUp.data(), 417, markers, {}).Ok);
    Record(key->Class, "S001", dir.filePath("S001_made-up.tvl"), written, 1);
    // Another student's recording, continued in S001's session.
    const QString theirs = elsewhere.filePath("S002.tvl");
    Record(key->Class, "S002", theirs);
    Record(key->Class, "S001", dir.filePath("S001_borrowed.tvl"), theirs, 20);
    // The student's own recording, continued after loading it: still wholly recorded.
    Record(key->Class, "S001", dir.filePath("S001_continued.tvl"), own, 50);
    // A trailer forged to start the random source 2^63-1 numbers in.
    const QString hang = dir.filePath("S001_hang.tvl");
    QVERIFY(QFile::copy(own, hang));
    testing::ForgeRecord(hang, [](TRecordingRecord& r) {
        r.Journal->Start.Draws = std::numeric_limits<int64_t>::max();
    });

    const TReplayResult alone =
        ReplayFile(tavrel::NativePath(dir.filePath("S001_made-up.tvl")), NerveOfRecordedClass());
    QCOMPARE(alone.Result, TReplayResult::Verdict::NotReplayable);
    QCOMPARE(ReplayProblem(alone),
             QString::fromUtf8("cannot be replayed: samples 0\u2013416 were loaded, not recorded"));

    const TMarking m = MarkSubmissions(*key, dir.path(), ReplayAsStudent, testing::AllCores());
    QMap<QString, TMarkRow> rows;
    for (const TMarkRow& r : m.Rows)
        if (r.StudentId == QLatin1String("S001") && r.Quantity == QLatin1String("recording"))
            rows.insert(r.Reported, r);
    QCOMPARE(rows.keys(), (QStringList{"S001_borrowed.tvl", "S001_continued.tvl", "S001_hang.tvl",
                                       "S001_made-up.tvl", "S001_own.tvl"}));
    QVERIFY(rows["S001_own.tvl"].Ok);
    QVERIFY2(rows["S001_continued.tvl"].Ok, qPrintable(rows["S001_continued.tvl"].Note));
    QVERIFY(!rows["S001_made-up.tvl"].Ok);
    QCOMPARE(rows["S001_made-up.tvl"].Note, ReplayProblem(alone));
    QVERIFY(!rows["S001_borrowed.tvl"].Ok);
    QVERIFY2(rows["S001_borrowed.tvl"].Note.startsWith("does not replay: sample "),
             qPrintable(rows["S001_borrowed.tvl"].Note));
    QVERIFY(!rows["S001_hang.tvl"].Ok);
    QVERIFY2(rows["S001_hang.tvl"].Note.contains("9223372036854775807 numbers in"),
             qPrintable(rows["S001_hang.tvl"].Note));
    QVERIFY2(m.Summary.first().contains("2 of 5 recordings replay"), qPrintable(m.Summary.first()));
}

// A class made again under the same name draws other nerves: the student's recording replays
// exactly on the class it carries, so only the teacher's class tells that it is not of this one.
void ClassReplayTest::replayWithTheKeyChecksTheTeachersClass() {
    TMakeClassRequest request;
    request.Name = "Lab";
    request.Seed = 404;
    const auto teachers = NewClassKey(request, {}, nullptr);
    request.Seed = 405;
    const auto other = NewClassKey(request, {}, nullptr);
    request.Name = "Lab 2";
    const auto renamed = NewClassKey(request, {}, nullptr);
    QVERIFY(teachers && other && renamed);
    QTemporaryDir dir;
    const QString own = dir.filePath("own.tvl"), foreign = dir.filePath("foreign.tvl"),
                  elsewhere = dir.filePath("elsewhere.tvl"), plain = dir.filePath("plain.tvl");
    Record(teachers->Class, "S001", own);
    Record(other->Class, "S001", foreign);
    Record(renamed->Class, "S001", elsewhere);
    TExperimentCore core(uint64_t(3));
    core.StartRecording();
    for (int i = 0; i < 50; i++)
        core.RecordTick();
    QVERIFY(core.SaveExperimentToFile(plain));

    QCOMPARE(ReplayFile(tavrel::NativePath(foreign), NerveOfRecordedClass()).Result, TReplayResult::Verdict::Exact);
    QCOMPARE(ReplayFile(tavrel::NativePath(own), NerveOfClass(teachers->Class)).Result,
             TReplayResult::Verdict::Exact);
    const struct {
        QString File, Problem;
    } refused[] = {
        {foreign, "checked as student S001 of the class Lab: recorded in another class of the "
                  "same name (made with another seed)"},
        {elsewhere, "checked as student S001 of the class Lab: recorded in the class Lab 2"},
        {plain, "checked against the class Lab: not recorded in a class session"},
    };
    for (const auto& r : refused) {
        const TReplayResult result = ReplayFile(tavrel::NativePath(r.File), NerveOfClass(teachers->Class));
        QCOMPARE(result.Result, TReplayResult::Verdict::NotReplayable);
        QCOMPARE(QString::fromStdString(result.Problem), r.Problem);
    }
}

QTEST_GUILESS_MAIN(ClassReplayTest)
#include "ClassReplayTest.moc"
