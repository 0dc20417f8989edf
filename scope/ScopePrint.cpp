// Printing of TScopeDisplay: one page in the style of a chart recorder, with a title. The page
// and the copied picture (ScopeExport.cpp) share DrawPage.
#include "ScopeDisplay.h"
#include "ScopeMarkerLayout.h"
#include "ScopePrintLayout.h"

#include "ScopeWaitCursor.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>

using namespace tavrel::scope;

namespace {

bool SymbolFaceInstalled() {
    static const bool installed =
        QFontDatabase::families().contains(QStringLiteral("Symbol"), Qt::CaseInsensitive);
    return installed;
}

} // namespace

void TScopeDisplay::Print() {
    if (!FPrinter)
        throw OutputError(tr("No printer is selected.").toStdString());
    // Steps, each undone however the drawing ends:
    // 1. scratch points and the job; a job that cannot start fails before anything is drawn;
    // 2. the hourglass;
    // 3. the page (DrawPage); a failure there still ends the job, which sends the page;
    // 4. a page that could not be written is reported.
    QPoint* points = ScratchPoints();
    QPainter painter;
    if (!painter.begin(FPrinter)) {
        const QString file = FPrinter->outputFileName();
        throw OutputError((file.isEmpty() ? tr("The print job could not be started.")
                                          : tr("The file %1 could not be written.").arg(file))
                              .toStdString());
    }
    WaitCursor wait;
    try {
        TScopeCanvas canvas(painter);
        DrawPage(canvas, true, FPrinter->width(), FPrinter->height(), points);
    } catch (...) {
        painter.end();
        throw;
    }
    if (!painter.end())
        throw OutputError(tr("The page could not be sent to the printer.").toStdString());
}

void TScopeDisplay::ClearPrinterTitle() {
    FTitle.clear();
}

void TScopeDisplay::AddPrinterTitleLine(const QString& Line) {
    FTitle.append(Line);
}

void TScopeDisplay::SetPrinter(QPrinter* Printer) {
    FPrinter = Printer;
}

QPrinter* TScopeDisplay::Printer() const {
    return FPrinter;
}

// Margins: kept in pixels of the printer selected when they were set.
int TScopeDisplay::PrinterLeftMargin() const {
    return FPrinter ? MarginPixelsToMm(FPrinterLeftMargin, FPrinter->width(), FPrinter->widthMM())
                    : 0;
}
void TScopeDisplay::SetPrinterLeftMargin(int Value) {
    FPrinterLeftMargin =
        FPrinter ? MarginMmToPixels(Value, FPrinter->width(), FPrinter->widthMM()) : 0;
}
int TScopeDisplay::PrinterRightMargin() const {
    return FPrinter ? MarginPixelsToMm(FPrinterRightMargin, FPrinter->width(), FPrinter->widthMM())
                    : 0;
}
void TScopeDisplay::SetPrinterRightMargin(int Value) {
    FPrinterRightMargin =
        FPrinter ? MarginMmToPixels(Value, FPrinter->width(), FPrinter->widthMM()) : 0;
}
int TScopeDisplay::PrinterTopMargin() const {
    return FPrinter ? MarginPixelsToMm(FPrinterTopMargin, FPrinter->height(), FPrinter->heightMM())
                    : 0;
}
void TScopeDisplay::SetPrinterTopMargin(int Value) {
    FPrinterTopMargin =
        FPrinter ? MarginMmToPixels(Value, FPrinter->height(), FPrinter->heightMM()) : 0;
}
int TScopeDisplay::PrinterBottomMargin() const {
    return FPrinter
               ? MarginPixelsToMm(FPrinterBottomMargin, FPrinter->height(), FPrinter->heightMM())
               : 0;
}
void TScopeDisplay::SetPrinterBottomMargin(int Value) {
    FPrinterBottomMargin =
        FPrinter ? MarginMmToPixels(Value, FPrinter->height(), FPrinter->heightMM()) : 0;
}

int TScopeDisplay::PageLabelWidth(const TScopeCanvas& Canvas) const {
    int L = 0;
    for (int ch = 0; ch < FNumChannels; ++ch) {
        const TScopeChannel& c = Channel[ch];
        if (!c.InUse)
            continue;
        L = std::max(L, Canvas.TextWidth(c.ADCName + QLatin1Char(' ')));
        L = std::max(
            L, Canvas.TextWidth(FormatQ(" %6.5g %s ", c.CalBar, c.ADCUnits, FDecimalSeparator)));
    }
    return L;
}

void TScopeDisplay::PlotStoredRecords(TScopeCanvas& Canvas, TScopeChannel* Table, QPoint* Points) {
    // Records are read into a scratch copy, so the caller's buffer is never touched.
    if (!FStorageFile || !FStorageFile->isOpen())
        return;
    const std::size_t size = StorageRecordBytes();
    if (size == 0)
        return;
    QByteArray record(static_cast<qsizetype>(size), '\0');
    for (int n = 1; n < StorageSlots && FStorageList[n] != -1; ++n) {
        if (!FStorageFile->seek(static_cast<qint64>(n) * static_cast<qint64>(size)))
            break;
        if (FStorageFile->read(record.data(), record.size()) != record.size())
            break;
        PlotChannelsFrom(Canvas, Table, Points, record.constData(), size);
    }
}

