/*
 * Tests the chart's output paths: printing to PDF, copying data and images to the clipboard,
 * exporting image files, and drawing a span of a recording. init() builds a fresh chart over a
 * 1000-sample trace with two markers before each test, and cleanup() drops it. Printed pages are
 * read back with the pdftotext and pdftoppm command-line tools, and the rasterised pages are
 * scanned for the blue trace. ScriptedPrompts answers the window's questions without dialogs, and
 * FileSizeLimit makes writes larger than a given size fail.
 */
#include <QtTest>

#include "ChartOutput.h"
#include "FullDisk.h"
#include "Prompts.h"
#include "ScopeDisplay.h"
#include "ScopePrintLayout.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <cmath>
#include <csignal>
#include <limits>
#include <vector>

#include <sys/resource.h>

using namespace tavrel;

namespace {

// Answers the PDF question with a fixed name (empty: cancel) and records it.
class ScriptedPrompts : public TPrompts {
public:
    QString pdfAnswer;
    int pdfAsked = 0;
    // Every yes/no question is answered Yes, so no confirmation can stop a print.
    Answer AskYesNo(const QString&) override { return Answer::Yes; }
    void Warn(const QString&) override {}
    QString ChooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    QString ChooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    // Counts each call, so a test can check that the PDF name was asked for exactly once.
    QString ChoosePdfFile(const QString&) override {
        ++pdfAsked;
        return pdfAnswer;
    }
};

// pdftotext of the whole file; empty when the tool fails.
QString PdfText(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    // Waits at most 30 s. A timeout or a nonzero exit gives an empty string, so the callers' text
    // checks fail instead of hanging.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The first page rendered at `dpi` by pdftoppm.
QImage PdfPage(const QString& pdf, int dpi, const QString& dir) {
    const QString stem = dir + "/page";
    // With -singlefile the tool writes stem.png with no page-number suffix, which is why the image
    // is loaded from stem + ".png".
    const int rc = QProcess::execute(
        "pdftoppm", {"-png", "-r", QString::number(dpi), "-singlefile", pdf, stem});
    return rc == 0 ? QImage(stem + ".png") : QImage();
}

using testing::FileSizeLimit;

// Blue must be above 150 while red and green stay below 120. For example (40, 40, 220) counts, but
// black text (0, 0, 0) and white paper (255, 255, 255) do not, so labels never count as trace.
bool IsTraceBlue(QRgb c) {
    return qBlue(c) > 150 && qRed(c) < 120 && qGreen(c) < 120;
}

} // namespace

class ChartOutputTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void printedPageCarriesLabelsAndMarkers();
    void printedTraceStaysInsideTheMargins();
    void printWithoutLabelsHasNoText();
    void titleMarkupIsPrinted();
    void printKeepsSettingsAndAsksForThePdf();
    void unwritablePdfIsReported();
    void fullDiskKeepsTheEarlierPdf();
    void storageModePrintLeavesTheBufferAlone();
    void copyDataPutsTextOnTheClipboard();
    void copyImageGivesSvgAndPng();
    void failedCopyImageKeepsTheClipboard();
    void exportImageFiles_data();
    void exportImageFiles();
    void spanShowsPartOfTheRecording();
    void spanIgnoresMarkersAtExtremeIndices();

private:
    // The chart as the main window sets it up: one channel "Vm" in mV, 1000 points of 0.12 ms.
    void SetUpChart(TScopeDisplay& chart);

    QTemporaryDir dir_;
    // The chart reads this vector through the pointer given to SetDataBuf. Tests that overwrite
    // samples_ therefore change what the chart draws, and chart_, declared later, is destroyed
    // before it.
    std::vector<short> samples_;
    // Held by unique_ptr so that a test can destroy the chart early, before a printer it was
    // given.
    std::unique_ptr<TScopeDisplay> chart_;
};

