/*
 * Runs the built program as a child process, with no display, and checks its command line: exit
 * status, messages on stdout and stderr, and the files it writes into a temporary directory that
 * init makes afresh before each test function. Tavrel starts the executable in that directory, can
 * cap the child's file size to imitate a full disk, and waits up to two minutes. The tests then
 * load the written experiments with TExperimentCore or compare bytes. This shows that seeded runs
 * repeat exactly, that a failed write keeps the earlier file, that a replay notices changed
 * samples, and that class keys tell apart classes of the same name.
 */
#include <QtTest>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include "ExperimentCore.h"
#include "ExperimentFile.h"
#include "FullDisk.h"
#include "TavrelVersion.h"
#include "TestFiles.h"

using tavrel::TChartMarker;
using tavrel::TExperimentCore;

namespace {

// Status stays -1 when the child timed out or did not exit normally, so it never equals an
// expected 0, 1 or 2.
struct Result {
    int Status = -1;
    QString Out;
    QString Err;
};

// Runs the built program in `dir` with no display at all. `fileSizeLimit` > 0 makes the child's
// disk "full" beyond that many bytes a file (writes then fail with EFBIG, as on a full disk).
Result Tavrel(const QStringList& args, const QString& dir, rlim_t fileSizeLimit = 0) {
    QProcess p;
    // The modifier runs in the forked child before exec, so only the program under test gets the
    // file-size limit, never the test itself.
    if (fileSizeLimit > 0)
        p.setChildProcessModifier([fileSizeLimit] { testing::MakeDiskFullBeyond(fileSizeLimit); });
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With these variables gone the program has no display to reach; the "window without display"
    // row relies on this to get its "no display" error.
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(v);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir);
    p.start(TAVREL_EXE, args);
    // On a timeout the default Result is returned: status -1 and both outputs empty.
    if (!p.waitForFinished(120000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

using testing::ReadAll;
// Kept as a plain alias so tests read Write(path, bytes).
const auto Write = testing::WriteAll;

} // namespace

class RunScriptTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and each data row, so every case starts in an empty
    // directory; assigning a new one destroys the previous directory.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }
    void helpAndVersion();
    void badOptions_data();
    void badOptions();
    void scriptWritesBesideTheCaller();
    void errorNamesScriptAndLine();
    void demonstration();
    void helpListsEveryCommand();
    void fullDiskKeepsTheEarlierFile_data();
    void fullDiskKeepsTheEarlierFile();
    void sourcesThatAreNotFiles_data();
    void sourcesThatAreNotFiles();
    void unseededRunsDifferAndNameTheirSeed();
    void pdfDateRepeats_data();
    void pdfDateRepeats();
    void replay_data();
    void replay();
    void classStaysTheTeachers();

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

void RunScriptTest::helpAndVersion() {
    Result r = Tavrel({"--help"}, dir_->path());
    QCOMPARE(r.Status, 0);
    QVERIFY(r.Out.contains("--run SCRIPT [--seed N]"));
    r = Tavrel({"--version"}, dir_->path());
    QCOMPARE(r.Status, 0);
    // The whole of stdout must be the name, the version and one newline, with nothing else.
    QCOMPARE(r.Out, QString("tavrel " TAVREL_VERSION "\n"));
}

void RunScriptTest::badOptions_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // Usage errors exit with 2; failures while running, such as a missing script or no display,
    // exit with 1.
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << 2 << "Unknown option";
    QTest::newRow("run without script") << QStringList{"--run"} << 2 << "Missing value after";
    QTest::newRow("seed without script") << QStringList{"--seed", "3"} << 2 << "only used with";
    QTest::newRow("bad seed") << QStringList{"--run", "x.tvs", "--seed", "abc"} << 2
                              << "--seed needs";
    QTest::newRow("missing script")
        << QStringList{"--run", "none.tvs"} << 1 << "none.tvs:0: The file none.tvs could not be found (No such file";
    QTest::newRow("class without a name") << QStringList{"--make-class", ""} << 2
                                          << "--make-class needs the class's name";
    QTest::newRow("force without a class") << QStringList{"--force"} << 2
                                           << "--force is only used with --make-class";
    QTest::newRow("key without a replay") << QStringList{"--key", "Lab.tvkey"} << 2
                                          << "--key is only used with --replay";
    // With no arguments the program would open a window, which fails here because Tavrel removed
    // the display.
    QTest::newRow("window without display") << QStringList{} << 1 << "no display";
}

void RunScriptTest::badOptions() {
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);
    const Result r = Tavrel(args, dir_->path());
    QCOMPARE(r.Status, status);
    // Only part of the message is checked, so the system's wording after it may vary.
    QVERIFY2(r.Err.contains(message), qPrintable(r.Err));
}

