/*
 * Runs whole scripts through TScriptRunner against a TExperimentCore, using the ScriptRun helper,
 * which returns status, standard output and error text. Each test gets a fresh temporary folder.
 * The checks cover the samples and markers a script records, compared with the same steps called
 * on the core directly. They also cover error and warning messages with file and line, clamping of
 * out-of-range values, CSV export, a full buffer, commands added from outside, refusal of FIFOs,
 * line ends and escaped control characters.
 */
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "ExperimentCore.h"
#include "ScriptRun.h"
#include "ScriptRunner.h"

using tavrel::TChartMarker;
using tavrel::TEntryBox;
using tavrel::TExperimentCore;
using tavrel::TScriptRunner;

namespace {

using Run = testing::ScriptRun;
using testing::RunScript;

// Upward crossings of 0 mV between two indices: action potentials.
int Spikes(const TExperimentCore& core, int32_t from, int32_t to) {
    // Starts at index 1 or later so that i - 1 stays inside the buffer. Each sample below zero
    // followed by one at or above zero counts once.
    int n = 0;
    for (int32_t i = std::max(from, 1); i < to; ++i)
        n += core.ADC()[i - 1] < 0 && core.ADC()[i] >= 0;
    return n;
}

int16_t Max(const TExperimentCore& core, int32_t from, int32_t to) {
    // Largest sample in [from, to); the range must not be empty.
    return *std::max_element(core.ADC() + from, core.ADC() + to);
}

} // namespace

class ScriptRunnerTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }
    void trainThenTetrodotoxin();
    void errorsNameTheLine_data();
    void errorsNameTheLine();
    void filesBeforeAnErrorStayWhole();
    void outOfLimitsClampedWithWarning();
    void csvExport();
    void fullBufferWarns();
    void newCommandsPlugIn();
    void pipesAreNeitherReadNorReplaced_data();
    void pipesAreNeitherReadNorReplaced();
    void everyLineEndRuns_data();
    void everyLineEndRuns();
    void controlCharactersAreShownEscaped();
    void limitsAreTheNumbersTyped();

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

void ScriptRunnerTest::trainThenTetrodotoxin() {
    const QString script = R"(# a train, then the same train under tetrodotoxin
seed 11
record 50 ms            # rest
repeated
rate 50 Hz
stimulate
record 100 ms           # five pulses at 50 Hz
stop-stimulus
drug TTX 1e-6
record 0.3 s            # let it reach the membrane
stimulate
record 100 ms
stop-stimulus
remove-drugs
salt 145 20
record 600 points
save "the run.tvl"
)";
    TExperimentCore core;
    const Run r = RunScript(core, script, dir_->path());
    QVERIFY2(r.Status == 0, qPrintable(r.Err));
    QVERIFY(r.Err.isEmpty());
    // 50 ms = 417 points, 100 ms = 833, 0.3 s = 2500.
    QCOMPARE(core.NumPointsInBuf(), 417 + 833 + 2500 + 833 + 600);
    // The first 20 samples are skipped; after them the resting trace stays below 0.
    QVERIFY(Max(core, 20, 417) < 0);
    // Samples 417 to 1250 hold the 100 ms train: five upward crossings for five pulses at 50 Hz.
    QCOMPARE(Spikes(core, 417, 1250), 5);
    // The same train under TTX, from sample 1250 + 2500, gives no crossing at all.
    QCOMPARE(Spikes(core, 1250 + 2500, 1250 + 2500 + 833), 0);
    // During the second TTX train the peak stays below -40 mV.
    QVERIFY(TExperimentCore::SampleToMilliVolts(Max(core, 3750, 4583)) < -40);

    const QList<TChartMarker> markers = {
        {"TTX= 1E-6 M", 1250}, {"TTX=0 M", 4583}, {"[Na]=145, [K]= 20 mM", 4583}};
    QCOMPARE(core.MarkerList(), markers);
    QVERIFY(r.Out.startsWith("s.tvs: recorded 5183 points"));
    QVERIFY2(r.Out.contains(QDir(dir_->path()).absoluteFilePath("the run.tvl")), qPrintable(r.Out));

    // The same clicks on the core directly, as the window makes them, record the same samples.
    TExperimentCore direct(11);
    // The seed 11 matches the script's seed line. StimulateNerve gets amplitude and duration
    // explicitly, and the samples match only if these are what the script's stimulate used.
    direct.StartRecording();
    auto record = [&](int n) {
        for (int i = 0; i < n; ++i)
            direct.RecordTick();
    };
    record(417);
    direct.SetStimulusRepeated(true);
    direct.SetStimulusRate(50.0f);
    direct.StimulateNerve(6e-9f, 0.0015f);
    record(833);
    direct.StopStimulus();
    direct.AddDrug(0, 1e-6f);
    record(2500);
    direct.StimulateNerve(6e-9f, 0.0015f);
    record(833);
    direct.StopStimulus();
    direct.RemoveAllDrugs();
    direct.NewSaltSolution(145.0f, 20.0f);
    record(600);
    // Every sample must match, so each script command maps onto these calls, in this order.
    QVERIFY(std::equal(core.ADC(), core.ADC() + core.NumPointsInBuf(), direct.ADC()));

    TExperimentCore loaded;
    QVERIFY(loaded.LoadExperimentFromFile(dir_->filePath("the run.tvl")).Ok);
    // The markers survive the save and the load of a file whose name has a space in it.
    QCOMPARE(loaded.MarkerList(), markers);
}