void ChartOutputTest::SetUpChart(TScopeDisplay& chart) {
    chart.resize(409, 393);
    // The window is set to -1024..1023 ADC units at 0.0977 mV per unit, which is about -100.05 to
    // +99.95 mV on screen.
    chart.SetMaxADCValue(2047);
    chart.SetMinADCValue(-2048);
    chart.SetMaxPoints(1000);
    chart.SetNumChannels(1);
    chart.SetChanOffset(0, 0);
    chart.SetChanUnits(0, "mV");
    chart.SetChanName(0, "Vm");
    chart.SetChanScale(0, 0.0977039560675621f);
    chart.SetYMin(0, -1024);
    chart.SetYMax(0, 1023);
    chart.SetTUnits("ms");
    // At 0.12 ms per sample, X from 0 to 999 covers about 119.9 ms.
    chart.SetTScale(0.12f);
    chart.SetXMin(0);
    chart.SetXMax(999);
    chart.SetDecimalSeparator('.');
}

void ChartOutputTest::init() {
    QVERIFY(dir_.isValid());
    // A resting trace at -78 mV with one spike to +50 mV around sample 400.
    samples_.assign(1000, static_cast<short>(std::lround(-78 / 0.0977039560675621)));
    // Samples 390..429 make a spike of 40 samples, or 4.8 ms.
    for (int i = 390; i < 430; ++i)
        samples_[i] = static_cast<short>(std::lround(50 / 0.0977039560675621));
    chart_ = std::make_unique<TScopeDisplay>();
    SetUpChart(*chart_);
    // The size is given in bytes: 1000 shorts are 2000 bytes.
    chart_->SetDataBuf(samples_.data(), samples_.size() * sizeof(short));
    chart_->SetNumPoints(1000);
    chart_->AddMarker(200, "TTX= 1E-006 M");
    chart_->AddMarker(600, "[Na]=120, [K]=  5 mM");
}

void ChartOutputTest::cleanup() {
    chart_.reset();
}

void ChartOutputTest::printedPageCarriesLabelsAndMarkers() {
    const QString pdf = dir_.filePath("page.pdf");
    const Outcome r = PrintChartToPdf(*chart_, pdf);
    QVERIFY2(r.Ok, r.Reason.c_str());
    const QString text = PdfText(pdf);
    QVERIFY2(text.contains("Vm"), qPrintable(text));
    // The calibration bars read 10 mV and 1 ms. The time bar is 1 / 0.12 ≈ 8.33 samples, as the
    // printer-settings test checks.
    QVERIFY(text.contains("10 mV"));
    QVERIFY(text.contains("1 ms"));
    QVERIFY(text.contains("TTX= 1E-006 M"));
    // Either spacing is accepted, so the check does not depend on how text extraction keeps a run
    // of two spaces.
    QVERIFY(text.contains("[Na]=120, [K]=  5 mM") || text.contains("[Na]=120, [K]= 5 mM"));
    QVERIFY(!QApplication::overrideCursor()); // the hourglass is gone again
}

void ChartOutputTest::printedTraceStaysInsideTheMargins() {
    const QString pdf = dir_.filePath("margins.pdf");
    QVERIFY(PrintChartToPdf(*chart_, pdf).Ok);
    const int dpi = 50;
    const QImage page = PdfPage(pdf, dpi, dir_.path());
    QVERIFY(!page.isNull());
    // 25 / 25.4 * 50 = 49.2, so the margin is 49 pixels. The test below allows one extra pixel on
    // each edge.
    const int margin = static_cast<int>(25 / 25.4 * dpi); // 25 mm
    int inside = 0, outside = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (!IsTraceBlue(page.pixel(x, y)))
                continue;
            const bool in = x >= margin - 1 && x <= page.width() - margin + 1 && y >= margin - 1 &&
                            y <= page.height() - margin + 1;
            (in ? inside : outside)++;
        }
    }
    // Requiring over 100 trace pixels inside keeps the zero count outside from passing on an empty
    // page.
    QVERIFY2(inside > 100, qPrintable(QString::number(inside)));
    QCOMPARE(outside, 0);
}

void ChartOutputTest::printWithoutLabelsHasNoText() {
    chart_->SetPrinterShowLabels(false);
    chart_->AddPrinterTitleLine("A title that is not printed");
    const QString pdf = dir_.filePath("nolabels.pdf");
    QVERIFY(PrintChartToPdf(*chart_, pdf).Ok);
    // Hiding labels removes the title too, so the extracted text must be only whitespace.
    QCOMPARE(PdfText(pdf).trimmed(), QString());
    // The trace is still there.
    const QImage page = PdfPage(pdf, 30, dir_.path());
    bool blue = false;
    // The scan stops at the first blue pixel it finds.
    for (int y = 0; y < page.height() && !blue; ++y)
        for (int x = 0; x < page.width() && !blue; ++x)
            blue = IsTraceBlue(page.pixel(x, y));
    QVERIFY(blue);
}