void RunScriptTest::scriptWritesBesideTheCaller() {
    // The save goes into out/, which is made just below before the run.
    Write(dir_->filePath("exp.tvs"), "record 30 ms\nstimulate\nrecord 15 ms\ndrug TTX 2e-6\n"
                                     "record 5 ms\nsave out/exp.tvl\nexport-csv exp.csv\n");
    QVERIFY(QDir(dir_->path()).mkdir("out"));
    const Result a = Tavrel({"--run", "exp.tvs", "--seed", "9"}, dir_->path());
    QVERIFY2(a.Status == 0, qPrintable(a.Err));
    // A run prints exactly one summary line. 30 + 15 + 5 ms gives 417 points, so one point is 0.12
    // ms (417 x 0.12 = 50.04).
    QCOMPARE(a.Out.count('\n'), 1);
    QVERIFY2(a.Out.startsWith("exp.tvs: recorded 417 points (50.04 ms), 1 marker; wrote "),
             qPrintable(a.Out));
    QVERIFY(a.Out.contains(QDir(dir_->path()).absoluteFilePath("out/exp.tvl")));
    QVERIFY(a.Out.contains(QDir(dir_->path()).absoluteFilePath("exp.csv")));

    TExperimentCore core(1);
    QVERIFY(core.LoadExperimentFromFile(dir_->filePath("out/exp.tvl")).Ok);
    QCOMPARE(core.NumPointsInBuf(), 417);
    // The drug marker sits where the 5 ms part begins: 375 x 0.12 = 45 ms.
    QCOMPARE(core.MarkerList(), (QList<TChartMarker>{{"TTX= 2E-6 M", 375}}));
    // The stimulus fired an action potential; the CSV holds every sample.
    QVERIFY(*std::max_element(core.ADC() + 250, core.ADC() + 375) > 400);
    // 417 samples plus one header line.
    QCOMPARE(ReadAll(dir_->filePath("exp.csv")).count('\n'), 418);

    // The same seed repeats the run to the bit; a seed line in the script does the same.
    const QByteArray first = ReadAll(dir_->filePath("out/exp.tvl"));
    // Running again with seed 9 must rewrite the file byte for byte.
    QCOMPARE(Tavrel({"--run", "exp.tvs", "--seed", "9"}, dir_->path()).Status, 0);
    QCOMPARE(ReadAll(dir_->filePath("out/exp.tvl")), first);
    // A "seed 9" line put before the same commands must give the same bytes as --seed 9.
    Write(dir_->filePath("seeded.tvs"), "seed 9\n" + ReadAll(dir_->filePath("exp.tvs")));
    QCOMPARE(Tavrel({"--run", "seeded.tvs"}, dir_->path()).Status, 0);
    QCOMPARE(ReadAll(dir_->filePath("out/exp.tvl")), first);
    // A different seed must change the file, so the equality above is not trivial.
    QCOMPARE(Tavrel({"--run", "exp.tvs", "--seed", "10"}, dir_->path()).Status, 0);
    QVERIFY(ReadAll(dir_->filePath("out/exp.tvl")) != first);
}

