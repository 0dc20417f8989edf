// TScopeDisplay: the full paint, the background (scales, grid, labels, buttons, markers), the
// traces, the overlay line and storage mode.
#include "ScopeDisplay.h"
#include "ScopeMarkerLayout.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace scope = tavrel::scope;
using namespace tavrel::scope;

namespace {

// Only the point size is overridden. A size of zero or less keeps the widget font's size, so
// FFontSize <= 0 means the plain widget font.
QFont DisplayFont(const QFont& base, int points) {
    QFont f = base;
    if (points > 0)
        f.setPointSize(points);
    return f;
}

} // namespace

// The full paint:
//  1. take the scratch point array (kept between paints);
//  2. keep the control's position and size at least 2 pixels;
//  3. size the images like the control;
//  4. DisplayRect := the control's rectangle;
//  5. background (layout, buttons, scales, grid, labels, markers);
//  6. storage mode: stored sweeps in aqua, this sweep stored;
//  7. traces;
//  8. overlay line;
//  9. steps 5 to 8 are drawn straight into the screen picture; BackBitmap, the same picture
//     without cursors, is redrawn only when a cursor drag asks for it;
// 10. on screen: horizontal cursors, then links;
// 11. the selection frame;
// 12. vertical cursors;
// 13. the zoom band again;
// 14. OnCursorChange.
void TScopeDisplay::Paint() {
    if (parentWidget() && (x() < 2 || y() < 2))
        move(std::max(x(), 2), std::max(y(), 2));
    if (width() < 2 || height() < 2)
        resize(std::max(width(), 2), std::max(height(), 2));

    // Drawn at the screen's device pixel ratio, so text and lines are as sharp as the rest of
    // the window; every coordinate stays in logical pixels.
    if (!FitsScreen(ScreenImage) || !ScreenImage.isDetached())
        ScreenImage = ScreenSizedImage();
    // Edges are inclusive, so a 300 by 200 control gives {0, 0, 299, 199}.
    DisplayRect = {0, 0, width() - 1, height() - 1};

    QPainter p(&ScreenImage);
    p.setFont(DisplayFont(font(), FFontSize));
    TScopeCanvas canvas(p);
    canvas.SetTextCache(&FTextCache);
    // true lets storage mode record this sweep. EnsureBackBitmap passes false, so redrawing the
    // cursor-free copy never stores a sweep a second time.
    DrawBackgroundAndTraces(canvas, true);
    // The back copy is only marked here, not rebuilt; EnsureBackBitmap redraws it the next time it
    // is asked for.
    FBackBitmapStale = true;
    FForeBitmapStale = true;

    // The cursors start from a default pen and black text on the background brush, whatever the
    // traces left set.
    canvas.SetPen(TPenState{});
    canvas.SetFontColor(clBlack);
    canvas.SetBrushColor(FBackgroundColor);
    // Horizontal cursors whose channel is hidden are skipped, while the vertical cursors below are
    // drawn whenever they are in use.
    for (int i = 0; i < scope::MaxHorCursors; ++i) {
        if (HorCursors[i].InUse && GetChanVisible(HorCursors[i].ChanNum))
            DrawHorizontalCursor(canvas, i);
    }
    DrawVerticalCursorLinks(canvas);
    if (FDisplaySelected) {
        // The frame takes its colour from the brush, so the brush goes red for the frame and is
        // then restored for the vertical cursors.
        const TColor brush = canvas.BrushColor();
        canvas.SetBrushColor(clRed);
        canvas.FrameRect(DisplayRect);
        canvas.SetBrushColor(brush);
    }
    for (int i = 0; i < scope::MaxVertCursors; ++i) {
        if (VertCursors[i].InUse)
            DrawVerticalCursor(canvas, i);
    }
    // The painter is ended first, so the image is complete before the changed rectangle is
    // reported.
    p.end();
    FDirty = false;
    ScreenChanged(rect());

    // Drawn after the picture is finished, the band lies over the cursors.
    DrawZoomBandAfterPaint();
    NotifyCursorChange();
}

