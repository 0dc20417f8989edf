// TScopeDisplay: cursor drawing and readouts, the cursor layer of a drag, and the incremental
// drawing of newly recorded points.
#include "ScopeDisplay.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace scope = tavrel::scope;
using namespace tavrel::scope;

// Draws horizontal cursor i as a dash-dot-dot line in mask mode from h.Left to h.Right, with its
// ADC name at the right end. Drawing also changes state: with FFixZeroLevels a zero-level cursor
// is first moved to 0, and a zero-level cursor writes its position into its channel's ADCZero.
void TScopeDisplay::DrawHorizontalCursor(TScopeCanvas& Canvas, int i) {
    TScopeChannel& h = HorCursors[i];
    // Clamping keeps the Channel lookup inside the array even when ChanNum is out of range.
    const int chan = IntLimitTo(h.ChanNum, 0, scope::MaxChannels - 1);
    // A cursor outside its own yMin..yMax range, or on an unused channel, draws nothing and leaves
    // ADCZero untouched.
    if (h.Position < h.yMin || h.Position > h.yMax || !Channel[chan].InUse)
        return;
    const TPenState saved = Canvas.Pen();
    Canvas.SetPenStyle(Qt::DashDotDotLine);
    Canvas.SetPenMode(TPenMode::Mask);
    if (FFixZeroLevels && h.ZeroLevel)
        h.Position = 0;
    // Only a zero-level cursor sitting exactly at 0 takes the zero colour; every other case takes
    // the non-zero colour.
    Canvas.SetPenColor(h.ZeroLevel && h.Position == 0 ? FZeroHorizontalCursorColor
                                                      : FNonZeroHorizontalCursorColor);
    const int y = YToCanvasCoord(h, static_cast<float>(h.Position));
    Canvas.Line(h.Left, y, h.Right, y);
    // The channel's zero follows its zero-level cursor.
    if (h.ZeroLevel)
        Channel[chan].ADCZero = h.Position;
    if (!h.ADCName.isEmpty()) {
        // The name's right edge sits 2 pixels left of h.Right, and the text is centred on the
        // line, one pixel higher.
        Canvas.TextOut(h.Right - Canvas.TextWidth(h.ADCName) - 2,
                       y - Canvas.TextHeight(h.ADCName) / 2 - 1, h.ADCName);
    }
    // Only the pen is restored; the font colour and brush set by the caller stay as TextOut used
    // them.
    Canvas.SetPen(saved);
}

// Draws vertical cursor i as a solid line from v.Top to v.Bottom in its own colour, then each
// channel's readout centred under the line, just below that channel's bottom edge.
void TScopeDisplay::DrawVerticalCursor(TScopeCanvas& Canvas, int i) {
    TScopeChannel& v = VertCursors[i];
    // Sample positions that can be drawn run from Channel[0].xMin (0 if it is not positive) up to,
    // but excluding, xMax capped at FMaxPoints. Example: xMin -5, xMax 2000 and FMaxPoints 1024
    // allow positions 0..1023.
    const float lo = Channel[0].xMin > 0 ? Channel[0].xMin : 0.0f;
    const float hi = std::min(Channel[0].xMax, static_cast<float>(FMaxPoints));
    if (v.Position < lo || v.Position >= hi)
        return;
    bool anyVisible = false;
    for (int ch = 0; ch < FNumChannels; ++ch)
        anyVisible = anyVisible || Channel[ch].InUse;
    if (!anyVisible)
        return;
    if (v.ChanNum >= 0 && !GetChanVisible(v.ChanNum))
        return;

    const TPenState savedPen = Canvas.Pen();
    const TColor savedFont = Canvas.FontColor();
    Canvas.SetPenColor(v.color);
    Canvas.SetPenStyle(Qt::SolidLine);
    Canvas.SetPenMode(TPenMode::Copy);
    Canvas.SetFontColor(v.color);
    Canvas.SetFontSize(FFontSize);

    const int x = XToCanvasCoord(v, static_cast<float>(v.Position));
    Canvas.Line(x, v.Top, x, v.Bottom);

    // A cursor tied to channel N loops over 0..N, but GetVertCursorReadout returns empty for every
    // channel except N. A free cursor (ChanNum < 0) reads every channel.
    const int lastRead =
        v.ChanNum >= 0 ? std::min(v.ChanNum, scope::MaxChannels - 1) : FNumChannels - 1;
    for (int ch = 0; ch <= lastRead; ++ch) {
        const QString s = GetVertCursorReadout(i, ch);
        if (!s.isEmpty())
            Canvas.TextOut(x - Canvas.TextWidth(s) / 2, Channel[ch].Bottom + 1, s);
    }
    Canvas.SetPen(savedPen);
    Canvas.SetFontColor(savedFont);
}

