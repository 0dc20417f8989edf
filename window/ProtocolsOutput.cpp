// The Protocols page's picture and printed page: title, summary, plot and sweeps (and on paper
// the table), drawn once as a vector picture; the clipboard gets it as SVG with a PNG beside
// it, the printer renders the same picture onto the page.
#include "ProtocolsPage.h"

#include "ChartOutput.h"
#include "ExperimentCore.h"
#include "Prompts.h"
#include "ProtocolsPlot.h"
#include "SafeWrite.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QSvgGenerator>
#include <QtCharts/QChart>

#include <memory>

namespace tavrel {

namespace {

// The picture is laid out at this width in pixels of a 96 dpi screen.
constexpr int kPictureWidth = 700;
// Heights in picture pixels of the plot band, the sweeps band and each table line. DrawHeight and
// Draw both use them, so the two must agree or the drawing overruns its rectangle.
constexpr int kPlotHeight = 330;
constexpr int kSweepsHeight = 220;
constexpr int kTableLine = 14;
// Used as the SVG's resolution and the image's dots per metre: 96 / 0.0254 rounds to 3780.
constexpr int kDpi = 96;

} // namespace

// The protocol's translated title, or the raw result name when no protocol matches. When the
// protocol takes a drug and one is chosen, the drug's name follows after an en dash.
QString TProtocolsPage::Title() const {
    const protocols::TProtocolSpec* proto = protocols::FindProtocol(FResultName);
    QString title = proto ? ProtocolText(proto->Title) : QString::fromStdString(FResultName);
    if (proto && proto->TakesDrug && DrugIndex() >= 0)
        title += QStringLiteral(" \u2013 ") + cbDrug->currentText();
    return title;
}

// Height of the drawing at kPictureWidth.
static int DrawHeight(const protocols::TResult& r, bool withTable) {
    // 24 for the title, 36 for the summary, then the plot, an 8 gap and the sweeps: 618. With the
    // table there is a 12 gap plus one line for the header and one per row, so 5 rows give 618 +
    // 12 + 14 × 6 = 714.
    int h = 24 + 36 + kPlotHeight + 8 + kSweepsHeight;
    if (withTable)
        h += 12 + kTableLine * (1 + static_cast<int>(r.Table.Rows.size()));
    return h;
}

void TProtocolsPage::Draw(QPainter& p, const QRectF& rect, bool withTable) const {
    const double w = rect.width();
    double y = rect.top();
    p.setPen(Qt::black);
    p.setFont(PixelFont(16, true));
    p.drawText(QRectF(rect.left(), y, w, 22), Qt::AlignLeft | Qt::AlignVCenter, Title());
    y += 24;
    p.setFont(PixelFont(12));
    // The long summary goes on a second line only when it is not empty.
    const QString details = SummaryText(FResult, FDecimalSeparator, true);
    p.drawText(QRectF(rect.left(), y, w, 34), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               details.isEmpty() ? SummaryText(FResult, FDecimalSeparator)
                                 : SummaryText(FResult, FDecimalSeparator) + u'\n' + details);
    y += 36;
    // Each band keeps its height even when it is empty, so the bands below and the table stay
    // where DrawHeight counted them.
    if (!FResult.Plots.empty()) {
        // Only the first plot is drawn; the chart is deleted once it has been rendered.
        std::unique_ptr<QChart> plot(MakePlotChart(FResult.Plots.front(), FDecimalSeparator));
        RenderChart(*plot, p, QRectF(rect.left(), y, w, kPlotHeight), QSizeF(w, kPlotHeight));
    }
    y += kPlotHeight + 8;
    if (!FResult.Sweeps.empty()) {
        std::unique_ptr<QChart> sweeps(
            MakeSweepsChart(FResult.Sweeps, ShownSweepSets(), FDecimalSeparator));
        RenderChart(*sweeps, p, QRectF(rect.left(), y, w, kSweepsHeight), QSizeF(w, kSweepsHeight));
    }
    y += kSweepsHeight;
    if (!withTable)
        return;
    y += 12;
    const protocols::TTable& t = FResult.Table;
    // Columns share the width, at most 140 each: 4 columns get 140 and 8 get 87.5. With no columns
    // the whole width is used, which avoids dividing by zero. Each cell is drawn 6 narrower,
    // leaving a gap before the next right-aligned column.
    const double column = t.Columns.empty() ? w : std::min(140.0, w / t.Columns.size());
    p.setPen(Qt::black);
    p.setFont(PixelFont(11, true));
    for (size_t c = 0; c < t.Columns.size(); ++c)
        p.drawText(QRectF(rect.left() + c * column, y, column - 6, kTableLine),
                   Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(t.Columns[c]));
    p.setFont(PixelFont(11));
    for (const auto& row : t.Rows) {
        // y moves down before each row, so the first row sits one line below the header.
        y += kTableLine;
        for (size_t c = 0; c < row.size(); ++c)
            p.drawText(QRectF(rect.left() + c * column, y, column - 6, kTableLine),
                       Qt::AlignRight | Qt::AlignVCenter,
                       QString::fromStdString(protocols::CellText(row[c], FDecimalSeparator)));
    }
}

// The drawing as SVG at 96 dpi, `height` set to its height.
static QByteArray Svg(const std::function<void(QPainter&, const QRectF&)>& draw, int height,
                      const QString& title) {
    // The SVG is written into memory. Its size and view box both equal the drawing, so one unit is
    // one 96 dpi pixel.
    QByteArray svg;
    QBuffer device(&svg);
    device.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&device);
    generator.setResolution(kDpi);
    generator.setSize(QSize(kPictureWidth, height));
    generator.setViewBox(QRect(0, 0, kPictureWidth, height));
    generator.setTitle(title);
    generator.setDescription(DocumentCreator());
    QPainter p(&generator);
    p.fillRect(QRect(0, 0, kPictureWidth, height), Qt::white);
    draw(p, QRectF(0, 0, kPictureWidth, height));
    // Ending the painter finishes the SVG document before the bytes are returned.
    p.end();
    return svg;
}

