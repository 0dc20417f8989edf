// Protocols run by the experiment layer: the pool gives the serial result, progress arrives on
// the owner's thread, Cancel stops a run early, and the script commands write their table and
// their summary line.
#include <QtTest>

#include <QTemporaryDir>

#include "ExperimentCore.h"
#include "ProtocolRunner.h"
#include "ScriptRunner.h"

using namespace tavrel;

class ProtocolRunnerTest : public QObject {
    Q_OBJECT
private slots:
    void poolGivesTheSerialResult();
    void backgroundRunReportsAndFinishes();
    void cancelStopsEarly();
    void scriptCommands_data();
    void scriptCommands();
};

void ProtocolRunnerTest::poolGivesTheSerialResult() {
    TExperimentCore core(5);
    const protocols::TParams params{{"durations", {0.1, 1, 10}}};
    TProtocolRunner serial(1), pool(3);
    const auto a = serial.Run("strength-duration", core.Preparation(), params, -1);
    const auto b = pool.Run("strength-duration", core.Preparation(), params, -1);
    QCOMPARE(protocols::TableCsv(b.Table), protocols::TableCsv(a.Table));
    QCOMPARE(b.Trials, a.Trials);
}

void ProtocolRunnerTest::backgroundRunReportsAndFinishes() {
    TExperimentCore core(5);
    TProtocolRunner runner(2);
    QList<int> done;
    connect(&runner, &TProtocolRunner::Progress, this, [&](int d, int total) {
        QCOMPARE(QThread::currentThread(), thread());
        QVERIFY(d <= total);
        done.append(d);
    });
    QSignalSpy finished(&runner, &TProtocolRunner::Finished);
    QVERIFY(runner.Start("threshold", core.Preparation(), {}, -1));
    QVERIFY(runner.Running());
    QVERIFY(!runner.Start("threshold", core.Preparation(), {}, -1));
    QVERIFY(finished.wait(20000));
    QVERIFY(!runner.Running());
    QCOMPARE(runner.ResultName(), std::string("threshold"));
    QVERIFY(!runner.Result().Failure);
    QCOMPARE(done.size(), runner.Result().Trials);
    QCOMPARE(done.last(), runner.Result().Trials);
}

void ProtocolRunnerTest::cancelStopsEarly() {
    TExperimentCore core(5);
    TProtocolRunner runner(2);
    // The first progress report cancels: the rest of the trials are skipped. Cancelled from the
    // run's own thread, as it reports, so that how many trials finish does not depend on when
    // this thread gets to run: only the one reported and those already under way on the
    // other worker.
    connect(&runner, &TProtocolRunner::Progress, &runner, &TProtocolRunner::Cancel,
            Qt::DirectConnection);
    QSignalSpy finished(&runner, &TProtocolRunner::Finished);
    QVERIFY(runner.Start("refractory", core.Preparation(), {}, -1));
    QVERIFY(finished.wait(20000));
    const protocols::TResult& r = runner.Result();
    QVERIFY(r.Cancelled);
    QVERIFY(r.Failure);
    QVERIFY2(r.Trials <= 2, qPrintable(QString::number(r.Trials)));
}

void ProtocolRunnerTest::scriptCommands_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("summary"); // the start of the summary line
    QTest::addColumn<QString>("header");  // the table file's first line; empty: no file
    QTest::newRow("threshold") << "threshold"
                               << "threshold: threshold_nA="
                               << "";
    QTest::newRow("durations") << "strength-duration sd.csv durations 0.1 1 10 ms"
                               << "strength-duration: rheobase_nA="
                               << "duration_ms,threshold_nA,latency_ms";
    QTest::newRow("train") << "train-following t.csv rates 20 100 amplitude 6nA duration 1.5"
                           << "train-following: followed_Hz=20 trials=2"
                           << "rate_Hz,pulses,spikes,ratio";
    QTest::newRow("drug") << "concentration-series ttx c.csv concentrations 1E-8 1E-7"
                          << "concentration-series: control_threshold_nA="
                          << "concentration_M,threshold_nA,threshold_ratio,peak_mV";
}

void ProtocolRunnerTest::scriptCommands() {
    QFETCH(QString, line);
    QFETCH(QString, summary);
    QFETCH(QString, header);
    QTemporaryDir dir;
    QVERIFY(QDir::setCurrent(dir.path()));
    TExperimentCore core(5);
    QString out, err;
    QTextStream o(&out), e(&err);
    TScriptRunner runner(core, o, e);
    QCOMPARE(runner.RunText(line + u'\n', "p.tvs"), 0);
    QVERIFY2(out.startsWith(summary), qPrintable(out));
    QVERIFY(err.isEmpty());
    QCOMPARE(core.NumPointsInBuf(), 0); // the recording is not touched
    if (!header.isEmpty()) {
        const QString file = line.split(u' ').at(line.startsWith("concentration") ? 2 : 1);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLatin1(f.readLine()).trimmed(), header);
    }
}

QTEST_GUILESS_MAIN(ProtocolRunnerTest)
#include "ProtocolRunnerTest.moc"
