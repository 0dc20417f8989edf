// The Protocols page of the window: one entry per protocol of the registry with its parameters'
// boxes, a run in the background with progress and Cancel, the table, plot and summary it
// shows, Copy (tab-separated), Export CSV, Copy Image and Print, and faulty boxes.
// With TAVREL_SCREENSHOT=FILE.png the window with a strength-duration result is saved there.
#include "WindowFixture.h"

#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QtCharts/QChart>
#include <QtCharts/QXYSeries>

#include "ExperimentCore.h"
#include "ProtocolsPage.h"
#include "ProtocolsPlot.h"

using namespace testing;
using tavrel::TProtocolsPage;

namespace {

// Runs what the boxes hold and waits for the result.
bool RunAndWait(TProtocolsPage& page) {
    QSignalSpy finished(&page, &TProtocolsPage::RunFinished);
    page.bRun->click();
    return page.Running() && finished.wait(60000);
}

} // namespace

class ProtocolsPageTest : public QObject {
    Q_OBJECT
private slots:
    void everyProtocolHasItsBoxes();
    void strengthDurationRun();
    void cancelKeepsWhatWasMeasured();
    void faultyBoxIsSaidAndNothingRuns_data();
    void faultyBoxIsSaidAndNothingRuns();
    void outputs();
    void valuesAsTyped_data();
    void valuesAsTyped();
};

void ProtocolsPageTest::everyProtocolHasItsBoxes() {
    Window w = OpenWindow();
    const TWindowWidgets ui(*w);
    TProtocolsPage& page = *ui.ProtocolsPage;
    QCOMPARE(ui.DisplayPage->tabText(ui.DisplayPage->indexOf(&page)), QString("Protocols"));
    const auto& registry = tavrel::protocols::Protocols();
    QCOMPARE(page.cbProtocol->count(), int(registry.size()));
    for (const auto& proto : registry) {
        QVERIFY(page.SelectProtocol(proto.Name));
        QCOMPARE(page.cbDrug->isVisibleTo(&page), proto.TakesDrug);
        const auto params = page.ReadParams();
        QVERIFY2(params, proto.Name.c_str());
        // The boxes hold the defaults, to the digits shown.
        const auto defaults =
            tavrel::protocols::DefaultParams(proto, w->Core().Preparation(), page.DrugIndex());
        QCOMPARE(params->size(), defaults.size());
        for (const auto& [name, values] : defaults) {
            QCOMPARE(params->at(name).size(), values.size());
            for (size_t i = 0; i < values.size(); ++i)
                QVERIFY(std::fabs(params->at(name)[i] - values[i]) <=
                        1e-5 * std::fabs(values[i]));
        }
    }
    // The default concentrations follow the drug's potency: ten times higher for DAP.
    QVERIFY(page.SelectProtocol("concentration-series"));
    page.cbDrug->setCurrentIndex(tavrel::model::TetrodotoxinIndex);
    const double ttx = page.ReadParams()->at("concentrations").front();
    page.cbDrug->setCurrentIndex(tavrel::model::DiaminopyridineIndex);
    QVERIFY(std::fabs(page.ReadParams()->at("concentrations").front() / (ttx * 10) - 1) < 1e-9);
}

void ProtocolsPageTest::strengthDurationRun() {
    Window w = OpenWindow();
    const TWindowWidgets ui(*w);
    TProtocolsPage& page = *ui.ProtocolsPage;
    ui.DisplayPage->setCurrentWidget(&page);
    QVERIFY(page.SelectProtocol("strength-duration"));
    QVERIFY(!page.bCopy->isEnabled());
    QVERIFY(RunAndWait(page));
    QVERIFY(!page.Running() && page.bRun->isEnabled() && !page.bCancel->isEnabled());
    const auto& r = page.Result();
    QVERIFY(!r.Failure);
    QCOMPARE(page.Table->rowCount(), 12);
    QCOMPARE(page.Table->horizontalHeaderItem(1)->text(), QString("threshold_nA"));
    QCOMPARE(page.pbProgress->value(), page.pbProgress->maximum());
    QVERIFY2(page.Summary->text().contains("rheobase") && page.Summary->text().contains("nA"),
             qPrintable(page.Summary->text()));
    // Points, the Weiss and the Lapicque curves, and the reference lines; log axes.
    QChart* chart = page.PlotView->chart();
    QVERIFY(chart->series().size() >= 3);
    QCOMPARE(chart->axes(Qt::Horizontal).front()->type(), QAbstractAxis::AxisTypeLogValue);
    QCOMPARE(chart->axes(Qt::Vertical).front()->type(), QAbstractAxis::AxisTypeLogValue);
    // One sweep per duration that fired.
    QCOMPARE(page.SweepsView->chart()->series().size(), 12);
    // The recording is not touched.
    QCOMPARE(w->Core().NumPointsInBuf(), 0);

    if (const QByteArray file = qgetenv("TAVREL_SCREENSHOT"); !file.isEmpty()) {
        QCoreApplication::processEvents();
        QVERIFY(w->grab().save(QString::fromLocal8Bit(file)));
    }
}