void RunScriptTest::errorNamesScriptAndLine() {
    Write(dir_->filePath("bad.tvs"), "record 1 ms\nsave a.tvl\n  # fine so far\nrecrod 5 ms\n");
    const Result r = Tavrel({"--run", "bad.tvs"}, dir_->path());
    QCOMPARE(r.Status, 1);
    // The error is the only output; no summary is printed for a script that failed.
    QCOMPARE(r.Err, QString("bad.tvs:4: unknown command 'recrod'\n"));
    QVERIFY(r.Out.isEmpty());
    QCOMPARE(testing::SizeBeforeTrailer(dir_->filePath("a.tvl")), 8192 + 2 * 8);
}

void RunScriptTest::demonstration() {
    // The demo script comes from the source tree and writes demo.tvl and demo.csv into the working
    // directory.
    const Result r =
        Tavrel({"--run", TAVREL_SOURCE_DIR "/resources/demo.tvs", "--seed", "1"}, dir_->path());
    QVERIFY2(r.Status == 0, qPrintable(r.Err));
    QVERIFY(r.Err.isEmpty());
    TExperimentCore core(1);
    QVERIFY(core.LoadExperimentFromFile(dir_->filePath("demo.tvl")).Ok);
    QVERIFY(core.NumPointsInBuf() > 5000);
    QStringList texts;
    for (const TChartMarker& m : core.MarkerList())
        texts << m.Text;
    QCOMPARE(texts, (QStringList{"TTX= 1E-6 M", "TTX=0 M", "[Na]=120, [K]= 20 mM",
                                 "[Na]=120, [K]=  5 mM"}));
    // One CSV line per sample plus the header.
    QCOMPARE(ReadAll(dir_->filePath("demo.csv")).count('\n'), core.NumPointsInBuf() + 1);
}

void RunScriptTest::helpListsEveryCommand() {
    const Result r = Tavrel({"--help"}, dir_->path());
    QCOMPARE(r.Status, 0);
    // Each usage string, the script commands included, must appear somewhere in the --help output.
    for (const char* usage : {"--run <SCRIPT>",
                              "--seed <N>",
                              "--version",
                              "seed N",
                              "noise on|off",
                              "new-experiment",
                              "load FILE",
                              "save FILE",
                              "record DURATION ms|s|points",
                              "amplitude V nA",
                              "duration V ms",
                              "rate V Hz",
                              "single",
                              "repeated",
                              "stimulate",
                              "stop-stimulus",
                              "salt NA K",
                              "standard-salt",
                              "drug TTX|DAP|LID|NAME CONC",
                              "remove-drugs",
                              "export-csv FILE [FROM TO]",
                              "print-pdf FILE.pdf [FROM TO]",
                              "export-image FILE.svg|FILE.png [FROM TO]",
                              "screenshot FILE.png"})
        QVERIFY2(r.Out.contains(usage), usage);
}

void RunScriptTest::fullDiskKeepsTheEarlierFile_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("save") << "save out.tvl";
    QTest::newRow("export-csv") << "export-csv out.csv";
    QTest::newRow("print-pdf") << "print-pdf out.pdf";
    QTest::newRow("export-image svg") << "export-image out.svg";
    QTest::newRow("export-image png") << "export-image out.png";
    QTest::newRow("screenshot") << "screenshot out.png";
}