void ChartOutputTest::titleMarkupIsPrinted() {
    // The checks below require the caret codes to vanish, leaving "Nerve AP in" in the text, and
    // to produce a radical sign and a plus-minus sign.
    chart_->AddPrinterTitleLine("Nerve ^bA^bP in ^!2 ^~ 5 m^-s, ^xcm^2");
    chart_->AddPrinterTitleLine("Second line");
    const QString pdf = dir_.filePath("title.pdf");
    QVERIFY(PrintChartToPdf(*chart_, pdf).Ok);
    const QString text = PdfText(pdf);
    QVERIFY2(text.contains("Nerve AP in"), qPrintable(text));
    QVERIFY(text.contains(QChar(0x221A))); // the radical, whatever the face
    QVERIFY(text.contains(QChar(0x00B1)));
    QVERIFY(text.contains("Second line"));
    QVERIFY(!text.contains("^"));
    // The second title line must come later in the extracted text than the first.
    QVERIFY(text.indexOf("Second line") > text.indexOf("Nerve")); // lines go down the page
}

void ChartOutputTest::printKeepsSettingsAndAsksForThePdf() {
    auto printer = MakeChartPrinter();
    ScriptedPrompts prompts;
    // In PDF format the file named by ChoosePdfFile becomes the output, so nothing reaches a real
    // printer.
    if (printer->outputFormat() != QPrinter::PdfFormat)
        printer->setOutputFormat(QPrinter::PdfFormat); // the machine's own printer stays idle

    prompts.pdfAnswer.clear(); // cancelled: nothing printed, nothing to report
    Outcome r = PrintChart(*chart_, *printer, prompts);
    QVERIFY(!r.Ok);
    // Cancelling is told apart from failing by an empty Reason: Ok is false, but there is nothing
    // to report.
    QVERIFY(r.Reason.empty());
    QCOMPARE(prompts.pdfAsked, 1);

    prompts.pdfAnswer = dir_.filePath("menu.pdf");
    r = PrintChart(*chart_, *printer, prompts);
    QVERIFY2(r.Ok, r.Reason.c_str());
    QVERIFY(QFileInfo(prompts.pdfAnswer).size() > 0);
    // The settings stay on the chart afterwards.
    QCOMPARE(chart_->Printer(), printer.get());
    // The range accepts 24 or 25 for the 25 mm margin.
    QVERIFY(chart_->PrinterLeftMargin() >= 24 && chart_->PrinterLeftMargin() <= 25);
    QVERIFY(chart_->PrinterBottomMargin() >= 24 && chart_->PrinterBottomMargin() <= 25);
    QCOMPARE(chart_->TCalBar(), 1.0f / 0.12f);
    QCOMPARE(chart_->GetChanCalBar(0), 10.0f);
    // The chart keeps a pointer to the printer, as the check on Printer() shows, so it is
    // destroyed while that printer still exists.
    chart_.reset(); // the chart goes before the window's printer
}

void ChartOutputTest::unwritablePdfIsReported() {
    // The folder does not exist, so opening the file fails and the reason must name both the file
    // and the system's message.
    const Outcome r = PrintChartToPdf(*chart_, dir_.filePath("no/such/folder/x.pdf"));
    QVERIFY(!r.Ok);
    // The file and the system's reason.
    QVERIFY2(OutcomeText(r).contains("x.pdf") && OutcomeText(r).contains("No such file"),
             qPrintable(OutcomeText(r)));
    QVERIFY(!QApplication::overrideCursor());

    // Without a printer the chart itself refuses and the margins read 0.
    TScopeDisplay bare;
    bare.SetPrinterLeftMargin(25);
    // Without a printer, the margin setter has no effect and the getter reports 0.
    QCOMPARE(bare.PrinterLeftMargin(), 0);
    QVERIFY_THROWS_EXCEPTION(tavrel::scope::OutputError, bare.Print());
}