// The order sets the layers: background first, then the stored sweeps in aqua, then the live
// traces and the overlay line over them. All three share one scratch point array.
void TScopeDisplay::DrawBackgroundAndTraces(TScopeCanvas& Canvas, bool StoreThisSweep) {
    QPoint* points = ScratchPoints();
    Canvas.SetPenColor(FTraceColor);
    Canvas.SetBrushColor(FBackgroundColor);
    DrawBackground(Canvas);
    if (FStorageMode)
        DrawStoredSweeps(Canvas, StoreThisSweep);
    PlotChannels(Canvas, Channel.data(), points);
    DrawOverlayLine(Canvas, Channel.data(), points);
}

// Redraws only when marked stale or when size or pixel ratio differ from the screen image. A new
// image is allocated only on such a mismatch or when the old one is shared; otherwise it is
// repainted in place.
void TScopeDisplay::EnsureBackBitmap() {
    if (!FBackBitmapStale && BackBitmap.size() == ScreenImage.size() &&
        BackBitmap.devicePixelRatio() == ScreenImage.devicePixelRatio())
        return;
    if (BackBitmap.size() != ScreenImage.size() ||
        BackBitmap.devicePixelRatio() != ScreenImage.devicePixelRatio() ||
        !BackBitmap.isDetached()) {
        BackBitmap = QImage(ScreenImage.size(), QImage::Format_RGB32);
        BackBitmap.setDevicePixelRatio(ScreenImage.devicePixelRatio());
    }
    QPainter p(&BackBitmap);
    p.setFont(DisplayFont(font(), FFontSize));
    TScopeCanvas canvas(p);
    canvas.SetTextCache(&FTextCache);
    DrawBackgroundAndTraces(canvas, false);
    FBackBitmapStale = false;
}

const QImage& TScopeDisplay::GetBackBitmap() {
    // Before the first paint the screen image is null, and the back bitmap is returned as it
    // stands.
    if (!ScreenImage.isNull())
        EnsureBackBitmap();
    return BackBitmap;
}

