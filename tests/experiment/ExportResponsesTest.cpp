// export-responses: the table of a scripted recording as a file, and its failed writes.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "ExperimentCore.h"
#include "ScriptRunner.h"

using tavrel::TExperimentCore;
using tavrel::TScriptRunner;

namespace {

// What a script run leaves: its exit status, -1 until set, and the text it wrote to standard
// output and standard error.
struct Run {
    int Status = -1;
    QString Out;
    QString Err;
};

// Relative file names in the script are resolved against dir while it runs; the process-wide
// working folder is put back afterwards, and "s.tvs" is the name errors are reported under.
Run RunScript(TExperimentCore& core, const QString& text, const QString& dir) {
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir);
    Run r;
    QTextStream out(&r.Out);
    QTextStream err(&r.Err);
    TScriptRunner runner(core, out, err);
    r.Status = runner.RunText(text, "s.tvs");
    QDir::setCurrent(old);
    return r;
}

QStringList ReadLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Empty lines are skipped, so a trailing newline adds no row; an unreadable file gives an
    // empty list.
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Fourteen columns: fired is column 10, the salts 11 and 12, the drugs 13.
const char* const kHeader = "onset_ms,stimulus_nA,duration_ms,baseline_mV,peak_mV,amplitude_mV,"
                            "time_to_peak_ms,half_width_ms,max_rise_V_per_s,ahp_mV,fired,na_mM,"
                            "k_mM,drugs";

// 6 nA fires, 5 nA does not, 6 nA under 1E-6 M TTX does not.
const char* const kDoseScript = R"(seed 5
noise off
record 50 ms
stimulate
record 50 ms
amplitude 5 nA
stimulate
record 50 ms
drug TTX 1e-6
record 0.3 s
amplitude 6 nA
stimulate
record 50 ms
)";

} // namespace

class ExportResponsesTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // init runs before each test function and each data row, so every run gets its own empty
        // folder; failedWritesReported relies on this to create its pipe afresh.
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }
    void threeStimuliOneFired();
    void spanSelectsRows();
    void failedWritesReported_data();
    void failedWritesReported();

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

void ExportResponsesTest::threeStimuliOneFired() {
    TExperimentCore core;
    const Run r =
        RunScript(core, QString(kDoseScript) + "export-responses rows.csv\n", dir_->path());
    QVERIFY2(r.Status == 0, qPrintable(r.Err));
    // The report on standard output names the file by its absolute path.
    QVERIFY(r.Out.contains(QDir(dir_->path()).absoluteFilePath("rows.csv")));
    const QStringList lines = ReadLines(dir_->filePath("rows.csv"));
    // The header plus one row per stimulus.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0), QString(kHeader));

    const QStringList fired = {"1", "0", "0"};
    const QStringList stimulus = {"6", "5", "6"};
    for (int i = 0; i < 3; ++i) {
        const QStringList cells = lines.at(i + 1).split(',');
        QCOMPARE(cells.size(), 14);
        QCOMPARE(cells.at(10), fired.at(i));
        QCOMPARE(cells.at(1).toDouble(), stimulus.at(i).toDouble());
        QCOMPARE(cells.at(2).toDouble(), 1.5);
        // The script never changes the salt, so every row shows the same concentrations.
        QCOMPARE(cells.at(11), QString("145"));
        QCOMPARE(cells.at(12), QString("5"));
        for (int c : {0, 3, 4, 5, 6, 9}) // measured on every row, with a point
            QVERIFY2(!cells.at(c).isEmpty() && !cells.at(c).contains(';'),
                     qPrintable(lines.at(i + 1)));
    }
    QVERIFY(lines.at(1).endsWith(','));           // no drugs in the bath
    QVERIFY(lines.at(3).endsWith(",TTX=1E-6 M")); // the target at onset
    // 50 ms = 417 points: the first pulse flows from sample 417, its onset is sample 416.
    QCOMPARE(lines.at(1).section(',', 0, 0).toDouble(), 416 * 0.12);
}

void ExportResponsesTest::spanSelectsRows() {
    TExperimentCore core;
    const Run r = RunScript(core,
                            QString(kDoseScript) + "export-responses later.csv 60 10000\n"
                                                   "export-responses none.csv 0 10\n",
                            dir_->path());
    QVERIFY2(r.Status == 0, qPrintable(r.Err));
    const QStringList later = ReadLines(dir_->filePath("later.csv"));
    QCOMPARE(later.size(), 3);
    // The span from 60 ms drops the first stimulus at 50 ms and keeps the other two.
    QVERIFY(later.at(1).section(',', 0, 0).toDouble() >= 60);
    // A span holding no stimulus still writes the header.
    QCOMPARE(ReadLines(dir_->filePath("none.csv")), QStringList{kHeader});
}

void ExportResponsesTest::failedWritesReported_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");
    // The prefix is the script's name and the number of the failing line.
    QTest::newRow("pipe") << "pipe"
                          << "s.tvs:2: pipe is not a regular file";
    QTest::newRow("folder") << "sub"
                            << "s.tvs:2: sub is not a regular file";
    QTest::newRow("missing folder") << "nowhere/r.csv"
                                    << "s.tvs:2: ";
}

void ExportResponsesTest::failedWritesReported() {
    QFETCH(QString, target);
    QFETCH(QString, message);
    const QByteArray pipe = QFile::encodeName(dir_->filePath("pipe"));
    // Each data row creates the FIFO in its own fresh folder, so this must succeed.
    QCOMPARE(mkfifo(pipe.constData(), 0600), 0);
    QVERIFY(QDir(dir_->path()).mkdir("sub"));
    TExperimentCore core(1);
    const Run r =
        RunScript(core, "record 5 points\nexport-responses " + target + "\n", dir_->path());
    QCOMPARE(r.Status, 1);
    QVERIFY2(r.Err.startsWith(message), qPrintable(r.Err));
    QVERIFY(!r.Out.contains("recorded"));
    struct stat st {};
    QCOMPARE(stat(pipe.constData(), &st), 0);
    // The failed export leaves the pipe a FIFO rather than replacing it.
    QVERIFY(S_ISFIFO(st.st_mode));
    // No other file was created in the folder.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::System | QDir::Hidden),
             QStringList{"pipe"});
}

QTEST_GUILESS_MAIN(ExportResponsesTest)
#include "ExportResponsesTest.moc"
