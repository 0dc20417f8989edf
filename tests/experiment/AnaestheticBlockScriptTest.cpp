// The anaesthetic-block and preparation script commands, and lidocaine's use-dependent block end
// to end: a 20 Hz train recorded by a script, measured by the Responses table.
#include <QtTest>

#include <QRegularExpression>

#include "ExperimentCore.h"
#include "ScriptRunner.h"

using tavrel::TExperimentCore;
using tavrel::TScriptRunner;
namespace model = tavrel::model;

namespace {

struct Run {
    int Status = -1;
    QString Out;
    QString Err;
};

Run RunScript(TExperimentCore& core, const QString& text) {
    Run r;
    QTextStream out(&r.Out);
    QTextStream err(&r.Err);
    TScriptRunner runner(core, out, err);
    r.Status = runner.RunText(text, "s.tvs");
    return r;
}

} // namespace

class AnaestheticBlockScriptTest : public QObject {
    Q_OBJECT
private slots:
    void settingCommand();
    void preparationPrintsPotencies();
    void lidocaineTrain_data();
    void lidocaineTrain();
};

void AnaestheticBlockScriptTest::settingCommand() {
    TExperimentCore core(1);
    QCOMPARE(core.AnaestheticBlock(), model::TAnaesthesticBlock::Classic);
    Run r = RunScript(core, "anaesthetic-block use-dependent\nnew-experiment\n");
    QCOMPARE(r.Status, 0);
    QCOMPARE(core.AnaestheticBlock(), model::TAnaesthesticBlock::UseDependent);
    r = RunScript(core, "anaesthetic-block classic\n");
    QCOMPARE(core.AnaestheticBlock(), model::TAnaesthesticBlock::Classic);
    for (const char* bad : {"anaesthetic-block\n", "anaesthetic-block phasic\n",
                            "anaesthetic-block classic use-dependent\n"}) {
        r = RunScript(core, bad);
        QCOMPARE(r.Status, 1);
        QVERIFY2(r.Err.contains("expected classic or use-dependent"), qPrintable(r.Err));
    }
}

// The drawn potencies as numbers a teacher's script can read, and from the seed at the top.
void AnaestheticBlockScriptTest::preparationPrintsPotencies() {
    TExperimentCore core;
    const Run r = RunScript(core, "seed 42\npreparation\n");
    QCOMPARE(r.Status, 0);
    const QRegularExpression line(
        "^preparation: ttx_ec50_gna_M=(\\S+) dap_ec50_gk_M=(\\S+) lid_ec50_gna_M=(\\S+)$",
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(r.Out);
    QVERIFY2(m.hasMatch(), qPrintable(r.Out));
    const model::TPreparation& p = core.Preparation();
    const double expected[] = {p.Drugs[model::TetrodotoxinIndex].EC50_GNa,
                               p.Drugs[model::DiaminopyridineIndex].EC50_GK, 5e-4};
    for (int i = 0; i < 3; i++) {
        bool ok = false;
        const double v = m.captured(i + 1).toDouble(&ok);
        QVERIFY2(ok && std::fabs(v / expected[i] - 1) < 1e-3, qPrintable(m.captured(i + 1)));
    }
    QVERIFY(std::fabs(expected[0] - 1e-7) > 1e-12); // drawn, not the nominal value
    TExperimentCore again;
    QCOMPARE(RunScript(again, "seed 42\npreparation\n").Out.section('\n', 0, 0),
             r.Out.section('\n', 0, 0));
}

// A 20 Hz train of 15 nA, 1.5 ms pulses with half the sodium channels blocked at rest. Only
// use-dependent lidocaine lowers the spikes along the train (the 20th at least 15 mV below the
// first); 3 s later a single pulse's spike is back within 3 mV of the first.
void AnaestheticBlockScriptTest::lidocaineTrain_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("drug"); // at its EC50 on the sodium conductance
    QTest::addColumn<bool>("phasic");
    QTest::newRow("lidocaine, use-dependent") << "use-dependent" << "LID" << true;
    QTest::newRow("lidocaine, classic") << "classic" << "LID" << false;
    QTest::newRow("TTX, use-dependent setting") << "use-dependent" << "TTX" << false;
}

void AnaestheticBlockScriptTest::lidocaineTrain() {
    QFETCH(QString, setting);
    QFETCH(QString, drug);
    QFETCH(bool, phasic);
    TExperimentCore core(8);
    const model::TPreparation& p = core.Preparation();
    const double conc = drug == "LID" ? 5e-4 : p.Drugs[model::TetrodotoxinIndex].EC50_GNa;
    const QString script = QStringLiteral(
                               "noise off\nanaesthetic-block %1\ndrug %2 %3 M\nrecord 1 s\n"
                               "amplitude 15 nA\nduration 1.5 ms\nrate 20 Hz\nrepeated\n"
                               "stimulate\nrecord 980 ms\nstop-stimulus\nrecord 3 s\nsingle\n"
                               "stimulate\nrecord 30 ms\n")
                               .arg(setting, drug, QString::number(conc, 'g', 8));
    const Run r = RunScript(core, script);
    QVERIFY2(r.Status == 0, qPrintable(r.Err));
    const auto rows = core.Responses();
    QCOMPARE(rows.size(), size_t(21));
    for (const auto& row : rows)
        QVERIFY(row.PeakMV);
    const double first = *rows[0].PeakMV, twentieth = *rows[19].PeakMV, after = *rows[20].PeakMV;
    const QString figures = QString("%1 -> %2, then %3").arg(first).arg(twentieth).arg(after);
    if (phasic)
        QVERIFY2(first - twentieth >= 15, qPrintable(figures));
    else
        QVERIFY2(std::fabs(first - twentieth) <= 3, qPrintable(figures));
    QVERIFY2(std::fabs(after - first) <= 3, qPrintable(figures));
}

QTEST_GUILESS_MAIN(AnaestheticBlockScriptTest)
#include "AnaestheticBlockScriptTest.moc"