void TScopeDisplay::DrawBackground(TScopeCanvas& Canvas) {
    // 1. font, button table, clear
    Canvas.SetFontSize(FFontSize);
    // The button table is rebuilt on every background draw, so clicks are matched against the
    // buttons of the latest layout only.
    NumZoomButtons = 0;
    Canvas.FillRect(DisplayRect);

    // 2. layout
    LayoutChannels(Canvas);
    const int lastVis = FLastVisible;
    // One text line's height; it places the time axis and the two marker lines.
    const int TH = Canvas.TextHeight("X");

    // 3. show/hide buttons of every channel
    Canvas.SetPenColor(clBlack);
    if (!FDisableChannelVisibilityButton) {
        for (int ch = 0; ch < FNumChannels; ++ch) {
            const scope::ButtonPlace b = scope::VisibilityButton(Channel[ch]);
            DrawZoomButton(Canvas, b.X, b.Y, scope::ZoomButtonSize, b.ButtonType, ch);
        }
    }

    // 4. y scales
    for (int ch = 0; ch < FNumChannels; ++ch) {
        TScopeChannel& c = Channel[ch];
        if (!c.InUse)
            continue;
        Canvas.SetFontColor(clBlack);
        // The zero scale is replaced in the channel itself, so everything that reads ADCScale
        // later in this paint sees 1.
        if (c.ADCScale == 0)
            c.ADCScale = 1;
        const std::vector<scope::TickMark> ticks = scope::YScaleTicks(c, FDecimalSeparator);
        for (std::size_t k = 0; k < ticks.size(); ++k) {
            const int py = ticks[k].pos;
            Canvas.SetPenColor(clBlack);
            Canvas.Line(c.Left, py, c.Left + 4, py);
            if (FDrawGrid) {
                Canvas.SetPenColor(FGridColor);
                Canvas.SetPenStyle(Qt::DotLine);
                // LineTo continues from the end of the tick stub, so with the grid on, the dotted
                // line runs across the strip to its right edge.
                Canvas.LineTo(c.Right, py);
                Canvas.SetPenStyle(Qt::SolidLine);
            }
            const QString& s = ticks[k].label;
            if (!s.isEmpty()) {
                int x = c.Left - Canvas.TextWidth(s) - 1;
                // Labels end one pixel left of the axis; one wider than the margin is pinned at
                // column 0.
                if (x <= 0)
                    x = 0;
                // The lowest label stands on its tick, the highest hangs below it.
                const int y = k == 0 ? py - Canvas.TextHeight(s) + 1 : py - 1;
                Canvas.TextOut(x, y, s);
            }
        }
    }

    // 5. time axis
    {
        Canvas.SetFontColor(clBlack);
        const TScopeChannel& c0 = Channel[0];
        const std::vector<scope::TickMark> ticks = scope::TimeAxisTicks(
            FXMin, FXMax, FXOffset, FTScale, FTUnits, c0.Left, c0.Right, FDecimalSeparator);
        // The axis sits one text line plus 2 pixels below the last visible strip: with TH 13 and
        // bottom 180 it is at row 195.
        const int yAxis = TH + Channel[lastVis].Bottom + 2;
        if (!ticks.empty()) {
            Canvas.SetPenColor(clBlack);
            Canvas.Line(c0.Left, yAxis, c0.Right, yAxis);
        }
        // A narrow chart labels every second (third ...) tick, so that no two labels run
        // together.
        std::vector<int> lefts, widths;
        for (const scope::TickMark& m : ticks) {
            widths.push_back(Canvas.TextWidth(m.label));
            lefts.push_back(scope::LabelLeft(m.pos, widths.back(), width()));
        }
        const int labelStep =
            scope::LabelStep(lefts, widths, Canvas.TextWidth(QStringLiteral("0")));
        const int lastTick = static_cast<int>(ticks.size()) - 1;
        for (int k = 0; k <= lastTick; ++k) {
            const scope::TickMark& m = ticks[static_cast<size_t>(k)];
            const int px = m.pos;
            Canvas.SetPenColor(clBlack);
            Canvas.Line(px, yAxis, px, yAxis + 4);
            if (FDrawGrid) {
                Canvas.SetPenColor(FGridColor);
                Canvas.SetPenStyle(Qt::DotLine);
                for (int ch = 0; ch < FNumChannels; ++ch) {
                    if (Channel[ch].InUse)
                        Canvas.Line(px, Channel[ch].Top, px, Channel[ch].Bottom);
                }
                Canvas.SetPenStyle(Qt::SolidLine);
            }
            // Labels are counted from the right end: with 7 ticks and a step of 2, ticks 6, 4, 2
            // and 0 are labelled, so the rightmost tick always carries one.
            if ((lastTick - k) % labelStep == 0)
                Canvas.TextOut(lefts[static_cast<size_t>(k)], yAxis + 5, m.label);
        }
    }

    // 6. y axes
    Canvas.SetPenColor(clBlack);
    Canvas.SetPenStyle(Qt::SolidLine);
    for (int ch = 0; ch < FNumChannels; ++ch) {
        const TScopeChannel& c = Channel[ch];
        if (c.InUse)
            Canvas.Line(c.Left, c.Top, c.Left, c.Bottom);
    }

    // 7. names (a "/" makes a fraction) and the channel buttons; overlaid, a legend
    if (FOverlaidChannels)
        DrawLegend(Canvas, Channel.data(), FLegend);
    // The loop condition stops it before the first pass when channels are overlaid; the legend
    // then takes the place of the names.
    for (int ch = 0; ch < FNumChannels && !FOverlaidChannels; ++ch) {
        const TScopeChannel& c = Channel[ch];
        if (!c.InUse)
            continue;
        Canvas.SetPenColor(clBlack);
        Canvas.SetFontColor(clBlack);
        // For a name such as "Im/pA", "Im" goes above a rule at mid-height and "pA" below it.
        // Without a slash the name goes above and the units below.
        const int slash = c.ADCName.indexOf(QLatin1Char('/'));
        const QString name = slash >= 0 ? c.ADCName.left(slash) : c.ADCName;
        const int yMid = (c.Top + c.Bottom) / 2;
        // The margin is one 'x' wider than the name.
        int x = c.Left - Canvas.TextWidth(name + QLatin1Char('x')) - 1;
        if (x <= 0)
            x = 0;
        Canvas.TextOut(x, yMid - Canvas.TextHeight(name) - 1, name);
        if (slash >= 0) {
            Canvas.Line(x, yMid, x + Canvas.TextWidth(name), yMid);
            Canvas.TextOut(x, yMid + 1, c.ADCName.mid(slash + 1));
        } else {
            Canvas.TextOut(x, yMid, c.ADCUnits);
        }
        if (!FZoomDisableVertical) {
            for (const scope::ButtonPlace& b : scope::ChannelZoomButtons(c))
                DrawZoomButton(Canvas, b.X, b.Y, scope::ZoomButtonSize, b.ButtonType, ch);
        }
    }

    // 8. time-axis buttons
    if (!FZoomDisableHorizontal) {
        for (const scope::ButtonPlace& b : scope::TimeAxisButtons(width(), height()))
            DrawZoomButton(Canvas, b.X, b.Y, scope::ZoomButtonSize, b.ButtonType, -1);
    }

    // 9. markers on the bottom line and the one above it, clear of the time-axis buttons and
    //    of each other, each with a tick on the time axis at its sample
    TScopeChannel& last = Channel[lastVis];
    // boxes, places and FMarkerText share one order, so places[i] belongs to marker i.
    std::vector<scope::MarkerBox> boxes;
    boxes.reserve(FMarkerText.size());
    for (const TMarker& m : FMarkerText)
        boxes.push_back(
            {XToCanvasCoord(last, static_cast<float>(m.AtPoint)), Canvas.TextWidth(m.Text)});
    std::vector<TRect> obstacles;
    if (!FZoomDisableHorizontal) {
        for (const scope::ButtonPlace& b : scope::TimeAxisButtons(width(), height()))
            obstacles.push_back(
                {b.X, b.Y, b.X + scope::ZoomButtonSize - 1, b.Y + scope::ZoomButtonSize - 1});
    }
    // lineTops[0] is the bottom text line of the control and lineTops[1] the line above it.
    const int lineTops[2] = {height() - TH, height() - 2 * TH};
    const std::vector<scope::MarkerPlace> places =
        scope::LayoutMarkers(boxes, lineTops, TH, obstacles, width());
    const int yAxis = TH + last.Bottom + 2;
    Canvas.SetPenColor(clBlack);
    for (std::size_t i = 0; i < FMarkerText.size(); ++i) {
        const int px = boxes[i].px;
        const scope::MarkerPlace& p = places[i];
        // The tick and its leader are drawn only for samples inside channel 0's columns; the text
        // is drawn wherever the layout put it.
        if (Channel[0].Left <= px && px <= Channel[0].Right) {
            Canvas.Line(px, yAxis - 5, px, yAxis);
            // A label moved off its sample is tied to its tick by a thin line.
            if (const scope::MarkerLeader l = scope::LeaderOf(p, px, yAxis); l.Drawn)
                Canvas.Line(l.X0, l.Y0, l.X1, l.Y1);
        }
        // A width of 0 means the layout found no room, and the text is not drawn.
        if (p.width > 0)
            Canvas.TextOut(p.x, p.y, Canvas.Elided(FMarkerText[i].Text, p.width));
    }
}

