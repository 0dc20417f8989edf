// The Responses page of the window: its table after a recording made by the window's own
// buttons, Copy, the overlaid sweeps in their colours, a row shown on the chart, a load.
#include "WindowFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QHeaderView>
#include <QRadioButton>
#include <QTableView>

#include <numeric>

#include "ResponsesModel.h"

#include "ChartOutput.h"
#include "ExperimentCore.h"
#include "ResponsesPage.h"
#include "ScopeDisplay.h"
#include "ValidatedEdit.h"

using namespace testing;
using tavrel::TResponsesPage;

namespace {

// 6 nA (fires), 5 nA (does not), 8 nA (fires), with rests between; noise off.
void RecordThreeStimuli(tavrel::TMainFrm& w) {
    const TWindowWidgets ui(w);
    w.Core().SetNoiseEnabled(false);
    Click(ui.bRecord);
    Ticks(w, 300);
    for (float amps : {6e-9f, 5e-9f, 8e-9f}) {
        Widget<tavrel::TValidatedEdit>(w, "edStimulusCurrent")->SetValue(amps);
        Click(ui.bStimulusOn);
        Ticks(w, 300);
    }
}

// Pixels of `color` (0x00BBGGRR) within the image.
int CountColor(const QImage& image, uint32_t color) {
    const QRgb want = qRgb(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF);
    return n;
}

QImage OverlayImage(TResponsesPage& page) {
    page.scOverlay->Paint();
    return page.scOverlay->GetScreenImage();
}

} // namespace

class ResponsesPageTest : public QObject {
    Q_OBJECT
private slots:
    void tableFilledWhenRecordingStops();
    void copyPutsTabSeparatedRows_data();
    void copyPutsTabSeparatedRows();
    void overlayShowsOneTracePerSelectedRow();
    void doubleClickShowsTheMomentOnTheChart();
    void loadedRecordingRowsAreDetected();
    void exportCsvWritesTheTable();
    void overlayTellsHowManyAreShown();
    void overlayPictureHasOneCalibrationBar();
    void doubleClickWhileZoomedShowsTheOnset();
    void widestCellsAreFound_data();
    void widestCellsAreFound();
    void summaryFitsAtScale2();
    void stoppedTrainEndsWithACutRow();
    void legendWritesNumbersAsTheTable();
};

void ResponsesPageTest::tableFilledWhenRecordingStops() {
    Window w = OpenWindow();
    const TWindowWidgets ui(*w);
    TResponsesPage& page = *ui.ResponsesPage;
    QCOMPARE(ui.DisplayPage->tabText(ui.DisplayPage->indexOf(&page)), QString("Responses"));
    RecordThreeStimuli(*w);
    // Never measured on the recorder's tick; a stop with the page hidden only marks it stale,
    // and showing the page measures it.
    QCOMPARE(page.Model->rowCount(), 0);
    Click(ui.bStop);
    QVERIFY(page.Stale());
    QCOMPARE(page.Model->rowCount(), 0);
    ui.DisplayPage->setCurrentWidget(&page);
    QVERIFY(!page.Stale());
    QCOMPARE(page.Model->rowCount(), 3);
    QCOMPARE(page.Table->model()->rowCount(), 3);
    const QStringList fired = {"1", "0", "1"};
    const QStringList given = {"6", "5", "8"};
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(page.CellText(r, 10), fired.at(r));
        QCOMPARE(page.CellText(r, 1), given.at(r));
        QCOMPARE(page.CellText(r, tavrel::TResponsesModel::SourceColumn), QString("logged"));
        QCOMPARE(page.CellText(r, 14), QString("145")); // acting, settled
    }
    // Headers in words; the CSV keeps the machine names.
    QCOMPARE(page.Model->headerData(0, Qt::Horizontal).toString(), QString("Onset (ms)"));
    QCOMPARE(page.Model->headerData(8, Qt::Horizontal).toString(), QString("Max rise (V/s)"));
    QCOMPARE(page.Model->headerData(16, Qt::Horizontal).toString(), QString("Drugs acting"));
    // A new experiment empties it (the unsaved recording is discarded).
    w.prompts->saveChoices = {SaveChoice::Discard};
    Click(ui.bNewExperiment);
    QCOMPARE(page.RowCount(), 0);
}

