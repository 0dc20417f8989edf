// Printing and copying the chart, for the window's menu and the script runner: the settings the
// commands make first, the printer, PDF, SVG and PNG files. Each returns success or a reason.
// Depends on scope/ and Qt PrintSupport.
#pragma once

#include <QString>

#include <memory>
#include <utility>
#include <vector>

class QPrinter;
class QWidget;
class TScopeDisplay;

namespace tavrel {

class TPrompts;

struct ChartOutputResult {
    bool ok = false;
    QString reason; // for the user; empty when the user cancelled
    explicit operator bool() const { return ok; }
};

// A stretch of the recording for a script's output, in place of the chart's own window.
struct RecordingSpan {
    const short* samples = nullptr; // the recording's frames, as the chart reads them; not owned
    int numSamples = 0;             // how many frames hold data
    double from = 0;                // first and last time shown, in the chart's time units
    double to = 0;                  // (ms), counted from the start of the recording
    std::vector<std::pair<int, QString>> markers; // (sample index in the recording, text)
};

// The window's printer: high resolution; the PDF printer where no printer is installed.
std::unique_ptr<QPrinter> MakeChartPrinter();

// What Print sets first, and keeps: the four margins 25 mm (for the chart's printer), the
// time bar 1 / TScale samples (1 ms), channel 0's bar 10 (10 mV).
void PrepareChartForPrint(TScopeDisplay& chart);
// What Copy Image sets first, and keeps: 600 x 400, the time bar and channel 0's bar.
void PrepareChartForImage(TScopeDisplay& chart);

// File > Print: prints on `printer` (which the chart keeps using). With the PDF printer it first
// asks, through `prompts`, for the file to write; a cancel returns not ok with no reason.
ChartOutputResult PrintChart(TScopeDisplay& chart, QPrinter& printer, TPrompts& prompts);
// File > Printer Setup: the printer dialog on `printer`; its answer is not needed.
void ShowPrinterSetup(QWidget* parent, QPrinter& printer);
// Edit > Copy Data.
ChartOutputResult CopyChartData(TScopeDisplay& chart);
// Edit > Copy Image: the settings above, then the picture onto the clipboard.
ChartOutputResult CopyChartImage(TScopeDisplay& chart);

// Script print-pdf FILE [FROM TO]: the printed page (settings as Print) into a PDF file. With a
// span the page shows that stretch of the recording; the chart itself is left as it is.
ChartOutputResult PrintChartToPdf(TScopeDisplay& chart, const QString& fileName,
                                  const RecordingSpan* span = nullptr);
// Script export-image FILE [FROM TO]: the Copy Image picture (settings as Copy Image) into an
// SVG or PNG file, chosen by the file's extension.
ChartOutputResult ExportChartImage(TScopeDisplay& chart, const QString& fileName,
                                   const RecordingSpan* span = nullptr);

// The chart as the experiment window shows the recording: one channel "Vm" in mV of
// 0.0977 mV per sample step, -1024..1023, 0.12 ms per point, 1000 points wide.
void ConfigureRecordingChart(TScopeDisplay& chart);
// For scripts, which have no chart on screen: the stretch `span` of a recording drawn on a chart
// set up as above, as the printed page or the picture. Samples from `from` to `to` inclusive.
ChartOutputResult PrintRecordingToPdf(const RecordingSpan& span, const QString& fileName);
ChartOutputResult ExportRecordingImage(const RecordingSpan& span, const QString& fileName);

} // namespace tavrel