QImage TProtocolsPage::Picture(const QSize& size, qreal pixelRatio) const {
    const int height = DrawHeight(FResult, false);
    // The image has size × pixelRatio pixels, for example 700 × 618 at ratio 2 gives 1400 × 1236,
    // while painting stays in size units.
    QImage image((QSizeF(size) * pixelRatio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(pixelRatio);
    image.setDotsPerMeterX(qRound(kDpi / 0.0254));
    image.setDotsPerMeterY(qRound(kDpi / 0.0254));
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Laid out at the picture's width, scaled to the size asked for.
    p.scale(size.width() / double(kPictureWidth), size.height() / double(height));
    Draw(p, QRectF(0, 0, kPictureWidth, height), false);
    return image;
}

void TProtocolsPage::CopyImageClick() {
    // With no table columns nothing is copied and nothing is reported.
    if (FResult.Table.Columns.empty())
        return;
    const int height = DrawHeight(FResult, false);
    auto data = std::make_unique<QMimeData>();
    data->setData(
        QStringLiteral("image/svg+xml"),
        Svg([this](QPainter& p, const QRectF& r) { Draw(p, r, false); }, height, Title()));
    // Beside the SVG, the clipboard gets a bitmap at twice the pixel density for programs that do
    // not accept SVG.
    data->setImageData(Picture(QSize(kPictureWidth, height), 2));
    // The clipboard takes ownership of the mime data, so the pointer is released to it.
    QApplication::clipboard()->setMimeData(data.release());
}

void TProtocolsPage::PaintPage(QPrinter& printer, QPainter& p) const {
    // Within 20 mm margins, laid out at the picture's width and scaled to the page: the text
    // stays text, the lines stay lines.
    const int height = DrawHeight(FResult, true);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    // 20 mm in device pixels: at 1200 dpi this is 20 / 25.4 × 1200 ≈ 945.
    const double margin = 20 / 25.4 * printer.resolution();
    const QRectF area = page.adjusted(margin, margin, -margin, -margin);
    // One scale for both directions keeps the proportions. The smaller one fits the whole drawing,
    // leaving the spare space below it or to its right.
    const double scale = std::min(area.width() / kPictureWidth, area.height() / height);
    // Saving and restoring leaves the caller's painter untransformed.
    p.save();
    p.translate(area.topLeft());
    p.scale(scale, scale);
    Draw(p, QRectF(0, 0, kPictureWidth, height), true);
    p.restore();
}

Outcome TProtocolsPage::PrintToPdf(const QString& fileName) const {
    const std::filesystem::path path = NativePath(fileName);
    if (Outcome target = files::CheckOutputTarget(path); !target)
        return target;
    // The printer writes to the writer's work path, not to fileName; the result of Commit is the
    // outcome.
    files::SafeWriter writer(path);
    if (Outcome opened = writer.Open(); !opened)
        return opened;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFileName(
        QFile::decodeName(QByteArray::fromStdString(writer.WorkPath().native())));
    printer.setDocName(Title());
    printer.setCreator(DocumentCreator());
    QPainter p;
    if (!p.begin(&printer)) {
        writer.Abort();
        return Outcome::Failure(
            tr("The PDF file %1 could not be written.").arg(fileName).toStdString());
    }
    PaintPage(printer, p);
    // Ending the painter finishes the PDF file before Commit takes it.
    p.end();
    return writer.Commit();
}

void TProtocolsPage::PrintClick() {
    if (FResult.Table.Columns.empty())
        return;
    QPrinter& printer = FPrinter();
    Outcome result = Outcome::Success();
    // A PDF printer asks for a file each time and goes through PrintToPdf; a cancelled choice
    // returns without a message.
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        const QString file = FPrompts().ChoosePdfFile(tr("Print to PDF File"));
        if (file.isEmpty())
            return;
        result = PrintToPdf(file);
    } else {
        printer.setDocName(Title());
        QPainter p;
        if (!p.begin(&printer)) {
            result = Outcome::Failure(tr("The printer could not be started.").toStdString());
        } else {
            PaintPage(printer, p);
            p.end();
        }
    }
    // Only a failure with a reason is shown; a failure without one stays silent.
    if (!result && !result.Reason.empty())
        FPrompts().Warn(OutcomeText(result));
}

} // namespace tavrel
