// Copy Data of a 1000-point window (the text alone, and through the clipboard) and printing one
// page to a PDF file.
#include "ScopeDisplay.h"
#include "ScopeExportText.h"

#include <QApplication>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Builds n samples that sit at -800 and rise to a bump every 250 points, peaking at point 40 of
// each period: at i % 250 == 40 the exponent is 0, giving -800 + 1300 = 500.
std::vector<short> Recording(int n) {
    std::vector<short> s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        s[static_cast<size_t>(i)] = static_cast<short>(
            std::lround(-800 + 1300 * std::exp(-((i % 250) - 40) * ((i % 250) - 40) / 30.0)));
    return s;
}

// The chart as the main window sets it up, showing 1000 points.
void SetUp(TScopeDisplay& chart, std::vector<short>& samples) {
    // Sets up the same chart size and ADC range as the paint and drag benches, with two markers
    // and both calibration bars.
    chart.resize(409, 393);
    chart.SetMaxADCValue(2047);
    chart.SetMinADCValue(-2048);
    chart.SetMaxPoints(1000);
    chart.SetChanName(0, "Vm");
    chart.SetChanUnits(0, "mV");
    // The same scale is passed to CopyDataText below, so the chart and the text-only bench convert
    // counts alike.
    chart.SetChanScale(0, 0.0977039560675621f);
    chart.SetYMin(0, -1024);
    chart.SetYMax(0, 1023);
    chart.SetTUnits("ms");
    chart.SetTScale(0.12f);
    chart.SetXMin(0);
    chart.SetXMax(999);
    // The size is in bytes: 1000 shorts, so 2000 bytes where short is two bytes.
    chart.SetDataBuf(samples.data(), samples.size() * sizeof(short));
    chart.SetNumPoints(1000);
    chart.AddMarker(200, "TTX= 1E-006 M");
    chart.AddMarker(600, "[Na]=120, [K]=  5 mM");
    // With 0.12 ms per point, 1 / 0.12 ≈ 8.33 points makes a 1 ms time bar.
    chart.SetTCalBar(1.0f / 0.12f);
    chart.SetChanCalBar(0, 10);
}

// Measures the text building alone, with no chart or clipboard, as a baseline for the clipboard
// bench below.
void BM_CopyDataText1000(benchmark::State& state) {
    std::vector<short> samples = Recording(1000);
    tavrel::scope::CopyDataInput in;
    in.buf = samples.data();
    in.numPoints = 1000;
    in.xMin = 0;
    in.xMax = 999;
    in.tScale = 0.12f;
    in.columns = {{0, 0, 0.0977039560675621f}};
    for (auto _ : state)
        benchmark::DoNotOptimize(tavrel::scope::CopyDataText(in));
}
BENCHMARK(BM_CopyDataText1000)->Unit(benchmark::kMicrosecond);

void BM_CopyDataToClipBoard1000(benchmark::State& state) {
    std::vector<short> samples = Recording(1000);
    TScopeDisplay chart;
    SetUp(chart, samples);
    for (auto _ : state)
        chart.CopyDataToClipBoard();
}
BENCHMARK(BM_CopyDataToClipBoard1000)->Unit(benchmark::kMicrosecond);

void BM_PrintPageToPdf(benchmark::State& state) {
    std::vector<short> samples = Recording(1000);
    TScopeDisplay chart;
    SetUp(chart, samples);
    // The temporary directory and the PDF written into it are removed when the bench returns.
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("page.pdf"));
    // With the printer's margins at zero, only the chart's own margins of 25 set the border.
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    chart.SetPrinter(&printer);
    chart.SetPrinterLeftMargin(25);
    chart.SetPrinterRightMargin(25);
    chart.SetPrinterTopMargin(25);
    chart.SetPrinterBottomMargin(25);
    for (auto _ : state)
        chart.Print();
}
BENCHMARK(BM_PrintPageToPdf)->Unit(benchmark::kMillisecond);

void BM_CopyImageToClipBoard(benchmark::State& state) {
    std::vector<short> samples = Recording(1000);
    TScopeDisplay chart;
    SetUp(chart, samples);
    chart.SetMetafileWidth(600);
    chart.SetMetafileHeight(400);
    for (auto _ : state)
        chart.CopyImageToClipBoard();
}
BENCHMARK(BM_CopyImageToClipBoard)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Keeps any platform the caller chose instead of forcing offscreen as the other benches do.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Stops before any run if an argument was not recognised.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