void ResponsesPageTest::copyPutsTabSeparatedRows_data() {
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QList<int>>("copied");
    QTest::newRow("none selected: all") << QList<int>{} << QList<int>{0, 1, 2};
    QTest::newRow("one") << QList<int>{1} << QList<int>{1};
    QTest::newRow("two apart") << QList<int>{2, 0} << QList<int>{0, 2};
}

void ResponsesPageTest::copyPutsTabSeparatedRows() {
    QFETCH(QList<int>, selected);
    QFETCH(QList<int>, copied);
    Window w = OpenWindow();
    const TWindowWidgets ui(*w);
    auto* const mnCopyData = Widget<QAction>(*w, "mnCopyData");
    RecordThreeStimuli(*w);
    Click(ui.bStop);
    TResponsesPage& page = *ui.ResponsesPage;
    ui.DisplayPage->setCurrentWidget(&page);
    page.SelectRows(std::vector<int>(selected.begin(), selected.end()));
    QGuiApplication::clipboard()->setText("old");
    Trigger(mnCopyData); // Ctrl+C on this page
    const QStringList lines = QGuiApplication::clipboard()->text().split("\r\n");
    QCOMPARE(lines.size(), copied.size() + 2); // header, rows, the empty rest after the last end
    QVERIFY(lines.at(0).startsWith("onset_ms\tstimulus_nA\tduration_ms\t"));
    QCOMPARE(lines.last(), QString());
    for (int i = 0; i < copied.size(); ++i) {
        const QStringList cells = lines.at(i + 1).split('\t');
        QCOMPARE(cells.size(), tavrel::TResponsesModel::NumDataColumns);
        for (int c = 0; c < tavrel::TResponsesModel::NumDataColumns; ++c)
            QCOMPARE(cells.at(c), page.CellText(copied.at(i), c));
    }

    // On the Chart page the same keys copy the chart's data, as before.
    ui.DisplayPage->setCurrentWidget(ui.ChartPage);
    Trigger(mnCopyData);
    QVERIFY(!QGuiApplication::clipboard()->text().startsWith("onset_ms"));
}