void RunScriptTest::fullDiskKeepsTheEarlierFile() {
    QFETCH(QString, command);
    // The word after the command is the file it writes, relative to the test directory.
    const QString target = dir_->filePath(command.section(' ', 1));
    Write(dir_->filePath("a.tvs"),
          "record 600 points\nstimulate\nrecord 600 points\n" + command.toUtf8() + "\n");
    const Result first = Tavrel({"--run", "a.tvs", "--seed", "1"}, dir_->path());
    QVERIFY2(first.Status == 0, qPrintable(first.Err));
    const QByteArray earlier = ReadAll(target);
    QVERIFY(earlier.size() > 1000);

    // Room for half of it a file: the new output, much like the earlier one, does not fit.
    const Result full =
        Tavrel({"--run", "a.tvs", "--seed", "2"}, dir_->path(), rlim_t(earlier.size() / 2));
    QCOMPARE(full.Status, 1);
    QVERIFY2(full.Err.startsWith("a.tvs:4: "), qPrintable(full.Err));
    QVERIFY2(full.Err.contains("File too large"), qPrintable(full.Err)); // the system's reason
    QVERIFY(!full.Out.contains("wrote"));
    // The failed write leaves the earlier output exactly as it was, byte for byte.
    QCOMPARE(ReadAll(target), earlier);
    // Only a.tvs and the earlier output remain, hidden files included, so no partial or temporary
    // file is left behind.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no leftovers
}

void RunScriptTest::sourcesThatAreNotFiles_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("message");
    QTest::newRow("a pipe") << "pipe"
                            << "pipe:0: pipe is not a regular file";
    QTest::newRow("endless device") << "/dev/zero"
                                    << "/dev/zero:0: /dev/zero is not a regular file";
    QTest::newRow("a folder") << "."
                              << ".:0: . is not a regular file";
    QTest::newRow("one endless line") << "zeros.tvs"
                                      << "zeros.tvs:1: line is longer than 65536 bytes";
    QTest::newRow("loading a pipe") << "load.tvs"
                                    << "load.tvs:1: pipe is not a regular file";
}

void RunScriptTest::sourcesThatAreNotFiles() {
    QFETCH(QString, script);
    QFETCH(QString, message);
    // Nothing ever writes to the pipe: opening it for reading would wait for ever.
    QCOMPARE(mkfifo(QFile::encodeName(dir_->filePath("pipe")).constData(), 0600), 0);
    // 1 MiB of zero bytes with no newline, one line past the 65536-byte limit.
    Write(dir_->filePath("zeros.tvs"), QByteArray(1 << 20, '\0'));
    Write(dir_->filePath("load.tvs"), "load pipe\n");
    const Result r = Tavrel({"--run", script}, dir_->path());
    QCOMPARE(r.Status, 1);
    QVERIFY2(r.Err.startsWith(message), qPrintable(r.Err));
    // Each case gives exactly one line of error.
    QCOMPARE(r.Err.count('\n'), 1);
    QVERIFY(!r.Err.contains(QChar(0))); // nothing of the line itself is echoed raw
}

void RunScriptTest::unseededRunsDifferAndNameTheirSeed() {
    Write(dir_->filePath("s.tvs"), "record 200 points\nsave s.tvl\n");
    // A run's summary ends by naming the seed it used.
    const QRegularExpression seedAt("; seed (\\d+)\n$");
    const Result a = Tavrel({"--run", "s.tvs"}, dir_->path());
    QCOMPARE(a.Status, 0);
    const QByteArray first = ReadAll(dir_->filePath("s.tvl"));
    const Result b = Tavrel({"--run", "s.tvs"}, dir_->path());
    QCOMPARE(b.Status, 0);
    // Two runs without a seed must not produce the same file.
    QVERIFY(ReadAll(dir_->filePath("s.tvl")) != first);

    // The seed the summary names repeats the first run.
    const QRegularExpressionMatch m = seedAt.match(a.Out);
    QVERIFY2(m.hasMatch(), qPrintable(a.Out));
    QVERIFY(m.captured(1) != seedAt.match(b.Out).captured(1));
    // Passing the named seed back must rebuild the first run's file exactly.
    const Result again = Tavrel({"--run", "s.tvs", "--seed", m.captured(1)}, dir_->path());
    QCOMPARE(again.Status, 0);
    QCOMPARE(ReadAll(dir_->filePath("s.tvl")), first);
    QVERIFY(again.Out.endsWith("; seed " + m.captured(1) + "\n"));

    // A seed line at the top of the script is the run's seed, whatever the clock gave.
    Write(dir_->filePath("seeded.tvs"), "seed 5\nrecord 20 points\n");
    QVERIFY(Tavrel({"--run", "seeded.tvs"}, dir_->path()).Out.endsWith("; seed 5\n"));
}