void TScopeDisplay::DrawZoomButton(TScopeCanvas& Canvas, int X, int Y, int Size,
                                   TButtonType ButtonType, int Chan) {
    // The slot is filled before drawing, with inclusive edges, so the hit test sees the same
    // rectangle that is drawn.
    TZoomButton& b = ZoomButtonList[NumZoomButtons];
    b.Rect = {X, Y, X + Size - 1, Y + Size - 1};
    b.ButtonType = ButtonType;
    b.Chan = Chan;
    const bool visible = ButtonType == TButtonType::ShowHide && GetChanVisible(Chan);
    // The image cache is used only at the standard size and on a canvas that can blit; anything
    // else draws the face directly.
    if (Canvas.CanBlit() && Size == scope::ZoomButtonSize) {
        // The screen draws the same few faces over and over: keep them as images, with the
        // corners left transparent as the rounded frame leaves them.
        const int kind = static_cast<int>(ButtonType);
        // ShowHide has two faces: index kind while its channel is visible and kind + 1 while it is
        // hidden.
        QImage& face =
            FButtonFaces[ButtonType == TButtonType::ShowHide && !visible ? kind + 1 : kind];
        const qreal dpr = Canvas.DevicePixelRatio();
        // A face is rebuilt when it is missing or was made for another pixel ratio, as after the
        // window moves to a screen with a different scale.
        if (face.isNull() || face.devicePixelRatio() != dpr) {
            face =
                QImage(qRound(Size * dpr), qRound(Size * dpr), QImage::Format_ARGB32_Premultiplied);
            face.setDevicePixelRatio(dpr);
            face.fill(Qt::transparent);
            QPainter p(&face);
            TScopeCanvas c(p);
            DrawButtonFace(c, 0, 0, Size, ButtonType, visible);
        }
        Canvas.DrawImage(X, Y, face);
    } else {
        DrawButtonFace(Canvas, X, Y, Size, ButtonType, visible);
    }
    // Buttons beyond the first 100 land in the spare slot and do not answer clicks.
    if (NumZoomButtons < scope::MaxZoomButtons)
        ++NumZoomButtons;
}