void ResponsesPageTest::overlayShowsOneTracePerSelectedRow() {
    Window w = OpenWindow();
    const TWindowWidgets ui(*w);
    RecordThreeStimuli(*w);
    Click(ui.bStop);
    TResponsesPage& page = *ui.ResponsesPage;
    ui.DisplayPage->setCurrentWidget(&page);
    const uint32_t first = TResponsesPage::SweepColor(0);
    const uint32_t second = TResponsesPage::SweepColor(1);
    const uint32_t third = TResponsesPage::SweepColor(2);
    QVERIFY(first != second && second != third && first != third);

    QImage image = OverlayImage(page);
    QCOMPARE(CountColor(image, first), 0);

    page.SelectRows({0, 1});
    QCOMPARE(page.scOverlay->NumChannels(), 2);
    image = OverlayImage(page);
    // Each trace runs across the chart, and the legend is written in its colour.
    QVERIFY2(CountColor(image, first) > 100, qPrintable(QString::number(CountColor(image, first))));
    QVERIFY(CountColor(image, second) > 100);
    QCOMPARE(CountColor(image, third), 0);
    QVERIFY(page.scOverlay->GetChanName(0).contains("6 nA"));
    QVERIFY(page.scOverlay->GetChanName(1).contains("5 nA"));

    // The two traces lie in one strip: the action potential of the first rises above where the
    // second stays, within the same rows of pixels as the second's baseline.
    auto rowsOf = [&image](uint32_t color) {
        const QRgb want = qRgb(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
        int top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 80; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return std::pair(top, bottom);
    };
    const auto [top1, bottom1] = rowsOf(first);
    const auto [top2, bottom2] = rowsOf(second);
    QVERIFY(top1 < top2);
    QVERIFY(std::abs(bottom1 - bottom2) < 20);

    page.SelectRows({2});
    image = OverlayImage(page);
    QVERIFY(CountColor(image, first) > 100); // the first selected row takes the first colour
    QCOMPARE(CountColor(image, second), 0);
}

void ResponsesPageTest::doubleClickShowsTheMomentOnTheChart() {
    Window w = OpenWindow();
    const TWindowWidgets ui(*w);
    RecordThreeStimuli(*w);
    Ticks(*w, 2000);
    Click(ui.bStop);
    TResponsesPage& page = *ui.ResponsesPage;
    ui.DisplayPage->setCurrentWidget(&page);
    const int onset = page.Rows().at(1).OnsetSample;
    emit page.Table->doubleClicked(page.Model->index(1, 3));
    QCOMPARE(ui.DisplayPage->currentWidget(), ui.ChartPage);
    const int offset = ui.scDisplay->XOffset();
    QVERIFY2(offset <= onset && onset < offset + ui.scDisplay->NumPoints(),
             qPrintable(QString("%1 %2").arg(offset).arg(onset)));
    QCOMPARE(ui.scDisplay->GetVertCursor(0), onset - offset);
}

// A saved recording keeps its stimuli: reopened, the page shows the rows measured before. A
// file of an older version (no trailer after the samples) gives the responses found in the trace.
void ResponsesPageTest::loadedRecordingRowsAreDetected() {
    QTemporaryDir dir;
    const QString path = dir.filePath("r.tvl");
    int32_t points = 0;
    QStringList measured;
    {
        Window w = OpenWindow();
        const TWindowWidgets ui(*w);
        RecordThreeStimuli(*w);
        Click(ui.bStop);
        QVERIFY(w->SaveExperimentToFile(path));
        points = w->Core().NumPointsInBuf();
        ui.DisplayPage->setCurrentWidget(ui.ResponsesPage);
        for (int r = 0; r < ui.ResponsesPage->RowCount(); ++r)
            measured << ui.ResponsesPage->CellText(r, 1);
    }
    {
        // The saved recording keeps its stimuli: the rows are the logged pulses again.
        Window w = OpenWindow();
        const TWindowWidgets ui(*w);
        QVERIFY(w->LoadExperimentFromFile(path));
        TResponsesPage& page = *ui.ResponsesPage;
        ui.DisplayPage->setCurrentWidget(&page);
        QCOMPARE(page.RowCount(), 3);
        const QStringList fired = {"1", "0", "1"};
        for (int r = 0; r < 3; ++r) {
            QCOMPARE(page.CellText(r, tavrel::TResponsesModel::SourceColumn), QString("logged"));
            QCOMPARE(page.CellText(r, 1), measured.value(r));
            QCOMPARE(page.CellText(r, 10), fired.at(r));
        }
    }
    // Without its trailer (a file of an older version) the action potentials are found again.
    QVERIFY(QFile::resize(path, 8192 + 2 * qint64(points)));
    Window w = OpenWindow();
    const TWindowWidgets ui(*w);
    QVERIFY(w->LoadExperimentFromFile(path));
    TResponsesPage& page = *ui.ResponsesPage;
    ui.DisplayPage->setCurrentWidget(&page);
    QCOMPARE(page.RowCount(), 2);
    for (int r = 0; r < 2; ++r) {
        QCOMPARE(page.CellText(r, tavrel::TResponsesModel::SourceColumn), QString("detected"));
        QCOMPARE(page.CellText(r, 1), QString()); // the stimulus is not known
        QCOMPARE(page.CellText(r, 10), QString("1"));
    }
}

void ResponsesPageTest::exportCsvWritesTheTable() {
    QTemporaryDir dir;
    Window w = OpenWindow();
    const TWindowWidgets ui(*w);
    RecordThreeStimuli(*w);
    Click(ui.bStop);
    TResponsesPage& page = *ui.ResponsesPage;
    page.SelectRows({1}); // the file has every row whatever is selected
    w.prompts->files = {dir.filePath("t.csv"), dir.filePath("missing/t.csv")};
    page.bExportCsv->click();
    QFile f(dir.filePath("t.csv"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const std::vector<tavrel::analysis::TResponse> rows = w->Core().Responses();
    QCOMPARE(f.readAll().toStdString(), tavrel::analysis::ResponsesCsv(rows));
    QVERIFY(w.prompts->warnings.isEmpty());
    // A file that cannot be written is reported, not passed over.
    page.bExportCsv->click();
    QCOMPARE(w.prompts->warnings.size(), 1);
    QVERIFY(w.prompts->warnings.at(0).contains("missing"));
}

// A 1000 Hz train of short pulses: one row a millisecond.
static void RecordTrain(tavrel::TMainFrm& w, int ticks) {
    const TWindowWidgets ui(w);
    w.Core().SetNoiseEnabled(false);
    Widget<QRadioButton>(w, "rbRepeatedStimulus")->click();
    Widget<tavrel::TValidatedEdit>(w, "edStimulusRate")->SetValue(1000.0f);
    Widget<tavrel::TValidatedEdit>(w, "edStimulusDuration")->SetValue(0.0003f);
    Click(ui.bRecord);
    Click(ui.bStimulusOn);
    Ticks(w, ticks);
    Click(ui.bStop);
}

void ResponsesPageTest::overlayTellsHowManyAreShown() {
    Window w = OpenWindow();
    const TWindowWidgets ui(*w);
    RecordTrain(*w, 500);
    TResponsesPage& page = *ui.ResponsesPage;
    ui.DisplayPage->setCurrentWidget(&page);
    const int n = page.RowCount();
    QVERIFY2(n > 40, qPrintable(QString::number(n)));
    page.SelectRows({0, 1});
    QCOMPARE(page.OverlayCount->text(), QString("2 of 2 shown"));
    std::vector<int> all(static_cast<size_t>(n));
    std::iota(all.begin(), all.end(), 0);
    page.SelectRows(all);
    QCOMPARE(page.scOverlay->NumChannels(), TResponsesPage::MaxOverlaid());
    QCOMPARE(page.OverlayCount->text(), QString("32 of %1 shown").arg(n));

    // Every drawn sweep's condition is in the list beside the chart, in its colour; the chart
    // itself draws no legend over its traces on screen.
    QCOMPARE(page.Legend->count(), 32);
    for (int i = 0; i < 32; ++i) {
        QCOMPARE(page.Legend->item(i)->text(), page.Condition(page.Rows().at(static_cast<size_t>(i))));
        const uint32_t color = TResponsesPage::SweepColor(i);
        QCOMPARE(page.Legend->item(i)->foreground().color(),
                 QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
    }
    page.scOverlay->Paint();
    QVERIFY(page.scOverlay->GetLegend().At.empty());

    // The picture lays its legend beside the traces in columns, every condition whole.
    tavrel::PrepareChartForImage(*page.scOverlay);
    QByteArray svg;
    QImage image;
    page.scOverlay->RenderImage(svg, image);
    const QString picture = QString::fromUtf8(svg);
    // One bath for all: it is said once, as the legend's title, and each line names the pulse.
    QCOMPARE(page.scOverlay->LegendTitle(), page.BathText(page.Rows().at(0)));
    QVERIFY(picture.contains(page.scOverlay->LegendTitle().toHtmlEscaped()));
    for (int i = 0; i < 32; ++i) {
        QString name = page.scOverlay->GetChanName(i).toHtmlEscaped();
        QVERIFY2(name.endsWith(" nA") && picture.contains(name), qPrintable(name));
    }
}

void ResponsesPageTest::overlayPictureHasOneCalibrationBar() {
    Window w = OpenWindow();
    const TWindowWidgets ui(*w);
    RecordThreeStimuli(*w);
    Click(ui.bStop);
    TResponsesPage& page = *ui.ResponsesPage;
    ui.DisplayPage->setCurrentWidget(&page);
    page.SelectRows({0, 1, 2});
    tavrel::PrepareChartForImage(*page.scOverlay);
    QByteArray svg;
    QImage image;
    page.scOverlay->RenderImage(svg, image);
    const QString text = QString::fromUtf8(svg);
    QCOMPARE(text.count(QStringLiteral("10 mV")), 1);
    QVERIFY(!text.contains(QStringLiteral("-1 mV")));
}

void ResponsesPageTest::doubleClickWhileZoomedShowsTheOnset() {
    Window w = OpenWindow();
    const TWindowWidgets ui(*w);
    RecordThreeStimuli(*w);
    Ticks(*w, 2000);
    Click(ui.bStop);
    // Zoomed in twice, towards the page's middle.
    ui.scDisplay->XZoom(-50.0f);
    ui.scDisplay->XZoom(-50.0f);
    TResponsesPage& page = *ui.ResponsesPage;
    ui.DisplayPage->setCurrentWidget(&page);
    for (int row = 0; row < 3; ++row) {
        const int onset = page.Rows().at(static_cast<size_t>(row)).OnsetSample;
        emit page.Table->doubleClicked(page.Model->index(row, 0));
        const int x = onset - ui.scDisplay->XOffset();
        QVERIFY2(ui.scDisplay->XMin() <= x && x <= ui.scDisplay->XMax(),
                 qPrintable(QString("%1 in %2..%3")
                                .arg(x)
                                .arg(ui.scDisplay->XMin())
                                .arg(ui.scDisplay->XMax())));
        QCOMPARE(ui.scDisplay->GetVertCursor(0), x);
        QCOMPARE(ui.scDisplay->XMax() - ui.scDisplay->XMin() + 1, 250); // the zoom stays
        ui.DisplayPage->setCurrentWidget(&page);
    }
}

void ResponsesPageTest::widestCellsAreFound_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QList<int>>("rows");
    // Onsets grow down the table; row 2 has the most negative peak and the drugs.
    QTest::newRow("onset: first and last") << 0 << QList<int>{0, 3};
    QTest::newRow("peak: the largest and the negative") << 4 << QList<int>{0, 1, 2, 3};
    QTest::newRow("drugs: the longest list") << 13 << QList<int>{0, 2, 3};
}

void ResponsesPageTest::widestCellsAreFound() {
    QFETCH(int, column);
    QFETCH(QList<int>, rows);
    std::vector<tavrel::analysis::TResponse> r(4);
    const double onsets[] = {1.2, 30000.5, 60000.1, 119528.4};
    const double peaks[] = {20, 35.5, -70.25, 10};
    for (size_t i = 0; i < 4; ++i) {
        r[i].OnsetMs = onsets[i];
        r[i].PeakMV = peaks[i];
    }
    r[1].PeakMV = 35.5;
    r[2].Bath.Drugs = {{"TTX", 1e-7}, {"LID", 5e-4}};
    tavrel::TResponsesModel model;
    model.SetRows(r, '.');
    const std::vector<int> found = model.WidestCandidates(column);
    QCOMPARE(QList<int>(found.begin(), found.end()), rows);
}

void ResponsesPageTest::summaryFitsAtScale2() {
    // A 1600 x 1000 screen at scale 2 gives the window 800 x 500 logical pixels.
    Window w = OpenWindow();
    const TWindowWidgets ui(*w);
    w->resize(800, 500);
    RecordThreeStimuli(*w);
    Click(ui.bStop);
    TResponsesPage& page = *ui.ResponsesPage;
    ui.DisplayPage->setCurrentWidget(&page);
    QApplication::processEvents();
    QVERIFY(page.Summary->isVisible());
    const QRect text = page.Summary->fontMetrics().boundingRect(
        QRect(0, 0, page.Summary->width(), 10000), Qt::TextWordWrap, page.Summary->text());
    QVERIFY2(text.width() <= page.Summary->width() && text.height() <= page.Summary->height(),
             qPrintable(QString("%1x%2 in %3x%4")
                            .arg(text.width())
                            .arg(text.height())
                            .arg(page.Summary->width())
                            .arg(page.Summary->height())));
    // The onset column is wide enough for its widest cell.
    const int onsetWidth = page.Table->columnWidth(0);
    QVERIFY(onsetWidth >= page.Table->fontMetrics().horizontalAdvance(page.CellText(2, 0)));
}

// Stop cuts the train's last pulse: the row says what it delivered, is marked cut, and does not
// count as a failure; the page, the file and a script's export give the same rows.
void ResponsesPageTest::stoppedTrainEndsWithACutRow() {
    QTemporaryDir dir;
    Window w = OpenWindow();
    const TWindowWidgets ui(*w);
    w->Core().SetNoiseEnabled(false);
    Click(ui.bRecord);
    Ticks(*w, 100);
    Widget<QRadioButton>(*w, "rbRepeatedStimulus")->click();
    Widget<tavrel::TValidatedEdit>(*w, "edStimulusRate")->SetValue(20.0f);
    Click(ui.bStimulusOn);
    Ticks(*w, 3 * 417 + 2); // into the fourth pulse
    Click(ui.bStop);
    TResponsesPage& page = *ui.ResponsesPage;
    QCOMPARE(page.RowCount(), 4);
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(page.CellText(r, 2), QString("1.5"));
        QCOMPARE(page.CellText(r, 10), QString("1"));
    }
    QVERIFY2(page.CellText(3, 2).endsWith(" (cut)"), qPrintable(page.CellText(3, 2)));
    QVERIFY(page.Rows()[3].Cut);
    QVERIFY(page.Rows()[3].DurationMs.value() < 0.5);
    QCOMPARE(page.CellText(3, 10), QString()); // neither fired nor failed
    QVERIFY(page.ExportCsv(dir.filePath("p.csv")).Ok);
    QFile f(dir.filePath("p.csv"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    QCOMPARE(lines.size(), 4 + 2); // header, rows, the empty rest
    QVERIFY(lines.at(4).contains(",,")); // fired empty
}

// The legend's numbers are the table's: "1.5E-5 nA" beside a cell of "1.5E-5", never "1.5e-05".
void ResponsesPageTest::legendWritesNumbersAsTheTable() {
    Window w = OpenWindow();
    const TWindowWidgets ui(*w);
    const TResponsesPage& page = *ui.ResponsesPage;
    tavrel::analysis::TResponse row;
    row.StimulusNA = 1.5e-5;
    row.Bath.NaMM = 0.25;
    row.Bath.KMM = 2.5e-5;
    row.Bath.Drugs = {{"TTX", 1.5e-8}};
    const auto cells = tavrel::analysis::ResponseCells(row, '.');
    const auto cell = [&](const char* column) {
        const auto at = std::find(tavrel::analysis::ResponseColumns.begin(),
                                  tavrel::analysis::ResponseColumns.end(), std::string(column));
        return QString::fromStdString(
            cells[static_cast<size_t>(at - tavrel::analysis::ResponseColumns.begin())]);
    };
    QCOMPARE(cell("stimulus_nA"), QString("1.5E-5"));
    QCOMPARE(page.Given(row), cell("stimulus_nA") + " nA");
    QCOMPARE(page.BathText(row),
             "Na " + cell("na_mM") + ", K " + cell("k_mM") + " mM, " + cell("drugs"));
}

QTEST_MAIN(ResponsesPageTest)
#include "ResponsesPageTest.moc"
