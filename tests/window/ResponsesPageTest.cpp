// The Responses page of the window: its table after a recording made by the window's own
// buttons, Copy, the overlaid sweeps in their colours, a row shown on the chart, a load.
#include "WindowFixture.h"

#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "ExperimentCore.h"
#include "ResponsesPage.h"
#include "ScopeDisplay.h"
#include "ValidatedEdit.h"

using namespace testing;
using tavrel::TResponsesPage;

namespace {

// 6 nA (fires), 5 nA (does not), 8 nA (fires), with rests between; noise off.
void RecordThreeStimuli(tavrel::TMainFrm& w) {
    w.Core().SetNoiseEnabled(false);
    w.bRecordClick();
    Ticks(w, 300);
    for (float amps : {6e-9f, 5e-9f, 8e-9f}) {
        w.edStimulusCurrent->SetValue(amps);
        w.bStimulusOnClick();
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
    void stoppedTrainEndsWithACutRow();
};

void ResponsesPageTest::tableFilledWhenRecordingStops() {
    Window w = OpenWindow();
    TResponsesPage& page = *w->ResponsesPage;
    QCOMPARE(w->DisplayPage->tabText(w->DisplayPage->indexOf(&page)), QString("Responses"));
    RecordThreeStimuli(*w);
    // Measured when recording stops, not on the recorder's tick.
    QCOMPARE(page.Table->rowCount(), 0);
    w->bStopClick();
    QCOMPARE(page.Table->rowCount(), 3);
    const QStringList fired = {"1", "0", "1"};
    const QStringList given = {"6", "5", "8"};
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(page.Table->item(r, 10)->text(), fired.at(r));
        QCOMPARE(page.Table->item(r, 1)->text(), given.at(r));
        QCOMPARE(page.Table->item(r, 17)->text(), QString("logged"));
        QCOMPARE(page.Table->item(r, 14)->text(), QString("145")); // acting, settled
    }
    // Headers in words; the CSV keeps the machine names.
    QCOMPARE(page.Table->horizontalHeaderItem(0)->text(), QString("Onset (ms)"));
    QCOMPARE(page.Table->horizontalHeaderItem(8)->text(), QString("Max rise (V/s)"));
    QCOMPARE(page.Table->horizontalHeaderItem(16)->text(), QString("Drugs acting"));
    // A new experiment empties it (the unsaved recording is discarded).
    w.prompts->saveChoices = {SaveChoice::Discard};
    w->bNewExperimentClick();
    QCOMPARE(page.Table->rowCount(), 0);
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
    RecordThreeStimuli(*w);
    w->bStopClick();
    TResponsesPage& page = *w->ResponsesPage;
    w->DisplayPage->setCurrentWidget(&page);
    page.SelectRows(std::vector<int>(selected.begin(), selected.end()));
    QGuiApplication::clipboard()->setText("old");
    w->mnCopyDataClick(); // Ctrl+C on this page
    const QStringList lines = QGuiApplication::clipboard()->text().split("\r\n");
    QCOMPARE(lines.size(), copied.size() + 2); // header, rows, the empty rest after the last end
    QVERIFY(lines.at(0).startsWith("onset_ms\tstimulus_nA\tduration_ms\t"));
    QCOMPARE(lines.last(), QString());
    for (int i = 0; i < copied.size(); ++i) {
        const QStringList cells = lines.at(i + 1).split('\t');
        QCOMPARE(cells.size(), 17);
        for (int c = 0; c < 17; ++c)
            QCOMPARE(cells.at(c), page.Table->item(copied.at(i), c)->text());
    }

    // On the Chart page the same keys copy the chart's data, as before.
    w->DisplayPage->setCurrentWidget(w->ChartPage);
    w->mnCopyDataClick();
    QVERIFY(!QGuiApplication::clipboard()->text().startsWith("onset_ms"));
}

void ResponsesPageTest::overlayShowsOneTracePerSelectedRow() {
    Window w = OpenWindow();
    RecordThreeStimuli(*w);
    w->bStopClick();
    TResponsesPage& page = *w->ResponsesPage;
    w->DisplayPage->setCurrentWidget(&page);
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
    RecordThreeStimuli(*w);
    Ticks(*w, 2000);
    w->bStopClick();
    TResponsesPage& page = *w->ResponsesPage;
    w->DisplayPage->setCurrentWidget(&page);
    const int onset = page.Rows().at(1).OnsetSample;
    emit page.Table->cellDoubleClicked(1, 3);
    QCOMPARE(w->DisplayPage->currentWidget(), w->ChartPage);
    const int offset = w->scDisplay->XOffset();
    QVERIFY2(offset <= onset && onset < offset + w->scDisplay->NumPoints(),
             qPrintable(QString("%1 %2").arg(offset).arg(onset)));
    QCOMPARE(w->scDisplay->GetVertCursor(0), onset - offset);
}

void ResponsesPageTest::loadedRecordingRowsAreDetected() {
    QTemporaryDir dir;
    const QString path = dir.filePath("r.tvl");
    {
        Window w = OpenWindow();
        RecordThreeStimuli(*w);
        w->bStopClick();
        QVERIFY(w->SaveExperimentToFile(path));
    }
    Window w = OpenWindow();
    QVERIFY(w->LoadExperimentFromFile(path));
    TResponsesPage& page = *w->ResponsesPage;
    QCOMPARE(page.Table->rowCount(), 2); // the two action potentials
    for (int r = 0; r < 2; ++r) {
        QCOMPARE(page.Table->item(r, 17)->text(), QString("detected"));
        QCOMPARE(page.Table->item(r, 1)->text(), QString()); // the stimulus is not known
        QCOMPARE(page.Table->item(r, 10)->text(), QString("1"));
    }
    QVERIFY(page.Summary->text().contains("found in the trace"));
}

void ResponsesPageTest::exportCsvWritesTheTable() {
    QTemporaryDir dir;
    Window w = OpenWindow();
    RecordThreeStimuli(*w);
    w->bStopClick();
    TResponsesPage& page = *w->ResponsesPage;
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

// Stop cuts the train's last pulse: the row says what it delivered, is marked cut, and does not
// count as a failure; the page, the file and a script's export give the same rows.
void ResponsesPageTest::stoppedTrainEndsWithACutRow() {
    QTemporaryDir dir;
    Window w = OpenWindow();
    w->Core().SetNoiseEnabled(false);
    w->bRecordClick();
    Ticks(*w, 100);
    w->rbRepeatedStimulus->click();
    w->edStimulusRate->SetValue(20.0f);
    w->bStimulusOnClick();
    Ticks(*w, 3 * 417 + 2); // into the fourth pulse
    w->bStopClick();
    TResponsesPage& page = *w->ResponsesPage;
    QCOMPARE(page.Table->rowCount(), 4);
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(page.Table->item(r, 2)->text(), QString("1.5"));
        QCOMPARE(page.Table->item(r, 10)->text(), QString("1"));
    }
    QVERIFY2(page.Table->item(3, 2)->text().endsWith(" (cut)"),
             qPrintable(page.Table->item(3, 2)->text()));
    QVERIFY(page.Rows()[3].Cut);
    QVERIFY(page.Rows()[3].DurationMs.value() < 0.5);
    QCOMPARE(page.Table->item(3, 10)->text(), QString()); // neither fired nor failed
    QVERIFY(QFile::exists(dir.path()));
    QVERIFY(page.ExportCsv(dir.filePath("p.csv")).Ok);
    QFile f(dir.filePath("p.csv"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    QCOMPARE(lines.size(), 4 + 2); // header, rows, the empty rest
    QVERIFY(lines.at(4).contains(",,")); // fired empty
}

QTEST_MAIN(ResponsesPageTest)
#include "ResponsesPageTest.moc"