// Builds cursor iCursor's text for channel Ch from the sample under the cursor, with the sample
// under cursor 0 as reference. The cursor's ADCName serves as the template that CursorReadout
// fills in.
QString TScopeDisplay::GetVertCursorReadout(int iCursor, int Ch) const {
    const TScopeChannel& v = VertCursors[IntLimitTo(iCursor, 0, scope::MaxVertCursors - 1)];
    int firstCh = 0;
    int lastCh = FNumChannels - 1;
    if (v.ChanNum >= 0)
        firstCh = lastCh = std::min(v.ChanNum, scope::MaxChannels - 1);
    // Short-circuit order checks Ch against the cursor's channel range before Channel[Ch] is read.
    if (Ch < firstCh || Ch > lastCh || !Channel[Ch].InUse)
        return {};
    // The time goes only with the last in-use channel of the range, so a readout spread over
    // several channels shows it once.
    int lastVisible = -1;
    for (int ch = firstCh; ch <= lastCh; ++ch) {
        if (Channel[ch].InUse)
            lastVisible = ch;
    }
    // Readouts look no further than the points recorded (NumPoints, within MaxPoints) and
    // never beyond the buffer; where nothing is recorded they show no value.
    const long long frames = std::min(FNumPoints, FMaxPoints);
    const TScopeChannel& c = Channel[Ch];
    const long long frameBytes = static_cast<long long>(FNumChannels) * FNumBytesPerSample;
    // A position counts as recorded when a buffer exists, the position lies within the recorded
    // frames, and its whole frame fits in FBufBytes. Example: 4 channels of 2 bytes make 8-byte
    // frames, so position 9 needs 80 bytes.
    auto recorded = [&](int position) {
        return FBuf && position >= 0 && position < frames &&
               (static_cast<long long>(position) + 1) * frameBytes <=
                   static_cast<long long>(FBufBytes);
    };
    // Samples are interleaved, frame by frame, with ADCOffset selecting the channel's slot. An
    // unrecorded position reads as 0 without touching the buffer, and hasValue keeps that 0 from
    // being shown.
    auto sample = [&](int position) {
        if (!recorded(position))
            return 0;
        return SampleAt(FBuf, FBufBytes,
                        static_cast<long long>(position) * FNumChannels + c.ADCOffset);
    };
    scope::ReadoutValues r;
    r.showTime = Ch == lastVisible;
    r.position = v.Position;
    r.position0 = VertCursors[0].Position;
    r.xOffset = FXOffset;
    r.tScale = FTScale;
    r.v = sample(v.Position);
    r.vRef = sample(VertCursors[0].Position);
    r.adcZero = c.ADCZero;
    r.adcScale = c.ADCScale;
    r.units = c.ADCUnits;
    // "?y0" in the name, in any case, asks for a value relative to cursor 0, so cursor 0's
    // position must be recorded as well.
    const bool relative = v.ADCName.contains(QLatin1String("?y0"), Qt::CaseInsensitive);
    r.hasValue = recorded(v.Position) && (!relative || recorded(VertCursors[0].Position));
    return scope::CursorReadout(v.ADCName, r, FDecimalSeparator);
}

// For each linked pair of vertical cursors, draws a horizontal line half a text height below the
// first cursor's bottom. Each end stops short of a named cursor's label by half the name's width
// plus 2 pixels; an unnamed end gets a short vertical tick instead.
void TScopeDisplay::DrawVerticalCursorLinks(TScopeCanvas& Canvas) {
    bool anyVisible = false;
    for (int ch = 0; ch < FNumChannels; ++ch)
        anyVisible = anyVisible || Channel[ch].InUse;
    if (!anyVisible)
        return;
    const TPenState saved = Canvas.Pen();
    Canvas.SetPenStyle(Qt::SolidLine);
    Canvas.SetPenMode(TPenMode::Copy);
    const int TH = Canvas.TextHeight("X");
    for (int k = 0; k < FNumVerticalCursorLinks; ++k) {
        const TScopeChannel& c0 = VertCursors[FLinkVerticalCursors[k].C0];
        const TScopeChannel& c1 = VertCursors[FLinkVerticalCursors[k].C1];
        // Only the first cursor's channel is checked for visibility; the second cursor's channel
        // is not.
        if (!c0.InUse || !c1.InUse)
            continue;
        if (c0.ChanNum >= 0 && !GetChanVisible(c0.ChanNum))
            continue;
        Canvas.SetPenColor(c0.color);
        const int y = TH / 2 + c0.Bottom;
        int x0 = XToCanvasCoord(c0, static_cast<float>(c0.Position));
        if (!c0.ADCName.isEmpty())
            x0 += Canvas.TextWidth(c0.ADCName) / 2 + 2;
        else
            Canvas.Line(x0, y - 3, x0, y + 3);
        int x1 = XToCanvasCoord(c1, static_cast<float>(c1.Position));
        if (!c1.ADCName.isEmpty())
            x1 -= Canvas.TextWidth(c1.ADCName) / 2 + 2;
        else
            Canvas.Line(x1, y - 3, x1, y + 3);
        Canvas.Line(x0, y, x1, y);
    }
    Canvas.SetPen(saved);
}