void TScopeDisplay::DrawButtonFace(TScopeCanvas& Canvas, int X, int Y, int Size,
                                   TButtonType ButtonType, bool ChannelVisible) {
    // The caller's pen and brush are saved here and put back at the end, so drawing a face leaves
    // the canvas state unchanged.
    const TPenState pen = Canvas.Pen();
    const TColor brush = Canvas.BrushColor();
    Canvas.SetPenColor(clBlack);
    Canvas.SetPenStyle(Qt::SolidLine);
    Canvas.SetPenMode(TPenMode::Copy);
    Canvas.SetBrushColor(clGray);
    const int S = Size;
    Canvas.RoundRect({X, Y, X + S - 1, Y + S - 1});

    Canvas.SetPenColor(clWhite);
    // Centre minus one: for Size 12, xm = X + 5. The symbols keep a 2-pixel margin and span X + 2
    // to X + 9.
    const int xm = X + S / 2 - 1;
    const int ym = Y + S / 2 - 1;
    auto triangle = [&Canvas](QPoint a, QPoint b2, QPoint c) {
        const QPoint pts[3] = {a, b2, c};
        Canvas.Polygon(pts, 3);
    };
    switch (ButtonType) {
    case TButtonType::Plus:
        Canvas.Line(X + 2, ym, X + S - 3, ym);
        Canvas.Line(xm, Y + 2, xm, Y + S - 3);
        break;
    case TButtonType::Minus:
        Canvas.Line(X + 2, ym, X + S - 3, ym);
        break;
    case TButtonType::Up:
        triangle({xm, Y + 2}, {X + 2, Y + S - 3}, {X + S - 3, Y + S - 3});
        break;
    case TButtonType::Down:
        triangle({xm, Y + S - 3}, {X + 2, Y + 2}, {X + S - 3, Y + 2});
        break;
    case TButtonType::Left:
        triangle({X + 2, ym}, {X + S - 3, Y + 2}, {X + S - 3, Y + S - 3});
        break;
    case TButtonType::Right:
        triangle({X + S - 3, ym}, {X + 2, Y + 2}, {X + 2, Y + S - 3});
        break;
    case TButtonType::ShowHide:
        // A visible channel shows a tick mark and a hidden one a cross.
        if (ChannelVisible) {
            const QPoint tick[3] = {{X + 2, Y + S - 4}, {X + 4, Y + S - 2}, {X + S - 3, Y + 2}};
            Canvas.Polyline(tick, 3);
        } else {
            Canvas.Line(X + 2, Y + 2, X + S - 3, Y + S - 3);
            Canvas.Line(X + S - 3, Y + 2, X + 2, Y + S - 3);
        }
        break;
    }
    Canvas.SetPen(pen);
    Canvas.SetBrushColor(brush);
}

void TScopeDisplay::PlotChannels(TScopeCanvas& Canvas, TScopeChannel* Table, QPoint* Points) {
    PlotChannelsFrom(Canvas, Table, Points, FBuf, FBufBytes);
}

