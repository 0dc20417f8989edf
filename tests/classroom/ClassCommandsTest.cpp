// The teacher's commands: a class made without a list of students is marked as if the students
// who handed in answers had been listed, and a key with no students and no answers marks nothing.
#include <QtTest>

#include <unistd.h>

#include "ClassCommands.h"
#include "ClassSession.h"
#include "ScriptRunner.h"
#include "TestFiles.h"

#include <sys/stat.h>

using namespace tavrel;
using namespace tavrel::classroom;

namespace {

struct TRun {
    int Status = -1;
    QString Out, Err;
};

TRun MakeClassIn(const QString& dir, const QString& studentsFile, uint64_t seed = 4040,
                 bool force = false) {
    TMakeClassRequest request;
    request.Name = "Lab";
    request.Seed = seed;
    request.Replace = force;
    request.Unknowns = 2;
    request.OutDir = dir;
    TRun run;
    QTextStream out(&run.Out), err(&run.Err);
    run.Status = RunMakeClass(request, studentsFile, out, err);
    return run;
}

int ModeOf(const QString& file) {
    struct stat st {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

TRun Mark(const QString& keyFile, const QString& folder) {
    TRun run;
    QTextStream out(&run.Out), err(&run.Err);
    run.Status = RunMark(keyFile, folder, out, err);
    return run;
}

void WriteAnswers(const QString& file, const QString& id, const TClassKey& key,
                  const TTrueValues& values) {
    QString csv;
    for (auto v = values.cbegin(); v != values.cend(); ++v)
        csv += QStringLiteral("%1,%2,%3\n").arg(id, v.key(), QString::number(v.value(), 'g', 6));
    for (const student::TUnknown& u : key.Unknowns)
        csv += QStringLiteral("%1,%2,%3\n")
                   .arg(id, IdentityQuantity(QString::fromStdString(u.Compound.Name)),
                        QString::fromUtf8(student::ProfileName(u.Profile)));
    testing::WriteAll(file, csv.toUtf8());
}

} // namespace

class ClassCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void unlistedClassIsMarkedAsListed();
    void unlistedClassWithoutAnswers();
    void submissionsAreForeignGround();
    void classSizeIsLimited();
    void outFolderIsMadeOrRefused();
    void aClassHandedOutIsReplacedOnlyWhenForced();
};

void ClassCommandsTest::unlistedClassIsMarkedAsListed() {
    // One class made twice from the same seed: once with the list, once without.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("listed") && QDir(dir.path()).mkpath("unlisted") &&
            QDir(dir.path()).mkpath("work"));
    const QString ids = dir.filePath("ids.txt");
    testing::WriteAll(ids, "S001\nS002\nmary.k\n");
    const TRun listedMade = MakeClassIn(dir.filePath("listed"), ids);
    QCOMPARE(listedMade.Status, 0);
    const TRun unlistedMade = MakeClassIn(dir.filePath("unlisted"), {});
    QCOMPARE(unlistedMade.Status, 0);
    QVERIFY2(unlistedMade.Out.contains("true answers of 0 students"), qPrintable(unlistedMade.Out));
    const auto listed = ReadKeyFile(dir.filePath("listed/Lab.tvkey"), nullptr);
    const auto unlisted = ReadKeyFile(dir.filePath("unlisted/Lab.tvkey"), nullptr);
    QVERIFY(listed && unlisted);
    QCOMPARE(int(listed->Students.size()), 3);
    QVERIFY(unlisted->Students.isEmpty());

