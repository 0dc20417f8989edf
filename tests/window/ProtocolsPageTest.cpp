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

#include <memory>

#include "ExperimentCore.h"
#include "NumberEntry.h"
#include "ProtocolsPage.h"
#include "ProtocolsPlot.h"

using namespace testing;
using tavrel::TProtocolsPage;

namespace {

// Runs what the boxes hold and waits for the result.
bool RunAndWait(TProtocolsPage& page) {
    // The spy is made before the click so that a RunFinished sent during the click is not missed.
    QSignalSpy finished(&page, &TProtocolsPage::RunFinished);
    page.bRun->click();
    // A run the boxes refuse never starts; Running() is then false and the call returns false
    // without waiting. Otherwise it waits up to 60 seconds for the result.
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
    void numbersAsTheTableWritesThem_data();
    void numbersAsTheTableWritesThem();
    void stimulatorsMostFromTheModel();
};

void ProtocolsPageTest::everyProtocolHasItsBoxes() {
    Window w = OpenWindow();
    const TWindowWidgets ui(*w);
    TProtocolsPage& page = *ui.ProtocolsPage;
    QCOMPARE(ui.DisplayPage->tabText(ui.DisplayPage->indexOf(&page)), QString("Protocols"));
    const auto& registry = tavrel::protocols::Protocols();
    // The combo box has exactly one entry per registry protocol.
    QCOMPARE(page.cbProtocol->count(), int(registry.size()));
    for (const auto& proto : registry) {
        QVERIFY(page.SelectProtocol(proto.Name));
        // isVisibleTo(&page) ignores whether the window itself is on screen. The drug box must
        // show exactly for the protocols that take a drug.
        QCOMPARE(page.cbDrug->isVisibleTo(&page), proto.TakesDrug);
        // An empty result means some box could not be read; the protocol's name is printed if so.
        const auto params = page.ReadParams();
        QVERIFY2(params, proto.Name.c_str());
        // The boxes hold the defaults, to the digits shown.
        const auto defaults =
            tavrel::protocols::DefaultParams(proto, w->Core().Preparation(), page.DrugIndex());
        // The boxes must give the same parameter names as the defaults, and each must hold as many
        // values.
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
    // The drug box's indices are the model's drug indices.
    page.cbDrug->setCurrentIndex(tavrel::model::TetrodotoxinIndex);
    const double ttx = page.ReadParams()->at("concentrations").front();
    page.cbDrug->setCurrentIndex(tavrel::model::DiaminopyridineIndex);
    // The ratio of DAP's first concentration to ten times TTX's must be 1, to within 1e-9.
    QVERIFY(std::fabs(page.ReadParams()->at("concentrations").front() / (ttx * 10) - 1) < 1e-9);
}

void ProtocolsPageTest::strengthDurationRun() {
    Window w = OpenWindow();
    const TWindowWidgets ui(*w);
    TProtocolsPage& page = *ui.ProtocolsPage;
    ui.DisplayPage->setCurrentWidget(&page);
    QVERIFY(page.SelectProtocol("strength-duration"));
    // Copy stays disabled until a result exists.
    QVERIFY(!page.bCopy->isEnabled());
    QVERIFY(RunAndWait(page));
    // After the result arrives, Run is enabled again and Cancel is disabled.
    QVERIFY(!page.Running() && page.bRun->isEnabled() && !page.bCancel->isEnabled());
    const auto& r = page.Result();
    QVERIFY(!r.Failure);
    // The default durations give 12 rows, and column 1 holds the threshold in nA.
    QCOMPARE(page.Table->rowCount(), 12);
    QCOMPARE(page.Table->horizontalHeaderItem(1)->text(), QString("threshold_nA"));
    // The progress bar ends at its maximum when the run completes.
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
        // Pending events are handled before the grab so the saved picture shows the laid-out,
        // painted result.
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
    // The run goes on in the background, so right after the click Cancel is on and Run is off. The
    // Cancel click that follows lands mid-run.
    QVERIFY(page.bCancel->isEnabled() && !page.bRun->isEnabled());
    page.bCancel->click();
    // RunFinished is sent for a cancelled run too, and the result keeps what was measured so far.
    QVERIFY(finished.wait(60000));
    QVERIFY(page.Result().Cancelled);
    QVERIFY2(page.Summary->text().contains("cancelled"), qPrintable(page.Summary->text()));
    QVERIFY(page.bRun->isEnabled());
}

void ProtocolsPageTest::faultyBoxIsSaidAndNothingRuns_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("said");
    // Each row is text for the durations box and a part of the message the summary must then
    // contain.
    QTest::newRow("word") << "1 two 3"
                          << "type one or more numbers";
    QTest::newRow("empty") << ""
                           << "type one or more numbers";
    // Here a value lies above the range the durations box accepts; in the next row the lone value
    // lies below it.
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
    // The boxes are checked on the click, so a faulty box stops the run before it starts and the
    // reason goes to the summary.
    QVERIFY(!page.Running());
    QVERIFY2(page.Summary->text().contains(said), qPrintable(page.Summary->text()));
}

void ProtocolsPageTest::outputs() {
    Window w = OpenWindow();
    const TWindowWidgets ui(*w);
    TProtocolsPage& page = *ui.ProtocolsPage;
    ui.DisplayPage->setCurrentWidget(&page);
    QVERIFY(page.SelectProtocol("train-following"));
    // Two rates give one header line and two data lines.
    page.ParamEdit("rates")->setText("20 100");
    QVERIFY(RunAndWait(page));

    // Copy: the window's Copy acts on this page.
    Trigger(Widget<QAction>(*w, "mnCopyData"));
    // Lines end in CRLF, so the split gives the header, two rows and the empty rest after the last
    // line ending: 4 items.
    const QStringList lines = QGuiApplication::clipboard()->text().split("\r\n");
    QCOMPARE(lines.at(0), QString("rate_Hz\tpulses\tspikes\tratio"));
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(1).split('\t').at(0), QString("20"));