void RunScriptTest::replay_data() {
    QTest::addColumn<int>("kind"); // 0 as saved, 1 a sample changed, 2 no journal, 3 no file
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("as saved") << 0 << 0 << "r.tvl: replays exactly (";
    QTest::newRow("a sample differs")
        << 1 << 1 << "r.tvl: does not replay exactly: sample 200 (at 24.00 ms) is ";
    QTest::newRow("an old file") << 2 << 1 << "r.tvl: cannot be replayed: the file keeps no journal";
    QTest::newRow("no such file") << 3 << 1 << "r.tvl: cannot be replayed: ";
}

void RunScriptTest::replay() {
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(QString, message);
    // Repeated stimulation at 200 Hz over 40 ms, saved with its journal.
    Write(dir_->filePath("r.tvs"), "repeated\nrate 200 Hz\nstimulate\nrecord 40 ms\nsave r.tvl\n");
    QCOMPARE(Tavrel({"--run", "r.tvs"}, dir_->path()).Status, 0);
    if (kind > 0) {
        TExperimentCore core(2);
        QVERIFY(core.LoadExperimentFromFile(dir_->filePath("r.tvl")).Ok);
        std::vector<int16_t> samples(core.ADC(), core.ADC() + core.NumPointsInBuf());
        // Raising one sample by 3 units is enough for the replay to disagree at sample 200.
        samples[200] = static_cast<int16_t>(samples[200] + 3);
        // A file whose trailer belongs to its samples, but whose samples the journal does not make.
        const auto sections = kind == 1 ? tavrel::EncodeRecord(core.Record())
                                        : std::vector<tavrel::files::TTrailerSection>{};
        QVERIFY(tavrel::files::WriteExperimentFile(tavrel::NativePath(dir_->filePath("r.tvl")),
                                                   samples.data(), core.NumPointsInBuf(), {}, {},
                                                   nullptr, sections)
                    .Ok);
        // Kind 3 removes the file that was just written, so the replay finds nothing to read.
        if (kind == 3)
            QVERIFY(QFile::remove(dir_->filePath("r.tvl")));
    }
    const Result r = Tavrel({"--replay", "r.tvl"}, dir_->path());
    QCOMPARE(r.Status, status);
    const QString said = status == 0 ? r.Out : r.Err;
    QVERIFY2(said.startsWith(message), qPrintable(said));
    // Every outcome, success or failure, is a single line.
    QCOMPARE(said.count('\n'), 1);
}

