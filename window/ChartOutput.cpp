#include "ChartOutput.h"
#include "OutcomeText.h"

#include "ExperimentCore.h"
#include "Prompts.h"
#include "SafeWrite.h"
#include "ScopeDisplay.h"
#include "ScopePrintLayout.h"
#include "TavrelVersion.h"
#include "Translations.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QTimeZone>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <new>

namespace tavrel {

namespace {

Outcome Failure(const QString& reason, const std::string& detail = {}) {
    return Outcome::Failure(reason.toStdString(), detail);
}

void UsePdf(QPrinter& printer, const QString& fileName) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    // The chart's own margins are measured from the paper's edge.
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Runs an output of the chart, turning its failures into a reason for the user.
template <typename F> Outcome Attempt(F&& output) {
    try {
        output();
        return Outcome::Success();
    } catch (const scope::OutputError& e) {
        return Outcome::Failure(e.what());
    } catch (const std::bad_alloc&) {
        return Failure(QCoreApplication::translate("ChartOutput", "There is not enough memory."));
    }
}

// A PDF writer that meets a full disk stops short of the end marker without saying so: only a
// file that ends in "%%EOF" is complete. For an incomplete one, one more byte is written to it
// (it is thrown away anyway) to learn the system's reason.
Outcome CheckPdfComplete(const std::filesystem::path& pdf, const QString& fileName) {
    std::ifstream in(pdf, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    char tail[16] = {};
    const std::streamoff n = std::min<std::streamoff>(size, sizeof tail);
    if (n > 0) {
        in.seekg(size - n);
        in.read(tail, n);
    }
    const std::string_view end(tail, in ? static_cast<std::size_t>(n) : 0);
    if (end.find("%%EOF") != std::string_view::npos)
        return Outcome::Success();
    in.close();
    std::string why = "the printed file is incomplete";
    const int fd = ::open(pdf.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd >= 0) {
        if (::write(fd, "\n", 1) != 1)
            why = std::strerror(errno);
        ::close(fd);
    }
    return Outcome::Failure("cannot write " + fileName.toStdString() + ": " + why,
                            "the printer's file ends after " + std::to_string(size) +
                                " bytes, without the end marker of a PDF");
}

// The PDF's creation date as this program's settings want it: SOURCE_DATE_EPOCH's when that is
// set, else `fixed` (a seeded run's), else none (the printer writes the present time).
std::optional<QDateTime> PdfCreationDate(const std::optional<QDateTime>& fixed) {
    bool ok = false;
    const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&ok);
    if (ok)
        return QDateTime::fromSecsSinceEpoch(epoch, QTimeZone::utc());
    return fixed;
}

// Writes `date` (in UTC) over the PDF's "/CreationDate (D:...)" in place. The new text is as
// long as the old, because the file's cross-reference table counts bytes; a date that would not
// fit leaves the file as it is.
Outcome StampPdfCreationDate(const std::filesystem::path& pdf, const QDateTime& date,
                             const QString& fileName) {
    QFile f(QFile::decodeName(QByteArray::fromStdString(pdf.native())));
    if (!f.open(QIODevice::ReadWrite))
        return Outcome::Failure(OutcomeKind::WriteError,
                                "cannot write " + fileName.toStdString() + ": " +
                                    f.errorString().toStdString(),
                                {}, 0, true);
    const QByteArray bytes = f.readAll();
    const QByteArray key = "/CreationDate (D:";
    const qsizetype at = bytes.indexOf(key);
    const qsizetype end = at < 0 ? -1 : bytes.indexOf(')', at + key.size());
    if (end < 0)
        return Outcome::Success();
    const QByteArray old = bytes.mid(at + key.size(), end - at - key.size());
    QByteArray stamp = date.toUTC().toString(QStringLiteral("yyyyMMddhhmmss")).toLatin1();
    const QByteArray zone = old.mid(stamp.size());
    stamp += zone == "Z" ? QByteArray("Z") : zone.size() == 7 ? QByteArray("+00'00'") : zone;
    if (stamp.size() != old.size())
        return Outcome::Success();
    if (!f.seek(at + key.size()) || f.write(stamp) != stamp.size() || !f.flush())
        return Outcome::Failure(OutcomeKind::WriteError,
                                "cannot write " + fileName.toStdString() + ": " +
                                    f.errorString().toStdString(),
                                {}, 0, true);
    return Outcome::Success();
}

QString TitleOr(const QString& title) {
    return title.isEmpty() ? UntitledRecording() : title;
}

// The document's title (the PDF's, the print job's) and its maker.
void NameDocument(QPrinter& printer, const QString& title) {
    printer.setDocName(TitleOr(title));
    printer.setCreator(DocumentCreator());
}

// Prints `chart` on `printer` (a PDF printer) into `fileName` by a safe write: the printer
// writes the work file, which replaces the target only once it is a complete PDF. The printer
// is left naming `fileName`, as the user chose it.
Outcome PrintPdfSafely(TScopeDisplay& chart, QPrinter& printer, const QString& fileName,
                       const QString& title, const std::optional<QDateTime>& date = {}) {
    NameDocument(printer, title);
    const std::filesystem::path path = NativePath(fileName);
    if (Outcome target = files::CheckOutputTarget(path); !target)
        return target;
    files::SafeWriter writer(path);
    if (Outcome opened = writer.Open(); !opened)
        return opened;
    UsePdf(printer, QFile::decodeName(QByteArray::fromStdString(writer.WorkPath().native())));
    chart.SetPrinter(&printer);
    PrepareChartForPrint(chart);
    const Outcome printed = Attempt([&] { chart.Print(); });
    UsePdf(printer, fileName);
    if (!printed) {
        writer.Abort();
        return Failure(
            QCoreApplication::translate("ChartOutput", "The PDF file %1 could not be written.")
                .arg(fileName),
            printed.Reason);
    }
    if (Outcome complete = CheckPdfComplete(writer.WorkPath(), fileName); !complete) {
        writer.Abort();
        return complete;
    }
    if (const auto created = PdfCreationDate(date))
        if (Outcome stamped = StampPdfCreationDate(writer.WorkPath(), *created, fileName);
            !stamped) {
            writer.Abort();
            return stamped;
        }
    return writer.Commit();
}

// A chart configured like `live` but showing `span` of the recording: its settings copied as a
// value, then the span set; the live chart is not touched.
std::unique_ptr<TScopeDisplay> SpanChart(const TScopeDisplay& live, const RecordingSpan& span,
                                         QString& reason) {
    const double ts = live.TScale();
    if (!span.samples || span.numSamples <= 0) {
        reason = QCoreApplication::translate("ChartOutput", "There is no recording to show.");
        return nullptr;
    }
    if (!(ts > 0) || !std::isfinite(span.from) || !std::isfinite(span.to) || span.to < span.from) {
        reason = QCoreApplication::translate("ChartOutput", "The time window is empty.");
        return nullptr;
    }
    // The samples whose time lies within [from, to]; a little slack for 0.12's binary form.
    const double last = span.numSamples - 1;
    const double firstD = std::clamp(std::ceil(span.from / ts - 1e-9), 0.0, last + 1);
    const double lastD = std::clamp(std::floor(span.to / ts + 1e-9), -1.0, last);
    if (lastD < firstD) {
        reason =
            QCoreApplication::translate("ChartOutput", "The time window holds no recorded points.");
        return nullptr;
    }
    const int first = static_cast<int>(firstD);
    const int count = static_cast<int>(lastD) - first + 1;

    // The same set-up as the live chart, over the span.
    auto c = std::make_unique<TScopeDisplay>();
    c->resize(live.size());
    c->ApplySettings(live.Settings());

    const int channels = live.NumChannels();
    c->SetMaxPoints(count);
    c->SetXMin(0);
    c->SetXMax(count - 1);
    c->SetXOffset(first);
    c->SetDataBuf(span.samples + static_cast<std::size_t>(first) * channels,
                  static_cast<std::size_t>(count) * channels * sizeof(short));
    c->SetNumPoints(count);
    for (const auto& [at, text] : span.markers) {
        // A marker index read from a file may lie anywhere in int's range.
        const long long x = static_cast<long long>(at) - first;
        if (x >= 0 && x < count)
            c->AddMarker(static_cast<int>(x), text);
    }
    return c;
}

// The chart a command draws: the caller's own, or for a span a separate one holding that
// stretch (kept alive by `holder`). Null with a reason when the span holds nothing.
TScopeDisplay* ChartFor(TScopeDisplay& chart, const RecordingSpan* span,
                        std::unique_ptr<TScopeDisplay>& holder, QString& reason) {
    if (!span)
        return &chart;
    holder = SpanChart(chart, *span, reason);
    return holder.get();
}

} // namespace

QString UntitledRecording() {
    return QCoreApplication::translate("ChartOutput", "Untitled recording");
}

QString DocumentCreator() {
    return QStringLiteral("Tavrel " TAVREL_VERSION);
}

std::unique_ptr<QPrinter> MakeChartPrinter() {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        UsePdf(*printer, QString());
    return printer;
}

namespace {

// The time bar from the span the chart shows, in 1-2-5 steps; channel 0's bar 10 mV.
void SetCalibrationBars(TScopeDisplay& chart) {
    const double ts = chart.TScale();
    const double span = (chart.XMax() - chart.XMin() + 1) * ts;
    const double bar = scope::TimeBarLength(span);
    chart.SetTCalBar(bar > 0 && ts > 0 ? static_cast<float>(bar / ts) : 1.0f);
    chart.SetChanCalBar(0, 10);
}

} // namespace

void PrepareChartForPrint(TScopeDisplay& chart) {
    chart.SetPrinterLeftMargin(25);
    chart.SetPrinterRightMargin(25);
    chart.SetPrinterTopMargin(25);
    chart.SetPrinterBottomMargin(25);
    SetCalibrationBars(chart);
}

void PrepareChartForImage(TScopeDisplay& chart) {
    chart.SetMetafileWidth(600);
    chart.SetMetafileHeight(400);
    SetCalibrationBars(chart);
}

Outcome PrintChart(TScopeDisplay& chart, QPrinter& printer, TPrompts& prompts, const QString& title,
                   const QString& pdfFile) {
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        const QString file =
            !pdfFile.isEmpty()
                ? pdfFile
                : prompts.ChoosePdfFile(QCoreApplication::translate("ChartOutput", "Print to PDF File"));
        if (file.isEmpty())
            return Outcome::Failure({}); // cancelled: nothing to report
        return PrintPdfSafely(chart, printer, file, title);
    }
    NameDocument(printer, title);
    chart.SetPrinter(&printer);
    PrepareChartForPrint(chart);
    return Attempt([&] { chart.Print(); });
}