// Horizontal cursors are drawn first, then links, then vertical cursors, so vertical lines and
// readouts paint over the link lines.
void TScopeDisplay::DrawCursorsAndLinks(TScopeCanvas& Canvas) {
    for (int i = 0; i < scope::MaxHorCursors; ++i) {
        if (HorCursors[i].InUse && GetChanVisible(HorCursors[i].ChanNum))
            DrawHorizontalCursor(Canvas, i);
    }
    DrawVerticalCursorLinks(Canvas);
    for (int i = 0; i < scope::MaxVertCursors; ++i) {
        if (VertCursors[i].InUse)
            DrawVerticalCursor(Canvas, i);
    }
}

namespace {

// A plain copy into the target's own pixels; the two never share data, so drawing on either
// later costs no hidden copy.
void CopyPixels(const QImage& from, QImage& to) {
    // A new image is allocated when size or format differ or the pixels are shared. After that
    // both images have the same layout, so a single memcpy of sizeInBytes copies everything.
    if (to.size() != from.size() || to.format() != from.format() || !to.isDetached())
        to = QImage(from.size(), from.format());
    std::memcpy(to.bits(), from.constBits(), static_cast<std::size_t>(from.sizeInBytes()));
}

// Copies rectangle r of one image into another of the same size and format.
void CopyRect(const QImage& from, QImage& to, QRect r) {
    // The copy is clipped to the source. Rows are copied at 4 bytes per pixel, so both images must
    // use a 32-bit format.
    r &= from.rect();
    if (r.isEmpty())
        return;
    const int bytes = r.width() * 4;
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::memcpy(to.scanLine(y) + r.left() * 4, from.constScanLine(y) + r.left() * 4,
                    static_cast<std::size_t>(bytes));
}

} // namespace

// One drag step: the cursors over background and traces, then that picture on screen. No trace
// is plotted (after a paint, the first step draws BackBitmap once). After the first step only
// the pixels under the cursors' last drawing are restored from BackBitmap and the cursors drawn
// again: a step then costs the cursors' own size, not the picture's.
void TScopeDisplay::ComposeCursorLayer() {
    if (ScreenImage.isNull())
        return;
    // These checks run before EnsureBackBitmap, so a background that is stale or mismatched in
    // size or pixel ratio forces the full copy below.
    const bool backRedrawn = FBackBitmapStale || BackBitmap.size() != ScreenImage.size() ||
                             BackBitmap.devicePixelRatio() != ScreenImage.devicePixelRatio();
    EnsureBackBitmap();
    // A band on screen goes with the picture under it, as a full copy always did.
    const bool full = backRedrawn || FForeBitmapStale || FZoomBandOnScreen ||
                      ForeBitmap.size() != BackBitmap.size() ||
                      ForeBitmap.format() != BackBitmap.format() || !ForeBitmap.isDetached() ||
                      ForeBitmap.devicePixelRatio() != BackBitmap.devicePixelRatio();
    std::vector<QRect> changed;
    if (full) {
        CopyPixels(BackBitmap, ForeBitmap);
        // The freshly allocated image does not carry the source's pixel ratio, so the ratio is set
        // afterwards.
        ForeBitmap.setDevicePixelRatio(BackBitmap.devicePixelRatio());
    } else {
        // Restores only the pixels the cursors covered on the last step. Those rectangles are kept
        // in changed so the screen also receives their erased state.
        for (const QRect& r : FCursorRects)
            CopyRect(BackBitmap, ForeBitmap, DeviceRect(r));
        changed = FCursorRects;
    }
    // Cleared before drawing because the canvas logs each new cursor drawing into it, leaving
    // exactly this step's rectangles for the next step.
    FCursorRects.clear();
    {
        QPainter p(&ForeBitmap);
        TScopeCanvas canvas(p);
        SetUpTextCanvas(p, canvas);
        canvas.SetDrawnLog(&FCursorRects);
        DrawCursorsAndLinks(canvas);
    }
    FForeBitmapStale = false;
    if (full) {
        CopyPixels(ForeBitmap, ScreenImage);
        ScreenImage.setDevicePixelRatio(ForeBitmap.devicePixelRatio());
        ScreenChanged(rect());
        return;
    }
    // The screen gets both the old cursor areas, now erased, and the new ones. Copies use device
    // rectangles, while ScreenChanged gets logical ones.
    changed.insert(changed.end(), FCursorRects.begin(), FCursorRects.end());
    for (const QRect& r : changed) {
        CopyRect(ForeBitmap, ScreenImage, DeviceRect(r));
        ScreenChanged(r);
    }
}