void ChartOutputTest::fullDiskKeepsTheEarlierPdf() {
    // File > Print on a machine without a printer, onto a PDF printed before.
    auto printer = MakeChartPrinter();
    printer->setOutputFormat(QPrinter::PdfFormat);
    ScriptedPrompts prompts;
    prompts.pdfAnswer = dir_.filePath("menu.pdf");
    QVERIFY(PrintChart(*chart_, *printer, prompts).Ok);
    QFile pdf(prompts.pdfAnswer);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray earlier = pdf.readAll();
    pdf.close();
    // The earlier PDF is larger than 4096 bytes, so the limit below is sure to stop a full
    // rewrite.
    QVERIFY(earlier.size() > 4096);

    chart_->AddPrinterTitleLine("A different page"); // so the new PDF would differ
    Outcome r;
    {
        // The limit holds only inside this block, so the later reads and checks run without it.
        const FileSizeLimit full(4096);
        r = PrintChart(*chart_, *printer, prompts);
    }
    QVERIFY(!r.Ok);
    QVERIFY2(OutcomeText(r).contains("menu.pdf") && OutcomeText(r).contains("File too large"),
             qPrintable(OutcomeText(r)));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QCOMPARE(pdf.readAll(), earlier);
    // Exactly one file whose name contains "menu" remains, and the next check finds no hidden
    // ".tv" file left in the folder.
    QCOMPARE(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).filter("menu").size(), 1);
    QDir hidden(dir_.path());
    QVERIFY(hidden.entryList({".tv*"}, QDir::Files | QDir::Hidden).isEmpty());
    chart_.reset(); // the chart goes before the window's printer
}

void ChartOutputTest::storageModePrintLeavesTheBufferAlone() {
    chart_->SetStorageMode(true);
    chart_->SetRecordNumber(1);
    // Record 1 is painted with the spike. Then the buffer is zeroed, and record 2 is painted flat.
    chart_->Paint();
    for (short& s : samples_)
        s = 0;
    chart_->SetRecordNumber(2);
    chart_->Paint();
    const std::vector<short> before = samples_;
    const QString pdf = dir_.filePath("storage.pdf");
    QVERIFY(PrintChartToPdf(*chart_, pdf).Ok);
    // Printing must not write into the caller's buffer, even in storage mode.
    QVERIFY(samples_ == before);
    // The stored sweeps are on the page: the first one's rest and spike, not only the flat
    // sweep now in the buffer.
    const QImage page = PdfPage(pdf, 50, dir_.path());
    int top = page.height(), bottom = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (IsTraceBlue(page.pixel(x, y))) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // A flat sweep alone would give a thin band. A vertical spread over a quarter of the page
    // shows the first sweep's -78 mV rest and +50 mV spike.
    QVERIFY2(bottom - top > page.height() / 4, qPrintable(QString("%1..%2").arg(top).arg(bottom)));
}

void ChartOutputTest::copyDataPutsTextOnTheClipboard() {
    // At 0.1 mV per unit and 1 ms per sample, these values give 0→10, 1→10.5 and 2→-2. Each line
    // is tab-separated and ends in CRLF.
    const short three[] = {100, 105, -20};
    TScopeDisplay chart;
    chart.SetChanScale(0, 0.1f);
    chart.SetTScale(1);
    chart.SetXMin(0);
    chart.SetXMax(999);
    chart.SetDecimalSeparator('.');
    // sizeof three is 6 bytes, which is 3 samples. This caps the rows below even when NumPoints is
    // 100000.
    chart.SetDataBuf(three, sizeof three);
    chart.SetNumPoints(3);
    QVERIFY(CopyChartData(chart).Ok);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("0\t10\r\n1\t10.5\r\n2\t-2\r\n"));
    QVERIFY(!QApplication::overrideCursor());

    chart.SetNumPoints(0);
    QVERIFY(CopyChartData(chart).Ok);
    // Zero points copy successfully and leave the clipboard text empty.
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());

    // The chart never reads past the block it was given, whatever NumPoints says.
    chart.SetNumPoints(100000);
    QVERIFY(CopyChartData(chart).Ok);
    QCOMPARE(QGuiApplication::clipboard()->text().count("\r\n"), 3);
}