Outcome CopyChartData(TScopeDisplay& chart) {
    return Attempt([&] { chart.CopyDataToClipBoard(); });
}

Outcome CopyChartImage(TScopeDisplay& chart, const QString& title) {
    PrepareChartForImage(chart);
    chart.SetDocumentTitle(TitleOr(title));
    return Attempt([&] { chart.CopyImageToClipBoard(); });
}

Outcome PrintChartToPdf(TScopeDisplay& chart, const QString& fileName, const RecordingSpan* span,
                        const QString& title, const std::optional<QDateTime>& date) {
    if (fileName.isEmpty())
        return Failure(QCoreApplication::translate("ChartOutput", "No file name was given."));
    std::unique_ptr<TScopeDisplay> spanChart;
    QString reason;
    TScopeDisplay* const found = ChartFor(chart, span, spanChart, reason);
    if (!found)
        return Failure(reason);
    TScopeDisplay& target = *found;

    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrinter* previous = target.Printer();
    const Outcome r = PrintPdfSafely(target, printer, fileName, title, date);
    target.SetPrinter(previous);
    if (previous) // the margins belong to the chart's own printer again
        PrepareChartForPrint(target);
    return r;
}

Outcome ExportChartImage(TScopeDisplay& chart, const QString& fileName, const RecordingSpan* span,
                         const QString& title) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix != QLatin1String("svg") && suffix != QLatin1String("png"))
        return Failure(QCoreApplication::translate("ChartOutput",
                                                   "The picture file must end in .svg or .png: %1")
                           .arg(fileName));
    const std::filesystem::path path = NativePath(fileName);
    if (Outcome target = files::CheckOutputTarget(path); !target)
        return target;
    std::unique_ptr<TScopeDisplay> spanChart;
    QString reason;
    TScopeDisplay* const found = ChartFor(chart, span, spanChart, reason);
    if (!found)
        return Failure(reason);
    TScopeDisplay& target = *found;
    PrepareChartForImage(target);
    target.SetDocumentTitle(TitleOr(title));

    QByteArray svg;
    QImage image;
    if (Outcome r = Attempt([&] { target.RenderImage(svg, image); }); !r)
        return r;
    QByteArray bytes = svg;
    if (suffix == QLatin1String("png")) {
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            return Failure(
                QCoreApplication::translate("ChartOutput", "The picture could not be made."));
    }
    return files::WriteFileSafely(path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString OutcomeText(const Outcome& outcome, const QString& fileName) {
    QString text = QString::fromStdString(outcome.Reason);
    // A failure of a known kind about a named file: first the sentence in the user's language.
    if (!fileName.isEmpty() && outcome.Kind != OutcomeKind::Other &&
        outcome.Kind != OutcomeKind::None)
        text = OutcomeMessage(outcome, QFileInfo(fileName).fileName()) + u'\n' + text;
    if (!outcome.Detail.empty() && outcome.Reason.find(outcome.Detail) == std::string::npos)
        text += u'\n' + QString::fromStdString(outcome.Detail);
    return text;
}

scope::TChannelSettings MillivoltChannel(const QString& name, int offset, scope::TColor color) {
    scope::TChannelSettings c;
    c.Name = name;
    c.Units = QStringLiteral("mV");
    c.Scale = static_cast<float>(TExperimentCore::ChanScale);
    c.Offset = offset;
    c.Color = color;
    c.YMin = -1024;
    c.YMax = 1023;
    return c;
}

scope::TChartSettings MillivoltChart(std::vector<scope::TChannelSettings> channels,
                                     double intervalMs) {
    scope::TChartSettings s;
    s.MinADC = -2048;
    s.MaxADC = 2047;
    s.TScale = static_cast<float>(intervalMs);
    s.TUnits = QStringLiteral("ms");
    s.Channels = std::move(channels);
    return s;
}

scope::TChartSettings RecordingChartSettings() {
    return MillivoltChart({MillivoltChannel(QStringLiteral("Vm"))}, TExperimentCore::SampleIntervalMs);
}

void ConfigureRecordingChart(TScopeDisplay& chart) {
    chart.resize(kRecordingChartSize);
    scope::TChartSettings s = RecordingChartSettings();
    // Beyond the channel: the locale's separator, and the page the chart's printer set up.
    s.DecimalSeparator = LocaleDecimalSeparator();
    s.Page = chart.Settings().Page;
    chart.ApplySettings(s);
    chart.SetMaxPoints(1000);
    chart.SetNumPoints(0);
    chart.SetXMin(0);
    chart.SetXMax(chart.MaxPoints() - 1);
    chart.SetXOffset(0);
}

Outcome PrintRecordingToPdf(const RecordingSpan& span, const QString& fileName,
                            const std::optional<QDateTime>& date) {
    TScopeDisplay chart;
    ConfigureRecordingChart(chart);
    return PrintChartToPdf(chart, fileName, &span, QString(), date);
}

Outcome ExportRecordingImage(const RecordingSpan& span, const QString& fileName) {
    TScopeDisplay chart;
    ConfigureRecordingChart(chart);
    return ExportChartImage(chart, fileName, &span);
}

} // namespace tavrel