    // S001 measured exactly, S002 handed in S001's numbers, mary.k got the threshold wrong. S001
    // also hands in a recording; a file of notes and the marks of an earlier run lie beside them.
    const QString work = dir.filePath("work");
    WriteAnswers(work + "/S001.csv", "S001", *listed, listed->Students.value("S001"));
    WriteAnswers(work + "/S002.csv", "S002", *listed, listed->Students.value("S001"));
    TTrueValues mary = listed->Students.value("mary.k");
    mary[ThresholdQuantity] *= 1.05;
    WriteAnswers(work + "/mary.k.csv", "mary.k", *listed, mary);
    TExperimentCore session(7);
    QVERIFY(StartStudentSession(session, unlisted->Class, "S001", nullptr));
    session.StartRecording();
    session.StimulateNerve(8e-9f, 0.0015f);
    for (int i = 0; i < 100; i++)
        session.RecordTick();
    // S001's numbers rest on the protocols run in the session, kept in the recording.
    QString said;
    QTextStream sayings(&said);
    TScriptRunner measuring(session, sayings, sayings);
    QString script = "threshold\nstrength-duration\n";
    for (const student::TUnknown& u : listed->Unknowns)
        script += QStringLiteral("clamp-concentration %1\nclamp-train %1\n")
                      .arg(QString::fromStdString(u.Compound.Name));
    QVERIFY2(measuring.RunText(script, "measure.tvs") == 0, qPrintable(said));
    QVERIFY(session.SaveExperimentToFile(work + "/S001_run1.tvl"));
    testing::WriteAll(work + "/notes.txt", "to do\n");
    testing::WriteAll(work + "/marks.csv", "from an earlier run\n");

    const TRun a = Mark(dir.filePath("listed/Lab.tvkey"), work);
    QCOMPARE(a.Status, 0);
    // Nothing but the progress of the replays.
    QCOMPARE(a.Err, QStringLiteral("tavrel: 1 of 1 recordings replayed\n"));
    const QByteArray marksOfListed = testing::ReadAll(work + "/marks.csv");
    const TRun b = Mark(dir.filePath("unlisted/Lab.tvkey"), work);
    QCOMPARE(b.Status, 0);
    // Nothing but progress: the students measured, then the replays.
    QCOMPARE(b.Err, QStringLiteral("tavrel: 1 of 3 students measured\ntavrel: 2 of 3 students "
                                   "measured\ntavrel: 3 of 3 students measured\ntavrel: 1 of 1 "
                                   "recordings replayed\n"));
    QVERIFY2(b.Out.startsWith("The key lists no students: measuring the true answers of 3 students "
                              "who handed in answers\n"),
             qPrintable(b.Out));
    QVERIFY2(b.Out.contains("Marks of 3 students written"), qPrintable(b.Out));
    // The same marks, row for row: the nerves, true answers and checks of a listed class.
    QCOMPARE(testing::ReadAll(work + "/marks.csv"), marksOfListed);
    QVERIFY(marksOfListed.contains("S001,recording,S001_run1.tvl,,1,replays exactly\n"));
    QVERIFY(marksOfListed.contains("S002,answers,,,0,matches student S001\n"));
    // A gradebook's row a student: the score of the answers that rest on a measurement, and what
    // to look at. (Marked twice: the grades.csv of the first run is nobody's work either.)
    const QString total = QString::number(listed->NumericQuantities().size() + listed->Unknowns.size());
    QCOMPARE(QString::fromUtf8(testing::ReadAll(work + "/grades.csv")),
             "student_id,score,total,percent,recordings_replayed,flags\n"
             "S001," + total + "," + total + ",100.0,1,\n"
             "S002,0," + total + ",0.0,0,matches student S001; no recording submitted\n"
             "mary.k,0," + total + ",0.0,0,no recording submitted\n");
    // S001's rows are all right; mary.k handed in no recording, so none of her answers rests on a
    // measurement (and the threshold is off besides); S002's numbers are all wrong, being S001's.
    QMap<QString, QStringList> wrong;
    for (const QString& line : QString::fromUtf8(marksOfListed).split('\n').mid(1))
        if (!line.isEmpty() && line.section(',', 4, 4) != "1")
            wrong[line.section(',', 0, 0)].append(line.section(',', 1, 1));
    QVERIFY2(!wrong.contains("S001"), qPrintable(QString::fromUtf8(marksOfListed)));
    QCOMPARE(wrong.value("mary.k").size(), 8);
    QVERIFY(QString::fromUtf8(marksOfListed)
                .contains(QRegularExpression("\nmary\\.k,rheobase_nA,[^,]*,[^,]*,0,no recorded "
                                             "measurement\n")));
    QVERIFY(wrong.value("S002").contains("chronaxie_ms"));
}

