// Clipboard export of TScopeDisplay: the window's samples as text, the chart as a picture (SVG
// with a PNG of the same drawing beside it).
#include "ScopeDisplay.h"
#include "ScopeExportText.h"
#include "ScopePrintLayout.h"

#include "ScopeWaitCursor.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QSvgGenerator>

#include <memory>

using namespace tavrel::scope;

namespace {

// The screen is the picture's reference device: its text comes out the size it has on screen.
int ScreenDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int dpi = screen ? qRound(screen->logicalDotsPerInch()) : 96;
    return dpi > 0 ? dpi : 96;
}

} // namespace

void TScopeDisplay::CopyDataToClipBoard() {
    WaitCursor wait;
    CopyDataInput in;
    in.buf = FBuf;
    in.bytesPerSample = FNumBytesPerSample;
    in.numChannels = FNumChannels;
    // Never read past the block the owner declared.
    const std::size_t frameBytes =
        static_cast<std::size_t>(FNumChannels) * (FNumBytesPerSample > 2 ? 4 : 2);
    // A frame holds one sample per channel, stored in 4 bytes when samples are wider than 2 bytes,
    // else in 2; a zero channel count gives no frames.
    const std::size_t framesInBuf = frameBytes ? FBufBytes / frameBytes : 0;
    // Clamps the point count to the frames that fit: 4 channels of 2-byte samples make 8-byte
    // frames, so an 800-byte block holds 100 frames and an FNumPoints of 150 exports only 100; a
    // negative count becomes 0.
    in.numPoints = static_cast<int>(
        std::min<std::size_t>(static_cast<std::size_t>(std::max(FNumPoints, 0)), framesInBuf));
    in.xMin = FXMin;
    in.xMax = FXMax;
    in.tScale = FTScale;
    for (int ch = 0; ch < FNumChannels; ++ch) {
        const TScopeChannel& c = Channel[static_cast<size_t>(ch)];
        // Only channels in use become columns, in channel order; an offset outside the frame marks
        // the column so its cells come from a zero sample instead of a read of the buffer.
        if (c.InUse)
            in.columns.push_back({c.ADCOffset, c.ADCZero, c.ADCScale,
                                  c.ADCOffset >= 0 && c.ADCOffset < FNumChannels});
    }
    if (FLine && FLineCount > 0) {
        // The line's y values are scaled with the zero and scale of the channel FLineChannel
        // names.
        const TScopeChannel& lc = Channel[static_cast<size_t>(FLineChannel)];
        in.line = FLine.get();
        in.lineCount = FLineCount;
        in.lineZero = lc.ADCZero;
        in.lineScale = lc.ADCScale;
    }
    in.decimalSeparator = FDecimalSeparator;
    const std::string text = CopyDataText(in);
    // Replaced only once the whole text is built.
    QGuiApplication::clipboard()->setText(
        QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

// Draws the page twice with the same size, resolution and scratch points, once into SVG and once
// into an RGB32 image; the outputs are assigned only after both succeed, so a throw leaves Svg and
// Image unchanged.
void TScopeDisplay::RenderImage(QByteArray& Svg, QImage& Image) {
    const int w = FMetafileWidth;
    const int h = FMetafileHeight;
    if (w <= 0 || h <= 0)
        throw OutputError(tr("The picture has no size (%1 x %2).").arg(w).arg(h).toStdString());
    QPoint* points = ScratchPoints();
    const int dpi = ScreenDpi();

    QByteArray svg;
    {
        QBuffer device(&svg);
        device.open(QIODevice::WriteOnly);
        QSvgGenerator generator;
        generator.setOutputDevice(&device);
        generator.setSize(QSize(w, h));
        generator.setViewBox(QRect(0, 0, w, h));
        generator.setResolution(dpi);
        const QString title = FDocumentTitle.isEmpty() ? QStringLiteral("Chart") : FDocumentTitle;
        generator.setTitle(title);
        QPainter painter;
        if (!painter.begin(&generator))
            throw OutputError(tr("The picture could not be drawn.").toStdString());
        try {
            TScopeCanvas canvas(painter);
            DrawPage(canvas, false, w, h, points);
        } catch (...) {
            // Ends the painter before rethrowing so the generator is not destroyed with a painter
            // still active on it.
            painter.end();
            throw;
        }
        if (!painter.end())
            throw OutputError(tr("The picture could not be completed.").toStdString());
    }

    // The same drawing on pixels, at the same resolution so the text matches.
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull())
        throw OutputError(tr("The picture is too large (%1 x %2).").arg(w).arg(h).toStdString());
    // Converts dots per inch to dots per metre: 96 dpi gives 96 / 0.0254 ≈ 3779.5, rounded to
    // 3780.
    const int dpm = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.setText(QStringLiteral("Title"),
                  FDocumentTitle.isEmpty() ? QStringLiteral("Chart") : FDocumentTitle);
    // The pixels start uninitialised, so the image is filled white before drawing.
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        TScopeCanvas canvas(painter);
        DrawPage(canvas, false, w, h, points);
    }
    Svg = std::move(svg);
    Image = std::move(image);
}

void TScopeDisplay::CopyImageToClipBoard() {
    WaitCursor wait;
    QByteArray svg;
    QImage image;
    RenderImage(svg, image); // a failure leaves the clipboard as it was

    QByteArray png;
    QBuffer pngDevice(&png);
    pngDevice.open(QIODevice::WriteOnly);
    image.save(&pngDevice, "PNG");

    auto data = std::make_unique<QMimeData>();
    data->setData(QStringLiteral("image/svg+xml"), svg);
    // If PNG encoding fails the buffer stays empty and that format is left out, while the SVG and
    // the image itself are still offered.
    if (!png.isEmpty())
        data->setData(QStringLiteral("image/png"), png);
    data->setImageData(image);
    // The clipboard takes ownership of the mime data, hence the release.
    QGuiApplication::clipboard()->setMimeData(data.release());
}