void TScopeDisplay::PlotChannelsFrom(TScopeCanvas& Canvas, TScopeChannel* Table, QPoint* Points,
                                     const void* Data, std::size_t Bytes) {
    // Without a buffer there is nothing to plot.
    if (!Data)
        return;
    const auto* bytes = static_cast<const unsigned char*>(Data);
    const bool wide = FNumBytesPerSample > 2;
    for (int ch = 0; ch < FNumChannels; ++ch) {
        TScopeChannel& e = Table[ch];
        if (!e.InUse)
            continue;
        Canvas.SetPenColor(e.color);

        long long first = 0;
        long long last = 0;
        SampleRange(e, Bytes, first, last);
        // The range is clipped to the view and to the recorded points: SampleRange 0 to 9999 with
        // FXMin 1000, FXMax 5000 and FNumPoints 4000 gives 1000 to 3999.
        first = std::max<long long>(first, FXMin);
        last = std::min<long long>({last, FXMax, static_cast<long long>(FNumPoints) - 1});

        const scope::XMapping xm(e, FXMin, FXMax);
        const scope::YMapping ym(e);
        // Samples are interleaved: sample i of this channel is element i * n + ADCOffset.
        const long long n = FNumChannels;
        int count = 0;
        // Repeated points are dropped. A full batch is drawn, and its last point starts the next
        // batch, so the line has no break.
        auto addPoint = [&](QPoint p) {
            if (count > 0 && Points[count - 1] == p)
                return;
            Points[count++] = p;
            if (count > scope::PolylineBatch) {
                Canvas.Polyline(Points, count);
                Points[0] = Points[count - 1];
                count = 1;
            }
        };
        const long long columns = static_cast<long long>(e.Right) - e.Left + 1;
        // With 400 columns, 10000 samples take this path and 700 samples are drawn one by one; a
        // non-positive x scale always draws every sample.
        if (xm.s > 0 && last - first + 1 > 2 * columns) {
            // More samples than pixel columns: per column the run from the lowest to the
            // highest sample, entered at the end nearer the previous column's exit. A full
            // drawing covers exactly that run in each column, so the picture is the same, at a
            // cost that follows the width rather than the length.
            long long i = first;
            int prevY = 0;
            bool started = false;
            while (i <= last) {
                const int x = xm(static_cast<double>(i));
                // This estimates the first sample past column x by inverting the mapping. The
                // clamp takes at least one sample, so the loop always advances.
                long long end =
                    static_cast<long long>(std::ceil((x + 0.5 - xm.left) / xm.s + xm.xMin));
                end = std::clamp(end, i + 1, last + 1);
                // Rounding can make the estimate wrong in either direction: first advance while
                // the next sample still maps to x, then step back while the last taken sample maps
                // past x.
                while (end <= last && xm(static_cast<double>(end)) <= x)
                    ++end;
                while (end - 1 > i && xm(static_cast<double>(end - 1)) > x)
                    --end;
                const scope::ColumnRun run =
                    wide ? scope::RunOf(reinterpret_cast<const std::int32_t*>(bytes), i, end, n,
                                        e.ADCOffset)
                         : scope::RunOf(reinterpret_cast<const std::int16_t*>(bytes), i, end, n,
                                        e.ADCOffset);
                if (!started) {
                    prevY = ym(run.first);
                    started = true;
                }
                const int top = ym(run.max); // rows grow downwards
                const int bottom = ym(run.min);
                // The column is entered at whichever end lies nearer the previous exit, so no
                // extra vertical stroke joins the columns.
                const bool downwards = std::abs(prevY - top) <= std::abs(prevY - bottom);
                addPoint(QPoint(x, downwards ? top : bottom));
                addPoint(QPoint(x, downwards ? bottom : top));
                prevY = downwards ? bottom : top;
                i = end;
            }
        } else {
            for (long long i = first; i <= last; ++i) {
                // Element el starts at byte el * 4 or el * 2; memcpy reads it whatever the
                // buffer's alignment.
                const long long el = i * n + e.ADCOffset;
                int v;
                if (wide) {
                    std::int32_t w;
                    std::memcpy(&w, bytes + el * 4, 4);
                    v = w;
                } else {
                    std::int16_t w;
                    std::memcpy(&w, bytes + el * 2, 2);
                    v = w;
                }
                Points[count++] = QPoint(xm(static_cast<double>(i)), ym(v));
                if (count > scope::PolylineBatch) {
                    Canvas.Polyline(Points, count);
                    Points[0] = Points[count - 1];
                    count = 1;
                }
            }
        }
        Canvas.Polyline(Points, count);

        // Ends of the zero-level averaging region
        if (e.ADCZeroAt >= e.xMin &&
            static_cast<double>(e.ADCZeroAt) + FChanZeroAvg <= static_cast<double>(e.xMax)) {
            Canvas.SetPenColor(FCursorColor);
            const int c = YToCanvasCoord(e, static_cast<float>(e.ADCZero));
            int x = XToCanvasCoord(e, static_cast<float>(e.ADCZeroAt));
            Canvas.Line(x, c - 15, x, c + 15);
            x = XToCanvasCoord(
                e, static_cast<float>(static_cast<double>(e.ADCZeroAt) + FChanZeroAvg - 1));
            Canvas.Line(x, c - 15, x, c + 15);
        }
    }
}