void ChartOutputTest::copyImageGivesSvgAndPng() {
    // A flat trace at the top of the window marks the first channel's top edge.
    std::fill(samples_.begin(), samples_.end(), short(1023));
    QVERIFY(CopyChartImage(*chart_).Ok);
    QCOMPARE(chart_->MetafileWidth(), 600);
    QCOMPARE(chart_->MetafileHeight(), 400);
    QCOMPARE(chart_->GetChanCalBar(0), 10.0f);

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data);
    QVERIFY(data->hasFormat("image/svg+xml"));
    QSvgRenderer svg(data->data("image/svg+xml"));
    QVERIFY(svg.isValid());
    QCOMPARE(svg.viewBox(), QRect(0, 0, 600, 400));

    QImage png;
    QVERIFY(png.loadFromData(data->data("image/png"), "PNG"));
    QCOMPARE(png.size(), QSize(600, 400));
    int top = -1;
    for (int y = 0; y < png.height() && top < 0; ++y)
        for (int x = 0; x < png.width() && top < 0; ++x)
            if (IsTraceBlue(png.pixel(x, y)))
                top = y;
    QImage probe(1, 1, QImage::Format_RGB32);
    // The probe carries the PNG's resolution, so the font height is measured as the chart measured
    // it when drawing.
    probe.setDotsPerMeterX(png.dotsPerMeterX());
    probe.setDotsPerMeterY(png.dotsPerMeterY());
    const int h = QFontMetrics(QApplication::font(), &probe).height();
    QCOMPARE(top, h); // one text height from the top

    // The SVG draws the same: rendered, its trace starts on the same row.
    QImage fromSvg(600, 400, QImage::Format_RGB32);
    fromSvg.fill(Qt::white);
    QPainter p(&fromSvg);
    svg.render(&p);
    p.end();
    // (The renderer smooths lines, so a one-pixel line may spread over two rows.)
    auto bluish = [&](int y) {
        for (int x = 0; x < 600; ++x) {
            const QRgb c = fromSvg.pixel(x, y);
            // This test is looser than IsTraceBlue, because antialiasing blends the blue line with
            // white.
            if (qBlue(c) > qRed(c) + 60)
                return true;
        }
        return false;
    };
    QVERIFY(bluish(top - 1) || bluish(top));
    for (int y = 0; y < top - 1; ++y)
        QVERIFY2(!bluish(y), qPrintable(QString("row %1").arg(y)));
}

void ChartOutputTest::failedCopyImageKeepsTheClipboard() {
    QGuiApplication::clipboard()->setText("kept");
    // A zero width makes the copy throw, and the clipboard must still hold the text set just
    // before.
    chart_->SetMetafileWidth(0);
    chart_->SetMetafileHeight(400);
    QVERIFY_THROWS_EXCEPTION(tavrel::scope::OutputError, chart_->CopyImageToClipBoard());
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("kept"));
    QVERIFY(!QApplication::overrideCursor());
}

void ChartOutputTest::exportImageFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ok");
    QTest::newRow("svg") << "chart.svg" << true;
    // The extension check ignores case; an unknown extension and a missing folder both fail.
    QTest::newRow("png upper case") << "chart.PNG" << true;
    QTest::newRow("other extension") << "chart.bmp" << false;
    QTest::newRow("unwritable") << "no/such/folder/chart.svg" << false;
}

void ChartOutputTest::exportImageFiles() {
    QFETCH(QString, name);
    QFETCH(bool, ok);
    const QString file = dir_.filePath(name);
    const Outcome r = ExportChartImage(*chart_, file);
    QCOMPARE(r.Ok, ok);
    if (!ok) {
        QVERIFY(!r.Reason.empty());
        // A failed export must leave no partial file behind.
        QVERIFY(!QFile::exists(file));
        return;
    }
    // This match is case-sensitive, so "chart.PNG" is checked as a raster image in the else
    // branch.
    if (name.endsWith(".svg")) {
        QSvgRenderer svg(file);
        QVERIFY(svg.isValid());
        QCOMPARE(svg.viewBox(), QRect(0, 0, 600, 400));
    } else {
        QCOMPARE(QImage(file).size(), QSize(600, 400));
    }
}

