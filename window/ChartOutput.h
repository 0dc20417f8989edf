// Printing and copying the chart, for the window's menu and the script runner: the settings the
// commands make first, the printer, PDF, SVG and PNG files. Each returns an Outcome: success or
// a reason for the user. Files are written safely (files/SafeWrite.h): a failure leaves an
// earlier file as it was. Depends on experiment/, scope/ and Qt PrintSupport.
#pragma once

#include <QDateTime>
#include <QSize>
#include <QString>
#include <QTimeZone>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Outcome.h"

class QPrinter;
class QWidget;
class TScopeDisplay;

namespace tavrel {

class TPrompts;

// The size the recording chart is designed at, in the window and off screen.
inline constexpr QSize kRecordingChartSize{409, 393};

// The reason of a failed outcome for a message box: the reason, then its detail; with the
// file's name and a failure of a known kind, first the translated sentence for that kind.
QString OutcomeText(const Outcome& outcome, const QString& fileName = {});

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

// The name a printed page or picture gives an unnamed recording: "Untitled recording".
QString UntitledRecording();
// The program that made a PDF: its name and version.
QString DocumentCreator();

// File > Print: prints on `printer` (which the chart keeps using), its job and document named
// `title` (empty: UntitledRecording()). With the PDF printer it writes `pdfFile` (the file chosen
// in Printer Setup) or, when that is empty, first asks through `prompts` for the file to write;
// a cancel returns not ok with no reason.
Outcome PrintChart(TScopeDisplay& chart, QPrinter& printer, TPrompts& prompts,
                   const QString& title = QString(), const QString& pdfFile = QString());
// Edit > Copy Data.
Outcome CopyChartData(TScopeDisplay& chart);
// Edit > Copy Image: the settings above, then the picture, titled `title`, onto the clipboard.
Outcome CopyChartImage(TScopeDisplay& chart, const QString& title = QString());

// Script print-pdf FILE [FROM TO]: the printed page (settings as Print) into a PDF file. With a
// span the page shows that stretch of the recording; the chart itself is left as it is.
// The PDF's creation date is SOURCE_DATE_EPOCH's when that is set, else `date` when given (a
// seeded run passes kSeededRunDate, so that it repeats byte for byte), else the present time.
Outcome PrintChartToPdf(TScopeDisplay& chart, const QString& fileName,
                        const RecordingSpan* span = nullptr, const QString& title = QString(),
                        const std::optional<QDateTime>& date = {});
// Script export-image FILE [FROM TO]: the Copy Image picture (settings as Copy Image) into an
// SVG or PNG file, chosen by the file's extension.
Outcome ExportChartImage(TScopeDisplay& chart, const QString& fileName,
                         const RecordingSpan* span = nullptr, const QString& title = QString());

// The chart as the experiment window shows the recording: one channel "Vm" in mV at the
// experiment's sample scale, -1024..1023, 0.12 ms per point, 1000 points wide, at the window's
// design size. The window adds its cursors and grid; chart output uses it as it is.
void ConfigureRecordingChart(TScopeDisplay& chart);
// For scripts, which have no chart on screen: the stretch `span` of a recording drawn on a chart
// set up as above, as the printed page or the picture. Samples from `from` to `to` inclusive.
Outcome PrintRecordingToPdf(const RecordingSpan& span, const QString& fileName,
                            const std::optional<QDateTime>& date = {});
// The creation date of a PDF printed by a seeded run: 2000-01-01 00:00 UTC.
inline const QDateTime kSeededRunDate{QDate(2000, 1, 1), QTime(0, 0), QTimeZone::utc()};
Outcome ExportRecordingImage(const RecordingSpan& span, const QString& fileName);

} // namespace tavrel