void ClassCommandsTest::unlistedClassWithoutAnswers() {
    QTemporaryDir dir;
    QVERIFY(MakeClassIn(dir.path(), {}).Status == 0);
    const QString work = dir.filePath("work");
    QVERIFY(QDir(dir.path()).mkpath("work"));
    testing::WriteAll(work + "/S001_run1.tvl", "not even a recording");
    // Nothing names a student: nothing is marked, and the run says why rather than writing empty
    // marks.
    const TRun run = Mark(dir.filePath("Lab.tvkey"), work);
    QCOMPARE(run.Status, 1);
    QVERIFY2(run.Err.contains("the key lists no students") && run.Err.contains("no answers file"),
             qPrintable(run.Err));
    QVERIFY(!QFileInfo::exists(work + "/marks.csv"));
}

// A submissions folder is the students' ground: a marks.csv planted there as a link does not
// lead the marks anywhere, and answers reached through a link are not read.
void ClassCommandsTest::submissionsAreForeignGround() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("class") && QDir(dir.path()).mkpath("work"));
    const QString ids = dir.filePath("ids.txt");
    testing::WriteAll(ids, "S001\nS002\n");
    QCOMPARE(MakeClassIn(dir.filePath("class"), ids).Status, 0);
    const auto key = ReadKeyFile(dir.filePath("class/Lab.tvkey"), nullptr);
    QVERIFY(key);
    const QString outside = dir.filePath("teacher-notes.txt");
    testing::WriteAll(outside, "my notes\n");
    const QString outsideAnswers = dir.filePath("elsewhere.csv");
    WriteAnswers(outsideAnswers, "S002", *key, key->Students.value("S002"));
    const QString work = dir.filePath("work");
    WriteAnswers(work + "/S001.csv", "S001", *key, key->Students.value("S001"));
    QVERIFY(QFile::link(outside, work + "/marks.csv"));
    QVERIFY(QFile::link(outsideAnswers, work + "/S002.csv"));

    const TRun marked = Mark(dir.filePath("class/Lab.tvkey"), work);
    QVERIFY2(marked.Status == 0, qPrintable(marked.Err));
    QCOMPARE(testing::ReadAll(outside), QByteArray("my notes\n"));
    const QFileInfo marks(work + "/marks.csv");
    QVERIFY(marks.isFile() && !marks.isSymLink());
    QVERIFY(testing::ReadAll(marks.filePath()).startsWith("student_id,"));
    QVERIFY2(marked.Err.contains("S002.csv is not a plain file: not read"), qPrintable(marked.Err));
    QVERIFY(testing::ReadAll(marks.filePath()).contains("S002,answers,,,0,no answers file"));

    // A second name of the teacher's file, in place of the marks: written as a file of its own.
    QVERIFY(QFile::remove(work + "/marks.csv"));
    QCOMPARE(::link(QFile::encodeName(outside).constData(),
                    QFile::encodeName(work + "/marks.csv").constData()),
             0);
    QCOMPARE(Mark(dir.filePath("class/Lab.tvkey"), work).Status, 0);
    QCOMPARE(testing::ReadAll(outside), QByteArray("my notes\n"));
}