void ChartOutputTest::spanIgnoresMarkersAtExtremeIndices() {
    // Marker indices come from files; ones near the ends of int's range fall outside any span
    // (the subtraction that places them must not overflow).
    std::vector<short> recording(5000, short(-800));
    RecordingSpan span;
    span.samples = recording.data();
    span.numSamples = 5000;
    span.from = 120;
    span.to = 240;
    // At 0.12 ms per sample, 120..240 ms is samples 1000..2000. Only 1500 falls inside; the int
    // extremes must land outside without wrapping.
    span.markers = {{std::numeric_limits<int>::min(), "far before"},
                    {std::numeric_limits<int>::min() + 1, "also before"},
                    {std::numeric_limits<int>::max(), "far after"},
                    {1500, "inside"}};
    const QString pdf = dir_.filePath("extreme.pdf");
    const Outcome r = PrintChartToPdf(*chart_, pdf, &span);
    QVERIFY2(r.Ok, r.Reason.c_str());
    const QString text = PdfText(pdf);
    QVERIFY(text.contains("inside"));
    QVERIFY(!text.contains("far before") && !text.contains("also before"));
    QVERIFY(!text.contains("far after"));
    // Exporting with the same markers must also succeed.
    QVERIFY(ExportChartImage(*chart_, dir_.filePath("extreme.svg"), &span).Ok);
}

void ChartOutputTest::spanShowsPartOfTheRecording() {
    // A recording of 5000 points; the span from 120 ms to 240 ms holds samples 1000..2000.
    std::vector<short> recording(5000, short(-800));
    RecordingSpan span;
    span.samples = recording.data();
    span.numSamples = 5000;
    span.from = 120;
    span.to = 240;
    span.markers = {{500, "before the span"}, {1500, "LID= 0.0005 M"}};
    // Saved to prove that printing a span leaves the on-screen chart's range and markers
    // unchanged.
    const int xMax = chart_->XMax();

    const QString pdf = dir_.filePath("span.pdf");
    Outcome r = PrintChartToPdf(*chart_, pdf, &span);
    QVERIFY2(r.Ok, r.Reason.c_str());
    const QString text = PdfText(pdf);
    QVERIFY(text.contains("LID= 0.0005 M"));
    QVERIFY(!text.contains("before the span"));
    QCOMPARE(chart_->XMax(), xMax); // the chart on screen is untouched
    QCOMPARE(chart_->MarkerCount(), 2);

    QVERIFY(ExportChartImage(*chart_, dir_.filePath("span.png"), &span).Ok);

    // Scripts have no chart on screen: the recording alone, on the window's chart settings.
    span.from = 0;
    // 4999 * 0.12 = 599.88 ms is the time of the last sample, so the span covers the whole
    // recording.
    span.to = 4999 * 0.12;
    r = PrintRecordingToPdf(span, dir_.filePath("whole.pdf"));
    QVERIFY2(r.Ok, r.Reason.c_str());
    const QString whole = PdfText(dir_.filePath("whole.pdf"));
    QVERIFY(whole.contains("Vm") && whole.contains("10 mV") && whole.contains("1 ms"));
    QVERIFY(whole.contains("before the span") && whole.contains("LID= 0.0005 M"));
    QVERIFY(ExportRecordingImage(span, dir_.filePath("whole.svg")).Ok);
    QVERIFY(QSvgRenderer(dir_.filePath("whole.svg")).isValid());

    // Sample 833 is at 99.96 ms and sample 834 at 100.08 ms. No sample lies between 100.01 and
    // 100.02, so the export must fail and write nothing.
    span.from = 100.01; // between two samples: nothing to show
    span.to = 100.02;
    r = ExportRecordingImage(span, dir_.filePath("empty.png"));
    QVERIFY(!r.Ok);
    QVERIFY(!r.Reason.empty());
    QVERIFY(!QFile::exists(dir_.filePath("empty.png")));
}

// Q_OBJECT in a .cpp file needs the moc output included at the end; QTEST_MAIN makes the
// application and runs each private slot.
QTEST_MAIN(ChartOutputTest)
#include "ChartOutputTest.moc"