// A class made again under its name would lose the key of the class files handed out, so it is
// refused; and a recording from a class of the same name made again with another seed replays
// exactly on its own class, so only the teacher's key tells it apart.
void RunScriptTest::classStaysTheTeachers() {
    const QString dir = dir_->path();
    QVERIFY(QDir(dir).mkdir("other"));
    // The first Lab class, made with seed 1; its key file is kept for comparison.
    QCOMPARE(Tavrel({"--make-class", "Lab", "--unknowns", "0", "--seed", "1"}, dir).Status, 0);
    const QByteArray key = ReadAll(dir_->filePath("Lab.tvkey"));
    // Making Lab again without --force is refused, the message names the key and --force, and the
    // key file stays unchanged.
    const Result again = Tavrel({"--make-class", "Lab", "--unknowns", "0", "--seed", "2"}, dir);
    QCOMPARE(again.Status, 1);
    QVERIFY2(again.Err.contains("Lab.tvkey") && again.Err.contains("--force"),
             qPrintable(again.Err));
    QCOMPARE(ReadAll(dir_->filePath("Lab.tvkey")), key);
    // A second Lab class made with seed 2 goes into other/ and leaves the first key in place.
    QCOMPARE(Tavrel({"--make-class", "Lab", "--unknowns", "0", "--seed", "2", "--out", "other"}, dir)
                 .Status,
             0);

    Write(dir_->filePath("r.tvs"), "stimulate\nrecord 20 ms\nsave r.tvl\n");
    // A recording made as student S001 of the seed-2 class.
    QCOMPARE(Tavrel({"--class", "other/Lab.tvclass", "--student", "S001", "--run", "r.tvs"}, dir)
                 .Status,
             0);
    // It replays with no key and with its own class's key; the first class's key must reject it
    // with the exact message below.
    QCOMPARE(Tavrel({"--replay", "r.tvl"}, dir).Status, 0);
    QCOMPARE(Tavrel({"--replay", "r.tvl", "--key", "other/Lab.tvkey"}, dir).Status, 0);
    const Result foreign = Tavrel({"--replay", "r.tvl", "--key", "Lab.tvkey"}, dir);
    QCOMPARE(foreign.Status, 1);
    QCOMPARE(foreign.Err, QStringLiteral("r.tvl: cannot be replayed: checked as student S001 of "
                                         "the class Lab: recorded in another class of the same "
                                         "name (made with another seed)\n"));

    // Replaced when the teacher says so.
    QCOMPARE(Tavrel({"--make-class", "Lab", "--unknowns", "0", "--seed", "2", "--force"}, dir)
                 .Status,
             0);
    QCOMPARE(Tavrel({"--replay", "r.tvl", "--key", "Lab.tvkey"}, dir).Status, 0);
}

void RunScriptTest::pdfDateRepeats_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("epoch"); // SOURCE_DATE_EPOCH, empty: unset
    QTest::addColumn<QByteArray>("date");  // the PDF's creation date
    // A seeded run without SOURCE_DATE_EPOCH gets the fixed date.
    QTest::newRow("seeded run") << QStringList{"--seed", "3"} << QByteArray() << QByteArray("D:20000101000000");
    QTest::newRow("SOURCE_DATE_EPOCH") << QStringList{} << QByteArray("1700000000")
                                       << QByteArray("D:20231114221320");
    // When both are given, SOURCE_DATE_EPOCH's date wins over the seed's fixed one.
    QTest::newRow("SOURCE_DATE_EPOCH over a seed")
        << QStringList{"--seed", "3"} << QByteArray("1700000000") << QByteArray("D:20231114221320");
}

// A seeded run repeats every byte, its PDF too: the creation date is SOURCE_DATE_EPOCH's when set
// and a fixed one in a seeded run.
void RunScriptTest::pdfDateRepeats() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, epoch);
    QFETCH(QByteArray, date);
    Write(dir_->filePath("p.tvs"), "record 5 ms\nprint-pdf p.pdf\n");
    // The guard unsets the variable however the test ends, so later tests and rows do not inherit
    // it; Tavrel passes the changed environment on to the child.
    const auto unset = qScopeGuard([] { qunsetenv("SOURCE_DATE_EPOCH"); });
    if (!epoch.isEmpty())
        qputenv("SOURCE_DATE_EPOCH", epoch);
    QByteArray first;
    for (int run = 0; run < 2; ++run) {
        const Result r = Tavrel(QStringList{"--run", "p.tvs"} + args, dir_->path());
        QCOMPARE(r.Status, 0);
        const QByteArray pdf = ReadAll(dir_->filePath("p.pdf"));
        // On failure the first 400 bytes of the PDF are shown, where the date should be.
        QVERIFY2(pdf.contains("/CreationDate (" + date), pdf.left(400).constData());
        if (run == 0)
            first = pdf;
        else if (!args.isEmpty())
            QCOMPARE(pdf, first);
        // Over a second apart, a date taken from the clock would differ between the two runs.
        QTest::qWait(1100); // a clock date would move on
    }
}

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(RunScriptTest)
#include "RunScriptTest.moc"