void TScopeDisplay::DrawPage(TScopeCanvas& Canvas, bool Printer, int Width, int Height,
                             QPoint* Points) {
    // The printed page:                     The picture:
    //  title space, then the strips           one "X" of space above the strips
    //  between the margins                    and one either side
    // Then, on both: names, traces (or the stored sweeps), the overlay line, dotted zero lines,
    // and with labels on the calibration bars, the time bar and the markers; the title last.

    // Page font and pen.
    QFont font = Canvas.Font();
    if (!FPrinterFontName.isEmpty())
        font.setFamily(FPrinterFontName);
    if (FPrinterFontSize > 0)
        font.setPointSize(FPrinterFontSize);
    Canvas.SetFont(font);
    Canvas.SetFontColor(clBlack);
    Canvas.SetBrushColor(clWhite);
    TPenState pagePen;
    pagePen.Color = clBlack;
    pagePen.Style = Qt::SolidLine;
    pagePen.Width = FPrinterPenWidth;
    Canvas.SetPen(pagePen);

    const int h = Canvas.TextHeight(QStringLiteral("X"));
    const int L = PageLabelWidth(Canvas);
    PageChannelArea area =
        Printer ? PrintPageArea(Width, Height, FPrinterLeftMargin, FPrinterTopMargin,
                                FPrinterRightMargin, FPrinterBottomMargin,
                                static_cast<int>(FTitle.size()), h, L)
                : ImagePageArea(Width, Height, h, Canvas.TextWidth(QStringLiteral("X")), L);

    // Overlaid channels: the legend beside the strip, which narrows to make room for it.
    LegendLayout legend;
    if (FOverlaidChannels && FPrinterShowLabels && FBuf) {
        legend = LegendOf(Canvas, area.Available, (area.Right - area.Left) * 3 / 5);
        if (legend.Width > 0)
            area.Right -= legend.Width + LegendGap(Canvas);
    }

    // The page's own channel table; the display's is not changed.
    std::array<TScopeChannel, MaxChannels> table = Channel;
    const int k = LayoutPageChannels(table.data(), FNumChannels, FXMin, FXMax, area,
                                     FPrinterDisableColor, FOverlaidChannels);

    if (FOverlaidChannels && FPrinterShowLabels && FBuf) {
        DrawLegend(Canvas, table.data(), legend);
    } else if (FPrinterShowLabels && FBuf) {
        for (int ch = 0; ch < FNumChannels; ++ch) {
            const TScopeChannel& c = table[ch];
            if (!c.InUse)
                continue;
            const QString name = c.ADCName + QLatin1Char(' ');
            Canvas.TextOut(c.Left - Canvas.TextWidth(name), (c.Top + c.Bottom) / 2, name);
        }
    }

    if (FStorageMode)
        PlotStoredRecords(Canvas, table.data(), Points);
    else
        PlotChannels(Canvas, table.data(), Points);
    Canvas.SetPen(pagePen);

    // The printed line takes the page's pen width; the picture keeps the line's own.
    DrawOverlayLine(Canvas, table.data(), Points, Printer ? FPrinterPenWidth : -1);
    Canvas.SetPen(pagePen);

    if (FPrinterShowZeroLevels) {
        TPenState dotted = pagePen;
        dotted.Style = Qt::DotLine;
        dotted.Width = 1;
        Canvas.SetPen(dotted);
        // One-pixel dots vanish into a solid line at printer resolution; space them as they
        // would be on a screen of 96 dpi.
        QPainter& painter = Canvas.Painter();
        const int dot = painter.device() ? std::max(1, painter.device()->logicalDpiX() / 96) : 1;
        QPen fine(Qt::black, 0, Qt::CustomDashLine, Qt::FlatCap);
        fine.setDashPattern({qreal(dot), qreal(dot)});
        for (int ch = 0; ch < FNumChannels; ++ch) {
            TScopeChannel& c = table[ch];
            if (!c.InUse)
                continue;
            const int y = YToCanvasCoord(c, static_cast<float>(c.ADCZero));
            if (dot > 1) {
                painter.setPen(fine);
                painter.drawLine(c.Left, y, c.Right - 1, y);
            } else {
                Canvas.Line(c.Left, y, c.Right, y);
            }
        }
        Canvas.SetPen(pagePen); // differs from `dotted`, so the canvas sets its pen again
    }

    if (!FPrinterShowLabels)
        return;

    // Channel calibration bars, standing on each strip's bottom edge. Overlaid channels share
    // one strip and one scale: the first visible channel's bar stands for all.
    bool barDrawn = false;
    for (int ch = 0; ch < FNumChannels; ++ch) {
        const TScopeChannel& c = table[ch];
        if (!c.InUse || c.CalBar == 0 || (FOverlaidChannels && barDrawn))
            continue;
        barDrawn = true;
        const QString s = FormatQ("%6.5g %s ", c.CalBar, c.ADCUnits, FDecimalSeparator);
        const CalBarGeometry g = ChannelCalBar(c, c.CalBar, Canvas.TextWidth(s + QLatin1Char(' ')),
                                               Canvas.TextWidth(QStringLiteral("X")));
        Canvas.Line(g.x0, g.yb, g.x1, g.yb);
        Canvas.Line(g.x0, g.yt, g.x1, g.yt);
        Canvas.Line((g.x0 + g.x1) / 2, g.yb, (g.x0 + g.x1) / 2, g.yt);
        Canvas.TextOut(c.Left - Canvas.TextWidth(s), c.Bottom + Canvas.TextHeight(s) / 4, s);
    }

    // Time bar under the last visible channel.
    const TScopeChannel& last = table[k];
    const QString ts =
        FormatQ("%.6g %s", static_cast<double>(FTCalBar) * FTScale, FTUnits, FDecimalSeparator);
    const int th = Canvas.TextHeight(ts);
    const CalBarGeometry t = TimeCalBar(last, FTCalBar, th, Printer);
    Canvas.Line(t.x0, t.yb, t.x0, t.yt);
    Canvas.Line(t.x1, t.yb, t.x1, t.yt);
    Canvas.Line(t.x0, (t.yt + t.yb) / 2, t.x1, (t.yt + t.yb) / 2);
    Canvas.TextOut(t.x0, t.yb + th / 4, ts);

    // Markers, one and two lines below the last channel, clear of the time bar and of each
    // other, each with a tick under the strip at its sample.
    const TRect timeBar = {std::min(t.x0, t.x1), t.yt,
                           std::max({t.x0, t.x1, t.x0 + Canvas.TextWidth(ts)}),
                           t.yb + th / 4 + th - 1};
    std::vector<MarkerBox> boxes;
    boxes.reserve(FMarkerText.size());
    for (const TMarker& m : FMarkerText)
        boxes.push_back(
            {XToCanvasCoord(last, static_cast<float>(m.AtPoint)), Canvas.TextWidth(m.Text)});
    const int lineTops[2] = {MarkerTextTop(last, 0, h), MarkerTextTop(last, 1, h)};
    const std::vector<MarkerPlace> places =
        LayoutMarkers(boxes, lineTops, h, {timeBar}, Printer ? Width - FPrinterRightMargin : Width,
                      Printer ? FPrinterLeftMargin : 0);
    for (std::size_t j = 0; j < FMarkerText.size(); ++j) {
        const int px = boxes[j].px;
        if (last.Left <= px && px <= last.Right) {
            Canvas.Line(px, last.Bottom, px, last.Bottom + h / 2);
            if (const MarkerLeader l = LeaderOf(places[j], px, last.Bottom + h / 2); l.Drawn)
                Canvas.Line(l.X0, l.Y0, l.X1, l.Y1);
        }
        if (places[j].width > 0)
            Canvas.TextOut(places[j].x, places[j].y,
                           Canvas.Elided(FMarkerText[j].Text, places[j].width));
    }

    if (Printer)
        DrawPrinterTitle(Canvas, FPrinterLeftMargin, FPrinterTopMargin);
}