void TScopeDisplay::DrawOverlayLine(TScopeCanvas& Canvas, TScopeChannel* Table, QPoint* Points,
                                    int PenWidth) {
    // A line needs at least two points.
    if (!FLine || FLineCount <= 1 || !Table[FLineChannel].InUse)
        return;
    const TPenState saved = Canvas.Pen();
    TPenState pen = FLinePen;
    // A negative PenWidth keeps the width of FLinePen.
    if (PenWidth >= 0)
        pen.Width = PenWidth;
    Canvas.SetPen(pen);
    TScopeChannel& rec = Table[FLineChannel];
    const scope::XMapping xm(rec, FXMin, FXMax);
    const scope::YMapping ym(rec);
    // Points beyond MaxLinePoints are not drawn.
    const int n = std::min(FLineCount, scope::MaxLinePoints);
    for (int i = 0; i < n; ++i)
        Points[i] = QPoint(xm(FLine[i].x), ym(FLine[i].y));
    Canvas.Polyline(Points, n);
    Canvas.SetPen(saved);
}

std::size_t TScopeDisplay::StorageRecordBytes() const {
    // Two bytes per sample per channel, capped at the buffer size: 4 channels of 1000 points want
    // 8000 bytes.
    const std::size_t want = static_cast<std::size_t>(FNumChannels) *
                             static_cast<std::size_t>(std::max(FNumPoints, 0)) * 2;
    return std::min(want, FBufBytes);
}

// Storage mode keeps earlier sweeps in a temporary file: slot 0 holds the current data, slots
// 1..199 the stored sweeps by record number. Stored sweeps are read into a scratch buffer and
// drawn from there, so the caller's buffer is never written, even when the disk fails.
int TScopeDisplay::LegendGap(TScopeCanvas& Canvas) {
    // The width of "XX" is both the space between a strip and its legend and the space between
    // legend columns.
    return Canvas.TextWidth(QStringLiteral("XX"));
}

scope::LegendLayout TScopeDisplay::LegendOf(TScopeCanvas& Canvas, int Height, int MaxWidth) const {
    // The title comes first when there is one, then each channel in use, in the same order
    // DrawLegend reads them back.
    std::vector<int> widths;
    if (!FLegendTitle.isEmpty())
        widths.push_back(Canvas.TextWidth(FLegendTitle));
    for (int ch = 0; ch < FNumChannels; ++ch)
        if (Channel[ch].InUse)
            widths.push_back(Canvas.TextWidth(Channel[ch].ADCName));
    return scope::LayoutLegend(widths, Canvas.TextHeight(QStringLiteral("X")) + 1, Height,
                               LegendGap(Canvas), MaxWidth);
}