void ClassCommandsTest::classSizeIsLimited() {
    QByteArray many;
    for (int i = 0; i <= MaxClassStudents; i++)
        many += "S" + QByteArray::number(i) + "\n";
    QString error;
    QVERIFY(!ParseStudentIds(many, &error));
    QVERIFY2(error.contains("at most 10000"), qPrintable(error));
    many.truncate(many.lastIndexOf("S"));
    QVERIFY(ParseStudentIds(many, &error));

    // An ID list's bad line is shown to the teacher with its control characters escaped.
    QTemporaryDir dir;
    testing::WriteAll(dir.filePath("ids.txt"), "S001\nS\x1b]0;owned\x07\n");
    const TRun run = MakeClassIn(dir.path(), dir.filePath("ids.txt"));
    QCOMPARE(run.Status, 1);
    QVERIFY2(!run.Err.contains(QChar(0x1b)) && !run.Err.contains(QChar(0x07)), qPrintable(run.Err));
}

// --out names a folder that need not exist yet: it is made; what cannot be one is said.
void ClassCommandsTest::outFolderIsMadeOrRefused() {
    QTemporaryDir dir;
    const TRun made = MakeClassIn(dir.filePath("term/lab3"), {});
    QCOMPARE(made.Status, 0);
    QVERIFY(QFileInfo::exists(dir.filePath("term/lab3/Lab.tvclass")));
    testing::WriteAll(dir.filePath("plain"), "a file\n");
    const TRun file = MakeClassIn(dir.filePath("plain"), {});
    QCOMPARE(file.Status, 1);
    QVERIFY2(file.Err.endsWith("plain is not a folder\n"), qPrintable(file.Err));
    const TRun below = MakeClassIn(dir.filePath("plain/lab3"), {});
    QCOMPARE(below.Status, 1);
    QVERIFY2(below.Err.endsWith("plain/lab3 does not exist and cannot be made\n"),
             qPrintable(below.Err));
}

// The key is the only way to mark the class files handed out: making a class of the same name
// again is refused, whichever of its two files is there, and says how to replace it; --force
// replaces both. The key is the teacher's alone, also when it replaces a readable one.
void ClassCommandsTest::aClassHandedOutIsReplacedOnlyWhenForced() {
    QTemporaryDir dir;
    const QString key = dir.filePath("Lab.tvkey"), classFile = dir.filePath("Lab.tvclass");
    QCOMPARE(MakeClassIn(dir.path(), {}, 1).Status, 0);
    QCOMPARE(ModeOf(key), 0600);
    const QByteArray firstKey = testing::ReadAll(key), firstClass = testing::ReadAll(classFile);

    const TRun again = MakeClassIn(dir.path(), {}, 2);
    QCOMPARE(again.Status, 1);
    QVERIFY2(again.Err.contains("the class Lab exists already (" + classFile + ", " + key + ")") &&
                 again.Err.contains("--force"),
             qPrintable(again.Err));
    QCOMPARE(testing::ReadAll(key), firstKey);
    QCOMPARE(testing::ReadAll(classFile), firstClass);
    // A key alone (its class file moved away to be handed out) is kept all the same.
    QVERIFY(QFile::rename(classFile, dir.filePath("handed-out.tvclass")));
    QCOMPARE(MakeClassIn(dir.path(), {}, 2).Status, 1);
    QCOMPARE(testing::ReadAll(key), firstKey);
    QVERIFY(!QFileInfo::exists(classFile));

    QVERIFY(QFile::setPermissions(key, QFile::Permissions(0x6644)));
    const TRun forced = MakeClassIn(dir.path(), {}, 2, true);
    QCOMPARE(forced.Status, 0);
    const auto replaced = ReadKeyFile(key, nullptr);
    QVERIFY(replaced);
    QCOMPARE(replaced->Class.Seed, uint64_t(2));
    QCOMPARE(ReadClassFile(classFile, nullptr)->Seed, uint64_t(2));
    QCOMPARE(ModeOf(key), 0600);
}

QTEST_GUILESS_MAIN(ClassCommandsTest)
#include "ClassCommandsTest.moc"
