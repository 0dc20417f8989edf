// The voltage-clamp protocols on the Protocols page: the family with one box per part of the
// current that shows or hides it, the I-V plot with its reference lines, the
// concentration-response that reads both currents whatever the drug, and trains of steps.
// With TAVREL_SCREENSHOT_DIR=FOLDER the window is saved there with each result
// (clamp-steps.png, clamp-concentration.png).
#include "WindowFixture.h"

#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTabWidget>
#include <QtCharts/QChart>
#include <QtCharts/QXYSeries>

#include "ExperimentCore.h"
#include "ProtocolsPage.h"

using namespace testing;
using tavrel::TProtocolsPage;

namespace {

bool RunAndWait(TProtocolsPage& page) {
    QSignalSpy finished(&page, &TProtocolsPage::RunFinished);
    page.bRun->click();
    return page.Running() && finished.wait(60000);
}

void Screenshot(tavrel::TMainFrm& w, const char* name) {
    const QByteArray dir = qgetenv("TAVREL_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QCoreApplication::processEvents();
    QVERIFY(w.grab().save(QString::fromLocal8Bit(dir) + u'/' + QLatin1String(name)));
}

} // namespace

class ClampPageTest : public QObject {
    Q_OBJECT
private slots:
    void familyWithItsParts();
    void concentrationResponse();
};

void ClampPageTest::familyWithItsParts() {
    Window w = OpenWindow();
    const TWindowWidgets ui(*w);
    w->resize(1100, 800);
    TProtocolsPage& page = *ui.ProtocolsPage;
    ui.DisplayPage->setCurrentWidget(&page);
    QVERIFY(page.SelectProtocol("clamp-steps"));
    QVERIFY(RunAndWait(page));
    QVERIFY2(!page.Result().Failure, page.Result().Failure.value_or("").c_str());
    QCOMPARE(page.Table->rowCount(), 19);
    QVERIFY2(page.Summary->text().contains("sodium reversal 62.9 mV"), qPrintable(page.Summary->text()));

    // One box per part, all shown: 19 traces each.
    QCOMPARE(page.SweepSetBoxes.size(), size_t(4));
    QCOMPARE(page.SweepsView->chart()->series().size(), 4 * 19);
    page.SweepSetBoxes[3]->setChecked(false); // the leak
    page.SweepSetBoxes[0]->setChecked(false); // the total
    QCOMPARE(page.SweepsView->chart()->series().size(), 2 * 19);
    QCOMPARE(page.SweepsView->chart()->series().front()->name(), QString("Sodium current"));
    page.SweepSetBoxes[0]->setChecked(true);
    Screenshot(*w, "clamp-steps.png");

    // The I-V plot: three series of points and the zero line, E_Na and E_K.
    QCOMPARE(page.PlotView->chart()->series().size(), 3 + 3);

    // A protocol with one set of sweeps has no boxes.
    QVERIFY(page.SelectProtocol("threshold"));
    QVERIFY(RunAndWait(page));
    QVERIFY(page.SweepSetBoxes.empty());
}

void ClampPageTest::concentrationResponse() {
    Window w = OpenWindow();
    const TWindowWidgets ui(*w);
    w->resize(1100, 800);
    TProtocolsPage& page = *ui.ProtocolsPage;
    ui.DisplayPage->setCurrentWidget(&page);
    QVERIFY(page.SelectProtocol("clamp-concentration"));
    // Both currents at their own steps whatever the drug: the sodium current at -10 mV, the
    // potassium current at +40 mV.
    for (int drug : {tavrel::model::DiaminopyridineIndex, tavrel::model::TetrodotoxinIndex}) {
        page.cbDrug->setCurrentIndex(drug);
        QCOMPARE(page.ReadParams()->at("step"), std::vector<double>{-10});
        QCOMPARE(page.ReadParams()->at("k-step"), std::vector<double>{40});
    }
    QVERIFY(RunAndWait(page));
    QVERIFY2(!page.Result().Failure, page.Result().Failure.value_or("").c_str());
    QVERIFY2(page.Summary->text().contains("sodium IC50") &&
                 page.Summary->text().contains("potassium IC50 none"),
             qPrintable(page.Summary->text()));
    // Without noise TTX's points lie on the curve: no interval of zero width.
    QVERIFY2(page.Details->text().contains("exact fit") &&
                 !page.Details->text().contains("confidence interval from"),
             qPrintable(page.Details->text()));
    // Both currents' points, the sodium current's fitted curve, its IC50 and the half-block line;
    // a set of sweeps for each current.
    QCOMPARE(page.PlotView->chart()->series().size(), 5);
    QCOMPARE(page.SweepSetBoxes.size(), size_t(2));
    Screenshot(*w, "clamp-concentration.png");

    // Trains of steps: the summary names each rate.
    QVERIFY(page.SelectProtocol("clamp-train"));
    page.cbDrug->setCurrentIndex(tavrel::model::LidocaineIndex);
    QVERIFY(RunAndWait(page));
    QVERIFY2(!page.Result().Failure, page.Result().Failure.value_or("").c_str());
    QVERIFY2(page.Summary->text().contains("phasic block at 20 Hz"),
             qPrintable(page.Summary->text()));
    // A series of points for each of the four rates and the first step's line.
    QCOMPARE(page.PlotView->chart()->series().size(), 4 + 1);
}

QTEST_MAIN(ClampPageTest)
#include "ClampPageTest.moc"