void ScriptRunnerTest::errorsNameTheLine_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown") << "record 1 points\n\nfoo 1\n"
                             << "s.tvs:3: unknown command 'foo'";
    QTest::newRow("bad number") << "amplitude abc nA"
                                << "s.tvs:1: bad number 'abc'";
    QTest::newRow("no unit") << "record 10"
                             << "s.tvs:1: missing unit";
    QTest::newRow("wrong unit") << "amplitude 5 mA"
                                << "s.tvs:1: unexpected 'mA'";
    QTest::newRow("glued wrong unit") << "duration 5s"
                                      << "s.tvs:1: unexpected unit 's'";
    QTest::newRow("negative") << "record -5 ms"
                              << "s.tvs:1: negative duration";
    QTest::newRow("fraction of a point") << "record 1.5 points"
                                         << "s.tvs:1: points must be";
    QTest::newRow("unknown drug") << "drug XYZ 1e-6"
                                  << "s.tvs:1: unknown drug 'XYZ'";
    QTest::newRow("missing argument") << "# salt\nsalt 120"
                                      << "s.tvs:2: missing number";
    QTest::newRow("bad seed") << "seed x"
                              << "s.tvs:1: bad seed 'x'";
    QTest::newRow("noise") << "noise maybe"
                           << "s.tvs:1: expected on or off";
    QTest::newRow("unclosed quote") << "save \"a.tvl"
                                    << "s.tvs:1: unclosed quote";
    QTest::newRow("extra word") << "single now"
                                << "s.tvs:1: unexpected 'now'";
    // Five points are recorded first, so the range itself is what fails.
    QTest::newRow("range backwards") << "record 5 points\nexport-csv a.csv 10 5"
                                     << "s.tvs:2: FROM is after TO";
    QTest::newRow("half a span") << "export-csv a.csv 5"
                                 << "s.tvs:1: missing TO";
    QTest::newRow("unreadable file") << "load nothing.tvl"
                                     << "s.tvs:1: The file nothing.tvl could not be found (No such file";
    QTest::newRow("not a file") << "load ."
                                << "s.tvs:1: . is not a regular file";
    QTest::newRow("cannot save") << "save no/such/dir/a.tvl"
                                 << "s.tvs:1: The folder for no/such/dir/a.tvl could not be found";
}

void ScriptRunnerTest::errorsNameTheLine() {
    QFETCH(QString, script);
    QFETCH(QString, message);
    TExperimentCore core(1);
    const Run r = RunScript(core, script, dir_->path());
    // Any error ends the run with status 1 and nothing on standard output.
    QCOMPARE(r.Status, 1);
    QVERIFY2(r.Err.startsWith(message), qPrintable(r.Err));
    QVERIFY(r.Out.isEmpty());
}