void ProtocolsPageTest::cancelKeepsWhatWasMeasured() {
    Window w = OpenWindow();
    const TWindowWidgets ui(*w);
    TProtocolsPage& page = *ui.ProtocolsPage;
    QVERIFY(page.SelectProtocol("refractory"));
    QSignalSpy finished(&page, &TProtocolsPage::RunFinished);
    page.bRun->click();
    QVERIFY(page.bCancel->isEnabled() && !page.bRun->isEnabled());
    page.bCancel->click();
    QVERIFY(finished.wait(60000));
    QVERIFY(page.Result().Cancelled);
    QVERIFY2(page.Summary->text().contains("cancelled"), qPrintable(page.Summary->text()));
    QVERIFY(page.bRun->isEnabled());
}

void ProtocolsPageTest::faultyBoxIsSaidAndNothingRuns_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("said");
    QTest::newRow("word") << "1 two 3"
                          << "type one or more numbers";
    QTest::newRow("empty") << ""
                           << "type one or more numbers";
    QTest::newRow("too long") << "0.5 500"
                              << "outside";
    QTest::newRow("too short") << "0.001"
                               << "outside";
}

void ProtocolsPageTest::faultyBoxIsSaidAndNothingRuns() {
    QFETCH(QString, text);
    QFETCH(QString, said);
    Window w = OpenWindow();
    const TWindowWidgets ui(*w);
    TProtocolsPage& page = *ui.ProtocolsPage;
    QVERIFY(page.SelectProtocol("strength-duration"));
    page.ParamEdit("durations")->setText(text);
    page.bRun->click();
    QVERIFY(!page.Running());
    QVERIFY2(page.Summary->text().contains(said), qPrintable(page.Summary->text()));
}

void ProtocolsPageTest::outputs() {
    Window w = OpenWindow();
    const TWindowWidgets ui(*w);
    TProtocolsPage& page = *ui.ProtocolsPage;
    ui.DisplayPage->setCurrentWidget(&page);
    QVERIFY(page.SelectProtocol("train-following"));
    page.ParamEdit("rates")->setText("20 100");
    QVERIFY(RunAndWait(page));

    // Copy: the window's Copy acts on this page.
    Trigger(Widget<QAction>(*w, "mnCopyData"));
    const QStringList lines = QGuiApplication::clipboard()->text().split("\r\n");
    QCOMPARE(lines.at(0), QString("rate_Hz\tpulses\tspikes\tratio"));
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(1).split('\t').at(0), QString("20"));

    QTemporaryDir dir;
    const QString csv = dir.filePath("t.csv");
    w.prompts->files = {csv};
    page.bExportCsv->click();
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readLine(), QByteArray("rate_Hz,pulses,spikes,ratio\n"));

    Trigger(Widget<QAction>(*w, "mnCopyImage"));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data->hasFormat("image/svg+xml"));
    QVERIFY(data->data("image/svg+xml").contains("<svg"));
    QVERIFY(!qvariant_cast<QImage>(data->imageData()).isNull());

    // Print with the window's printer (the PDF printer here) asks for the file.
    const QString pdf = dir.filePath("p.pdf");
    w.prompts->files = {pdf};
    Trigger(Widget<QAction>(*w, "mnPrint"));
    QVERIFY(w.prompts->warnings.isEmpty());
    QProcess text;
    text.start("pdftotext", {pdf, "-"});
    QVERIFY(text.waitForFinished(20000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(printed.contains("Train following") && printed.contains("rate_Hz"),
             qPrintable(printed));
}

void ProtocolsPageTest::valuesAsTyped_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<double>>("values");
    QTest::newRow("points") << "C"
                            << "0.02 0.5;  100" << QList<double>{0.02, 0.5, 100};
    QTest::newRow("German") << "de_DE"
                            << "0,02 0,5 1E-7" << QList<double>{0.02, 0.5, 1e-7};
    QTest::newRow("German typed with points") << "de_DE"
                                              << "0.5 1.5" << QList<double>{0.5, 1.5};
    // Shown as "1000 2500", never "1.000 2.500", which would read back as 1 and 2.5.
    QTest::newRow("German thousands") << "de_DE"
                                      << "1000 2500" << QList<double>{1000, 2500};
}

void ProtocolsPageTest::valuesAsTyped() {
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QList<double>, values);
    const QLocale l(locale);
    const auto parsed = tavrel::ParseValues(text, l);
    QVERIFY(parsed);
    QCOMPARE(QList<double>(parsed->begin(), parsed->end()), values);
    // What is shown reads back the same.
    const auto again = tavrel::ParseValues(tavrel::FormatValues(*parsed, l), l);
    QCOMPARE(*again, *parsed);
}

QTEST_MAIN(ProtocolsPageTest)
#include "ProtocolsPageTest.moc"