    QTemporaryDir dir;
    const QString csv = dir.filePath("t.csv");
    // The fixture's file prompt hands back the queued names in turn.
    w.prompts->files = {csv};
    page.bExportCsv->click();
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The CSV file uses commas and "\n", unlike the tab-separated CRLF text on the clipboard.
    QCOMPARE(f.readLine(), QByteArray("rate_Hz,pulses,spikes,ratio\n"));

    Trigger(Widget<QAction>(*w, "mnCopyImage"));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Copy Image puts both an SVG and a bitmap on the clipboard.
    QVERIFY(data->hasFormat("image/svg+xml"));
    QVERIFY(data->data("image/svg+xml").contains("<svg"));
    QVERIFY(!qvariant_cast<QImage>(data->imageData()).isNull());

    // Print with the window's printer (the PDF printer here) asks for the file.
    const QString pdf = dir.filePath("p.pdf");
    w.prompts->files = {pdf};
    Trigger(Widget<QAction>(*w, "mnPrint"));
    // An empty warnings list means the print went through without any message shown.
    QVERIFY(w.prompts->warnings.isEmpty());
    QProcess text;
    // pdftotext writes the PDF's text to standard output. If it cannot be started, waitForFinished
    // returns false and the test fails.
    text.start("pdftotext", {pdf, "-"});
    QVERIFY(text.waitForFinished(20000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(printed.contains("Train following") && printed.contains("rate_Hz"),
             qPrintable(printed));
}

// What a box shows of its values, and that it reads back the same (the reader's table of inputs
// is with text/'s tests).
void ProtocolsPageTest::valuesAsTyped_data() {
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QString>("shown");
    QTest::newRow("points") << "." << QList<double>{0.02, 0.5, 100} << "0.02 0.5 100";
    QTest::newRow("German") << "," << QList<double>{0.02, 0.5, 1e-7} << "0,02 0,5 1E-7";
    // "1000 2500", never "1.000 2.500", which would read back as 1 and 2.5.
    QTest::newRow("German thousands") << "," << QList<double>{1000, 2500} << "1000 2500";
    QTest::newRow("negative") << "." << QList<double>{-80, -1.5e-5} << "-80 -1.5E-5";
}

void ProtocolsPageTest::valuesAsTyped() {
    QFETCH(QString, separator);
    QFETCH(QList<double>, values);
    QFETCH(QString, shown);
    // The first character of the column is the decimal separator handed to both the writer and the
    // reader.
    const char sep = separator.at(0).toLatin1();
    const QString text = tavrel::FormatValues({values.begin(), values.end()}, sep);
    QCOMPARE(text, shown);
    const auto again = tavrel::text::ReadNumberList(text.toStdString(), sep);
    QVERIFY(again);
    // The comparison is exact: the shown text must read back to the very same doubles.
    QCOMPARE(QList<double>(again->begin(), again->end()), values);
}

// The summary line, the chart's legend and the table of one page write a number alike: "1,5E-8" in
// German in all three, never "1,5e-8" beside it.
void ProtocolsPageTest::numbersAsTheTableWritesThem_data() {
    QTest::addColumn<QString>("separator");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("small") << "." << 1.5e-8 << "1.5E-8";
    QTest::newRow("small, German") << "," << 1.5e-8 << "1,5E-8";
    QTest::newRow("plain, German") << "," << 4.375 << "4,375";
    QTest::newRow("large") << "." << 2.5e6 << "2.5E6";
}

void ProtocolsPageTest::numbersAsTheTableWritesThem() {
    QFETCH(QString, separator);
    QFETCH(double, value);
    QFETCH(QString, written);
    const char sep = separator.at(0).toLatin1();
    // CellText is how the table writes a number; the summary and the legend below must use the
    // same text.
    QCOMPARE(QString::fromStdString(tavrel::protocols::CellText(value, sep)), written);
    tavrel::protocols::TResult result;
    result.Summary.push_back({"block_M", value, "no spike from", "M"});
    // The summary joins its text, the number and the unit with single spaces, so "no spike from
    // 1,5E-8 M" in German.
    QCOMPARE(tavrel::SummaryText(result, sep), "no spike from " + written + " M");
    tavrel::protocols::TPlot plot;
    plot.References.push_back({"control", value, true});
    // The chart is owned here, since no view takes it.
    std::unique_ptr<QChart> chart(tavrel::MakePlotChart(plot, sep));
    // A single reference line gives a single series, named by its label, a space and the number.
    QCOMPARE(chart->series().size(), 1);
    QCOMPARE(chart->series().front()->name(), "control " + written);
}

// The most the stimulator gives is the model's number, in the descriptions and on the plot alike.
void ProtocolsPageTest::stimulatorsMostFromTheModel() {
    Window w = OpenWindow();
    const TWindowWidgets ui(*w);
    TProtocolsPage& page = *ui.ProtocolsPage;
    const QString most =
        tavrel::PageNumber(tavrel::model::MaxStimulusCurrentNA, '.') + QStringLiteral(" nA");
    QCOMPARE(most, QString("200 nA"));
    for (const char* name : {"refractory", "concentration-series"}) {
        QVERIFY(page.SelectProtocol(name));
        const QString description = page.Description->text();
        // No "%1" may be left, so each description's placeholder has been filled with the maximum.
        QVERIFY2(description.contains(most) && !description.contains("%1"),
                 qPrintable(description));
    }
    tavrel::protocols::TPlot plot;
    // The fourth field, 200, fills the label's "%1", and the value 1e-6 is then added after a
    // space: "no spike at 200 nA 1E-6".
    plot.References.push_back({"no spike at %1 nA", 1e-6, true, 200.0});
    std::unique_ptr<QChart> chart(tavrel::MakePlotChart(plot, '.'));
    QCOMPARE(chart->series().front()->name(), QString("no spike at 200 nA 1E-6"));
}

QTEST_MAIN(ProtocolsPageTest)
#include "ProtocolsPageTest.moc"