// Maps a logical rectangle to inclusive device-pixel corners of ScreenImage. Example at dpr 1.5:
// left 3 and right 6 give floor(4.5) - 1 = 3 and ceil(7 × 1.5) = 11.
QRect TScopeDisplay::DeviceRect(const QRect& r) const {
    const qreal dpr = ScreenImage.devicePixelRatio();
    if (dpr == 1.0)
        return r;
    // Whole device pixels covering the logical rectangle, with one to spare for rounding.
    return QRect(QPoint(static_cast<int>(std::floor(r.left() * dpr)) - 1,
                        static_cast<int>(std::floor(r.top() * dpr)) - 1),
                 QPoint(static_cast<int>(std::ceil((r.right() + 1) * dpr)),
                        static_cast<int>(std::ceil((r.bottom() + 1) * dpr))));
}

// Cursor texts on the background: the chart's font, cached, opaque.
void TScopeDisplay::SetUpTextCanvas(QPainter& Painter, TScopeCanvas& Canvas) {
    Painter.setFont(font());
    Canvas.SetTextCache(&FTextCache);
    Canvas.SetFontSize(FFontSize);
    Canvas.SetBrushColor(FBackgroundColor);
}

// Plots only the points that are new since the last count, starting two points back so the new
// segment joins the trace already on screen. It then redraws the zoom band, links and vertical
// cursors over it and reports both drawn areas. FNumPoints is updated even when there is no screen
// image yet.
void TScopeDisplay::DisplayNewPoints(int NewPoints) {
    // Example: a previous count of 100 starts at 98; a count of 0, 1 or 2 starts at 0.
    const int start = FNumPoints - 2 > 0 ? FNumPoints - 2 : 0;
    FNumPoints = NewPoints;
    if (ScreenImage.isNull())
        return;

    QRect drawn;
    if (FBuf) {
        QPainter p(&ScreenImage);
        TScopeCanvas canvas(p);
        canvas.SetTextCache(&FTextCache);
        for (int ch = 0; ch < FNumChannels; ++ch) {
            TScopeChannel& c = Channel[ch];
            if (!c.InUse)
                continue;
            canvas.SetPenColor(c.color);
            long long first = 0;
            long long last = 0;
            SampleRange(c, FBufBytes, first, last);
            const long long n = FNumChannels;
            auto sampleAt = [&](long long i) {
                return SampleAt(FBuf, FBufBytes, i * n + c.ADCOffset);
            };
            const int x = XToCanvasCoord(c, static_cast<float>(start));
            // The start is clamped to the channel's left edge so the first segment does not begin
            // left of the plot area.
            canvas.MoveTo(std::max(x, c.Left), YToCanvasCoord(c, sampleAt(start)));
            // The last index is inclusive and bounded by both the new count and the buffer range
            // from SampleRange.
            const long long end = std::min<long long>(static_cast<long long>(NewPoints) - 1, last);
            for (long long i = std::max<long long>(start, first); i <= end; ++i) {
                const int xi = XToCanvasCoord(c, static_cast<float>(i));
                // Points outside the channel's columns are skipped, not clipped, so the next line
                // starts from the last point drawn.
                if (c.Left <= xi && xi <= c.Right)
                    canvas.LineTo(xi, YToCanvasCoord(c, static_cast<float>(sampleAt(i))));
            }
        }
        drawn = canvas.Drawn();
    }
    ScreenChanged(drawn);

    DrawZoomRect(ZoomRect.Right, ZoomRect.Bottom);

    QPainter p(&ScreenImage);
    TScopeCanvas canvas(p);
    SetUpTextCanvas(p, canvas);
    // Links and vertical cursors are redrawn after the trace so the new pixels do not cover them;
    // horizontal cursors are not redrawn here.
    DrawVerticalCursorLinks(canvas);
    for (int i = 0; i < scope::MaxVertCursors; ++i) {
        if (VertCursors[i].InUse)
            DrawVerticalCursor(canvas, i);
    }
    // The painter is ended first, so all drawing on ScreenImage is complete before its area is
    // reported.
    p.end();
    ScreenChanged(canvas.Drawn());
}