void TScopeDisplay::DrawPrinterTitle(TScopeCanvas& Canvas, int X, int Y) {
    const QFont pageFont = Canvas.Font();
    const int h = Canvas.TextHeight(QStringLiteral("X"));
    const int q = h / 4;
    const int half = h / 2;
    const int step = h + h / 4;
    const bool symbolFace = SymbolFaceInstalled();

    QFont small = pageFont;
    if (pageFont.pointSize() > 0)
        small.setPointSize(std::max(1, pageFont.pointSize() * 3 / 4));
    else
        small.setPixelSize(std::max(1, pageFont.pixelSize() * 3 / 4));

    for (const QString& line : FTitle) {
        int x = X;
        for (const TitleGlyph& g : ParseTitleLine(line)) {
            Canvas.SetFont(pageFont);
            QString text(g.ch);
            int y = Y;
            switch (g.style) {
            case TitleStyle::Plain:
                break;
            case TitleStyle::Bold: {
                QFont f = pageFont;
                f.setBold(true);
                Canvas.SetFont(f);
                break;
            }
            case TitleStyle::Italic: {
                QFont f = pageFont;
                f.setItalic(true);
                Canvas.SetFont(f);
                break;
            }
            case TitleStyle::Superscript:
                Canvas.SetFont(small);
                y = Y - q;
                break;
            case TitleStyle::Subscript:
                Canvas.SetFont(small);
                y = Y + half;
                break;
            case TitleStyle::Symbol:
                if (symbolFace) {
                    QFont f = pageFont;
                    f.setFamily(QStringLiteral("Symbol"));
                    Canvas.SetFont(f);
                } else {
                    // Without the face its codes would print as accented Latin letters.
                    text = QString(SymbolFaceToUnicode(g.ch));
                }
                break;
            }
            Canvas.TextOut(x, y, text);
            x = Canvas.PenPos().x();
        }
        Y += step;
        Canvas.SetFont(pageFont);
    }
}