void ScriptRunnerTest::filesBeforeAnErrorStayWhole() {
    TExperimentCore core(1);
    const Run r = RunScript(core,
                            "record 10 points\nsave a.tvl\nexport-csv a.csv\nrecord 5 points\n"
                            "save a.tvl\nbogus\n",
                            dir_->path());
    QCOMPARE(r.Status, 1);
    QVERIFY(r.Err.startsWith("s.tvs:6: unknown command"));
    TExperimentCore loaded(2);
    QVERIFY(loaded.LoadExperimentFromFile(dir_->filePath("a.tvl")).Ok);
    // The second save replaced the first: 10 + 5 = 15 points.
    QCOMPARE(loaded.NumPointsInBuf(), 15);
    QFile csv(dir_->filePath("a.csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    // The CSV was written at 10 points: a header plus 10 rows.
    QCOMPARE(csv.readAll().count('\n'), 11);
    // No temporary files are left behind.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"a.csv", "a.tvl"}));
}

void ScriptRunnerTest::outOfLimitsClampedWithWarning() {
    // "keep" copies what the boxes hold at the end, the values a click would read.
    tavrel::TEntryValues boxes;
    // Registers a keep command whose action copies the runner's entry boxes into boxes by
    // reference, so the values can be checked after the run.
    const auto keep = [&](TScriptRunner& runner) {
        runner.AddCommand({"keep", "keep", TR_MARK("test", "copy the boxes"),
                           [&](TScriptRunner& r2, const QStringList&) { boxes = r2.Entries(); }});
    };
    TExperimentCore core(1);
    const Run r = RunScript(core,
                            "amplitude 500 nA\nduration 0.001 ms\nrate 0.5 Hz\n"
                            "salt 0.1 300\ndrug lidocaine 1 M\namplitude -3nA\n"
                            "record 1 points\nkeep\n",
                            dir_->path(), keep);
    QCOMPARE(r.Status, 0);
    for (int line : {1, 2, 3, 4, 5})
        QVERIFY2(r.Err.contains(QString("s.tvs:%1: warning:").arg(line)), qPrintable(r.Err));
    QVERIFY(!r.Err.contains("s.tvs:6:"));
    QCOMPARE(boxes[TEntryBox::StimulusCurrent], -3e-9f);
    // 0.001 ms is raised to 2e-5 s, and 0.5 Hz is raised to 1 Hz.
    QCOMPARE(boxes[TEntryBox::StimulusDuration], 2e-5f);
    QCOMPARE(boxes[TEntryBox::StimulusRate], 1.0f);
    QCOMPARE(core.Preparation().StimulusRate(), 1.0f);
    // Salt 0.1 and 300 become 0.25 and 200. Lidocaine at 1 M becomes 0.1 M, as the marker below
    // shows.
    QCOMPARE(core.Preparation().Cell.Na.FinalCOut, 0.25f);
    QCOMPARE(core.Preparation().Cell.K.FinalCOut, 200.0f);
    QCOMPARE(core.Preparation().Drugs[2].FinalBathConcentration, 0.1f);
    // Marker 0 is the salt change and marker 1 is the drug.
    QCOMPARE(core.MarkerList().at(1).Text, QString("LID= 0.1 M"));

    // On the same core in a new run, 500 nA is lowered to 2e-7 A, so the amplitude has an upper
    // limit too.
    const Run high = RunScript(core, "amplitude 500 nA\nkeep\n", dir_->path(), keep);
    QCOMPARE(high.Status, 0);
    QCOMPARE(boxes[TEntryBox::StimulusCurrent], 2e-7f);
}

void ScriptRunnerTest::csvExport() {
    TExperimentCore core(4);
    const Run r = RunScript(core,
                            "record 20 points\nexport-csv part.csv 0.24 0.6ms\n"
                            "export-csv all.csv\n",
                            dir_->path());
    QCOMPARE(r.Status, 0);
    QFile part(dir_->filePath("part.csv"));
    QVERIFY(part.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(part.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.at(0), QString("Time (ms),Vm (mV)"));
    for (int i = 1; i < lines.size(); ++i) {
        const int index = i + 1; // 0.24 ms is sample 2
        const QStringList cells = lines.at(i).split(',');
        QCOMPARE(cells.size(), 2);
        // Time is given to two decimals and the voltage, in mV, to four.
        QCOMPARE(cells.at(0), QString::number(index * 0.12, 'f', 2));
        QCOMPARE(cells.at(1),
                 QString::number(TExperimentCore::SampleToMilliVolts(core.ADC()[index]), 'f', 4));
    }
    QFile all(dir_->filePath("all.csv"));
    QVERIFY(all.open(QIODevice::ReadOnly));
    // The whole recording: 20 rows plus a header.
    QCOMPARE(all.readAll().count('\n'), 21);
}

void ScriptRunnerTest::fullBufferWarns() {
    // A recording one point short of full, then a longer record.
    {
        // big is destroyed at the end of the block, before core is made.
        TExperimentCore big(1);
        for (int32_t i = 0; i < TExperimentCore::ADCBufferSize - 1; ++i)
            big.AppendPoint(-0.07f);
        QVERIFY(big.SaveExperimentToFile(dir_->filePath("big.tvl")).Ok);
    }
    TExperimentCore core(1);
    const Run r = RunScript(core, "load big.tvl\nrecord 10 points\nsave big2.tvl\n", dir_->path());
    QCOMPARE(r.Status, 0);
    QVERIFY2(r.Err.startsWith("s.tvs:2: warning: the sample buffer is full"), qPrintable(r.Err));
    QCOMPARE(core.NumPointsInBuf(), TExperimentCore::ADCBufferSize);
    QVERIFY(r.Out.contains("recorded 1 points"));
}

void ScriptRunnerTest::newCommandsPlugIn() {
    TExperimentCore core(1);
    QStringList got;
    // The byte-order mark and the CR LF are read away, and Record is matched in lower case.
    const Run r = RunScript(core, "\uFEFFRecord 3 points\r\nshout \"a b\" c\n", dir_->path(),
                            [&](TScriptRunner& runner) {
                                // A command is known only after AddCommand. The quoted "a b"
                                // reaches the action as one argument.
                                QVERIFY(!runner.HasCommand("shout"));
                                runner.AddCommand({"shout", "shout WORDS",
                                                   TR_MARK("test", "say the words"),
                                                   [&](TScriptRunner& r2, const QStringList& a) {
                                                       got = a;
                                                       r2.Warn("heard");
                                                   }});
                            });
    QCOMPARE(r.Status, 0);
    QCOMPARE(got, (QStringList{"a b", "c"}));
    QVERIFY(r.Err.startsWith("s.tvs:2: warning: heard"));
    QCOMPARE(core.NumPointsInBuf(), 3); // a byte-order mark, CR LF and letter case are fine
}

void ScriptRunnerTest::pipesAreNeitherReadNorReplaced_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("message");
    QTest::newRow("load") << "load pipe"
                          << "s.tvs:2: pipe is not a regular file";
    QTest::newRow("save") << "save pipe"
                          << "s.tvs:2: pipe is not a regular file";
    QTest::newRow("export-csv") << "export-csv pipe"
                                << "s.tvs:2: pipe is not a regular file";
}

void ScriptRunnerTest::pipesAreNeitherReadNorReplaced() {
    QFETCH(QString, command);
    QFETCH(QString, message);
    // Nobody opens the other end: opening it would block, replacing it would lose it.
    const QByteArray pipe = QFile::encodeName(dir_->filePath("pipe"));
    // The FIFO is made readable and writable by its owner only; the test stops if mkfifo does not
    // return 0.
    QCOMPARE(mkfifo(pipe.constData(), 0600), 0);
    TExperimentCore core(1);
    const Run r = RunScript(core, "record 5 points\n" + command + "\n", dir_->path());
    QCOMPARE(r.Status, 1);
    QVERIFY2(r.Err.startsWith(message), qPrintable(r.Err));
    struct stat st {};
    QCOMPARE(stat(pipe.constData(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
    // The FIFO is still there, and no other file, temporary or hidden, was made beside it.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::System | QDir::Hidden),
             QStringList{"pipe"});
}

void ScriptRunnerTest::everyLineEndRuns_data() {
    QTest::addColumn<QString>("script"); // then "\nbogus"
    QTest::addColumn<int>("bogusLine");
    QTest::newRow("LF") << "record 2 points\nrecord 3 points\nsalt 100 5\n" << 5;
    QTest::newRow("CR") << "record 2 points\rrecord 3 points\rsalt 100 5\r" << 4;
    QTest::newRow("CR LF") << "record 2 points\r\nrecord 3 points\r\nsalt 100 5" << 4;
    QTest::newRow("mixed") << "record 2 points\r\n\rrecord 3 points\nsalt 100 5" << 5;
}

void ScriptRunnerTest::everyLineEndRuns() {
    QFETCH(QString, script);
    QFETCH(int, bogusLine);
    TExperimentCore core(1);
    const Run r = RunScript(core, script + "\nbogus", dir_->path());
    // 2 + 3 points and the one salt marker, whichever line ends were used.
    QCOMPARE(core.NumPointsInBuf(), 5);
    QCOMPARE(core.MarkerList().size(), 1);
    QVERIFY2(r.Err.startsWith(QString("s.tvs:%1: unknown command").arg(bogusLine)),
             qPrintable(r.Err));
}

void ScriptRunnerTest::controlCharactersAreShownEscaped() {
    TExperimentCore core(1);
    // The length 30 is given so that the NUL inside the literal is kept rather than ending the
    // string.
    const Run r = RunScript(core, QString::fromLatin1("record 1 points\nre\x1b[2Jcord\0 1\n", 30),
                            dir_->path());
    QCOMPARE(r.Status, 1);
    // The message shows the command in lower case, with ESC and NUL escaped.
    QCOMPARE(r.Err, QString("s.tvs:2: unknown command 're\\x1b[2jcord\\x00'\n"));
}

void ScriptRunnerTest::limitsAreTheNumbersTyped() {
    // The shortest pulse and the highest concentration are limits as typed: read as floats they
    // lay just outside them and were refused.
    TExperimentCore core(11);
    // 0.02 ms and 0.1 M are the limits the clamping test reaches for pulse duration and lidocaine.
    // Typed exactly at those limits, both values must be accepted.
    const Run r = RunScript(core,
                            "threshold duration 0.02 ms\n"
                            "clamp-concentration LID c.csv concentrations 0.001 0.01 0.1 M\n",
                            dir_->path());
    QVERIFY2(r.Status == 0, qPrintable(r.Err));
    QVERIFY2(r.Out.contains("threshold: threshold_nA="), qPrintable(r.Out));
}

QTEST_GUILESS_MAIN(ScriptRunnerTest)
#include "ScriptRunnerTest.moc"