void TScopeDisplay::DrawLegend(TScopeCanvas& Canvas, const TScopeChannel* Table,
                               const scope::LegendLayout& Legend) {
    // line indexes Legend.At: the title, when present, takes slot 0, so the first channel then
    // takes slot 1.
    int line = 0;
    int first = -1;
    for (int ch = 0; ch < FNumChannels; ++ch) {
        const TScopeChannel& c = Table[ch];
        if (!c.InUse)
            continue;
        // The title is placed from the first channel in use, as every legend position is measured
        // from a strip's right edge and top.
        if (first < 0) {
            first = ch;
            if (!FLegendTitle.isEmpty() && !Legend.At.empty()) {
                Canvas.SetFontColor(clBlack);
                Canvas.TextOut(c.Right + LegendGap(Canvas) + Legend.At[0].x(),
                               c.Top + Legend.At[0].y(),
                               Canvas.Elided(FLegendTitle, Legend.TextWidth[0]));
                ++line;
            }
        }
        if (line < static_cast<int>(Legend.At.size())) {
            const QPoint at = Legend.At[static_cast<size_t>(line)];
            Canvas.SetFontColor(c.color);
            Canvas.TextOut(c.Right + LegendGap(Canvas) + at.x(), c.Top + at.y(),
                           Canvas.Elided(c.ADCName, Legend.TextWidth[static_cast<size_t>(line)]));
        }
        // line advances even when the slots run out, so the channels after that are not drawn.
        ++line;
    }
    Canvas.SetFontColor(clBlack);
    // The units are shown once, left of the first channel's strip at its middle height.
    if (first >= 0) {
        const TScopeChannel& c = Table[first];
        const int x = std::max(0, c.Left - Canvas.TextWidth(c.ADCUnits + QLatin1Char('x')) - 1);
        Canvas.TextOut(x, (c.Top + c.Bottom) / 2, c.ADCUnits);
    }
}

void TScopeDisplay::DrawStoredSweeps(TScopeCanvas& Canvas, bool StoreThisSweep) {
    if (!FBuf)
        return;
    // The file is opened on first use and kept open. If it fails to open, this paint stores and
    // shows no sweeps; QTemporaryFile fills in the XXXXXX of the template.
    if (!FStorageFile) {
        auto file = std::make_unique<QTemporaryFile>(QDir::tempPath().left(255) +
                                                     QStringLiteral("/SCDXXXXXX"));
        if (!file->open())
            return;
        FStorageFileName = file->fileName();
        FStorageFile = std::move(file);
    }
    QTemporaryFile& f = *FStorageFile;
    const std::size_t size = StorageRecordBytes();
    // With no channels or no points there is nothing to store or draw.
    if (size == 0)
        return;
    const char* buf = static_cast<const char*>(FBuf);
    // Slot 0 is overwritten with the current data on each paint that stores.
    if (StoreThisSweep && f.seek(0))
        f.write(buf, static_cast<qint64>(size));

    // Stored sweeps are drawn from an aqua copy of the table, so the channels keep their own
    // colours.
    std::array<TScopeChannel, scope::MaxChannels> table = Channel;
    for (int ch = 0; ch < FNumChannels; ++ch)
        table[ch].color = clAqua;
    std::vector<char> record(size);
    QPoint* points = ScratchPoints();
    // Slots fill in order, so the first -1 ends the list.
    for (int j = 1; j < scope::StorageSlots && FStorageList[j] != -1; ++j) {
        // Zeroing first makes a failed or short read plot zeros instead of the previous sweep's
        // data.
        std::fill(record.begin(), record.end(), 0);
        if (f.seek(static_cast<qint64>(j) * static_cast<qint64>(size)))
            f.read(record.data(), static_cast<qint64>(size));
        PlotChannelsFrom(Canvas, table.data(), points, record.data(), size);
    }
    // The stored sweeps' scales were rewritten on the copy; keep the channels' own.
    for (int ch = 0; ch < FNumChannels; ++ch)
        Channel[ch].yScale = table[ch].yScale;

    // A record that is already stored takes no second slot, however often it is repainted.
    const bool stored =
        std::find(FStorageList.begin() + 1, FStorageList.end(), FRecordNum) != FStorageList.end();
    if (StoreThisSweep && !stored) {
        for (int j = 1; j < scope::StorageSlots; ++j) {
            if (FStorageList[j] != -1)
                continue;
            // A slot counts as taken only when the whole record reached the file.
            if (f.seek(static_cast<qint64>(j) * static_cast<qint64>(size)) &&
                f.write(buf, static_cast<qint64>(size)) == static_cast<qint64>(size))
                FStorageList[j] = FRecordNum;
            // Only the first free slot is tried. A failed write leaves it free for the next paint.
            break;
        }
    }
    f.flush();
}
