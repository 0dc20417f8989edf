#include <QtTest>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "ExperimentCore.h"

using tavrel::TChartMarker;
using tavrel::TExperimentCore;

namespace {

struct Result {
    int Status = -1;
    QString Out;
    QString Err;
};

// Runs the built program in `dir` with no display at all.
Result Tavrel(const QStringList& args, const QString& dir) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(v);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir);
    p.start(TAVREL_EXE, args);
    if (!p.waitForFinished(120000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

class RunScriptTest : public QObject {
    Q_OBJECT
private slots:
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

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

void RunScriptTest::helpAndVersion() {
    Result r = Tavrel({"--help"}, dir_->path());
    QCOMPARE(r.Status, 0);
    QVERIFY(r.Out.contains("--run SCRIPT [--seed N]"));
    r = Tavrel({"--version"}, dir_->path());
    QCOMPARE(r.Status, 0);
    QCOMPARE(r.Out, QString("Tavrel V1.2.1 (8/10/14)\n"));
}

void RunScriptTest::badOptions_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << 2 << "Unknown option";
    QTest::newRow("run without script") << QStringList{"--run"} << 2 << "Missing value after";
    QTest::newRow("seed without script") << QStringList{"--seed", "3"} << 2 << "only used with";
    QTest::newRow("bad seed") << QStringList{"--run", "x.tvs", "--seed", "abc"} << 2
                              << "--seed needs";
    QTest::newRow("missing script")
        << QStringList{"--run", "none.tvs"} << 1 << "none.tvs:0: cannot read script";
    QTest::newRow("window without display") << QStringList{} << 1 << "no display";
}

void RunScriptTest::badOptions() {
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);
    const Result r = Tavrel(args, dir_->path());
    QCOMPARE(r.Status, status);
    QVERIFY2(r.Err.contains(message), qPrintable(r.Err));
}

void RunScriptTest::scriptWritesBesideTheCaller() {
    Write(dir_->filePath("exp.tvs"), "record 30 ms\nstimulate\nrecord 15 ms\ndrug TTX 2e-6\n"
                                     "record 5 ms\nsave out/exp.tvl\nexport-csv exp.csv\n");
    QVERIFY(QDir(dir_->path()).mkdir("out"));
    const Result a = Tavrel({"--run", "exp.tvs", "--seed", "9"}, dir_->path());
    QVERIFY2(a.Status == 0, qPrintable(a.Err));
    QCOMPARE(a.Out.count('\n'), 1);
    QVERIFY2(a.Out.startsWith("exp.tvs: recorded 417 points (50.04 ms), 1 marker; wrote "),
             qPrintable(a.Out));
    QVERIFY(a.Out.contains(QDir(dir_->path()).absoluteFilePath("out/exp.tvl")));
    QVERIFY(a.Out.contains(QDir(dir_->path()).absoluteFilePath("exp.csv")));

    TExperimentCore core(1);
    QVERIFY(core.LoadExperimentFromFile(dir_->filePath("out/exp.tvl")).Ok);
    QCOMPARE(core.NumPointsInBuf(), 417);
    QCOMPARE(core.MarkerList(), (QList<TChartMarker>{{"TTX= 2E-6 M", 375}}));
    // The stimulus fired an action potential; the CSV holds every sample.
    QVERIFY(*std::max_element(core.ADC() + 250, core.ADC() + 375) > 400);
    QCOMPARE(ReadAll(dir_->filePath("exp.csv")).count('\n'), 418);

    // The same seed repeats the run to the bit; a seed line in the script does the same.
    const QByteArray first = ReadAll(dir_->filePath("out/exp.tvl"));
    QCOMPARE(Tavrel({"--run", "exp.tvs", "--seed", "9"}, dir_->path()).Status, 0);
    QCOMPARE(ReadAll(dir_->filePath("out/exp.tvl")), first);
    Write(dir_->filePath("seeded.tvs"), "seed 9\n" + ReadAll(dir_->filePath("exp.tvs")));
    QCOMPARE(Tavrel({"--run", "seeded.tvs"}, dir_->path()).Status, 0);
    QCOMPARE(ReadAll(dir_->filePath("out/exp.tvl")), first);
    QCOMPARE(Tavrel({"--run", "exp.tvs", "--seed", "10"}, dir_->path()).Status, 0);
    QVERIFY(ReadAll(dir_->filePath("out/exp.tvl")) != first);
}

void RunScriptTest::errorNamesScriptAndLine() {
    Write(dir_->filePath("bad.tvs"), "record 1 ms\nsave a.tvl\n  # fine so far\nrecrod 5 ms\n");
    const Result r = Tavrel({"--run", "bad.tvs"}, dir_->path());
    QCOMPARE(r.Status, 1);
    QCOMPARE(r.Err, QString("bad.tvs:4: unknown command 'recrod'\n"));
    QVERIFY(r.Out.isEmpty());
    QCOMPARE(ReadAll(dir_->filePath("a.tvl")).size(), 8192 + 2 * 8);
}

void RunScriptTest::demonstration() {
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
    QCOMPARE(ReadAll(dir_->filePath("demo.csv")).count('\n'), core.NumPointsInBuf() + 1);
}

QTEST_GUILESS_MAIN(RunScriptTest)
#include "RunScriptTest.moc"
