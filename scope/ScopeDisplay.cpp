// TScopeDisplay: creation, properties, cursors, markers, the overlay line, mapping, and the
// bridge between Qt's paint events and the chart's own full paint.
#include "ScopeDisplay.h"

#include "ScopeAccessible.h"

#include "Format.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTemporaryFile>

#include <algorithm>
#include <cstring>

namespace scope = tavrel::scope;
using namespace tavrel::scope;

namespace {

// Maps the chart's pen styles to Qt's. Styles with no Qt counterpart are drawn as the nearest one:
// inside-frame and user styles become solid, and alternate becomes dotted.
Qt::PenStyle ToQtStyle(TPenStyle s) {
    switch (s) {
    case psSolid:
    case psInsideFrame:
    case psUserStyle:
        return Qt::SolidLine;
    case psDash:
        return Qt::DashLine;
    case psDot:
    case psAlternate:
        return Qt::DotLine;
    case psDashDot:
        return Qt::DashDotLine;
    case psDashDotDot:
        return Qt::DashDotDotLine;
    case psClear:
        return Qt::NoPen;
    }
    // Reached only by a value outside the listed enumerators, which is then drawn solid.
    return Qt::SolidLine;
}

} // namespace

// Every channel starts visible, named "Ch.N", with a raw range of -32768..32768 and the colour
// FTraceColor. The member initialisers have already run, so that colour is clBlue.
TScopeDisplay::TScopeDisplay(QWidget* AOwner) : QWidget(AOwner) {
    tavrel::scope::InstallScopeAccessibility();
    for (int ch = 0; ch < scope::MaxChannels; ++ch) {
        TScopeChannel& c = Channel[ch];
        c.InUse = true;
        c.ADCName = QString::fromStdString(tavrel::text::Format("Ch.%d", {ch}));
        c.ADCUnits.clear();
        c.yMin = -32768;
        c.yMax = 32768;
        c.ADCScale = 1;
        c.xMin = 0;
        c.xMax = 1023;
        // Offset ch interleaves the channels. With SampleRange, sample i of channel ch is buffer
        // element i * NumChannels + ch.
        c.ADCOffset = ch;
        c.CalBar = -1;
        c.color = FTraceColor;
        c.ADCZeroAt = -1;
        c.YSize = 1;
        c.ADCZero = 0;
    }
    // -1 marks every storage slot empty; SetStorageMode clears the list the same way.
    FStorageList.fill(-1);

    // The chart paints every pixel of its rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Lets mouseMoveEvent arrive with no button held, so cursors and buttons can react to
    // hovering.
    setMouseTracking(true);
    resize(200, 150);
    // These images have a device pixel ratio of 1, so on a high-DPI screen FitsScreen fails on
    // them. The first paintEvent runs Paint anyway, since FDirty starts true.
    BackBitmap = QImage(width(), height(), QImage::Format_RGB32);
    BackBitmap.fill(Qt::white);
    // copy() gives each image its own pixels, so drawing into one leaves the others as they are.
    ForeBitmap = BackBitmap.copy();
    ScreenImage = BackBitmap.copy();
}

// The buffer belongs to the caller, so it is only forgotten. The storage temporary file is closed
// and removed from disk.
TScopeDisplay::~TScopeDisplay() {
    FBuf = nullptr;
    FBufBytes = 0;
    if (FStorageFile) {
        FStorageFile->close();
        FStorageFile->remove();
    }
}

// --- repainting -------------------------------------------------------------------------------

void TScopeDisplay::Invalidate() {
    // Without the flag, paintEvent would only copy the old ScreenImage to the screen.
    FDirty = true;
    update();
}

// Inside paintEvent, a rectangle that lies within the event's own rectangle needs no extra
// update(), because the copy loop after Paint shows it anyway. A rectangle reaching outside it
// still queues its own update().
void TScopeDisplay::ScreenChanged(const QRect& Rect) {
    if (Rect.isEmpty())
        return;
    if (FInPaintEvent && FPaintEventRect.contains(Rect))
        return;
    update(Rect);
}

// A 200 x 150 widget at ratio 1.5 gives a 300 x 225 image whose logical size is still 200 x 150.
QImage TScopeDisplay::ScreenSizedImage() const {
    const qreal dpr = devicePixelRatioF();
    QImage image(QSize(qRound(width() * dpr), qRound(height() * dpr)), QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    return image;
}

// Both the ratio and the device size must match. Moving the window to a screen with another ratio
// therefore forces a full paint even when the widget keeps its size.
bool TScopeDisplay::FitsScreen(const QImage& Image) const {
    const qreal dpr = devicePixelRatioF();
    return Image.devicePixelRatio() == dpr &&
           Image.size() == QSize(qRound(width() * dpr), qRound(height() * dpr));
}

// Paint runs only when the display is marked dirty or the screen image no longer fits the widget.
// An expose or a partial update() just copies ScreenImage. FInPaintEvent brackets Paint so that
// ScreenChanged can skip redundant updates.
void TScopeDisplay::paintEvent(QPaintEvent* event) {
    if (FDirty || !FitsScreen(ScreenImage)) {
        FInPaintEvent = true;
        FPaintEventRect = event->rect();
        Paint();
        FInPaintEvent = false;
    }
    QPainter p(this);
    // Region by region: a cursor drag changes a row and a column, whose bounding rectangle
    // would be the whole picture.
    const qreal dpr = ScreenImage.devicePixelRatio();
    for (const QRect& r : event->region()) {
        // Logical pixels are scaled to device pixels: rectangle (10,10,20,20) at ratio 2 reads
        // (20,20,40,40) of the image.
        const QRectF source(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr);
        p.drawImage(QRectF(r), ScreenImage, source);
    }
}

void TScopeDisplay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new size needs a full paint; the same size again (Qt repeats resize events for hidden
    // widgets) does not.
    if (!FitsScreen(ScreenImage))
        FDirty = true;
}

// --- data -------------------------------------------------------------------------------------

void TScopeDisplay::SetDataBuf(const void* Buf, std::size_t BufBytes) {
    FBuf = Buf;
    // With a null buffer the size is forced to 0, so SampleAt and SampleRange find no samples.
    FBufBytes = Buf ? BufBytes : 0;
}

// Elements are 4 bytes when FNumBytesPerSample exceeds 2, and 2 bytes otherwise. memcpy reads them
// without relying on alignment. A null buffer, a negative index or an index past the last whole
// element gives 0. Example: Bytes 10 at 16 bits holds elements 0..4, so e = 5 returns 0.
int TScopeDisplay::SampleAt(const void* Data, std::size_t Bytes, long long e) const {
    if (!Data || e < 0)
        return 0;
    const auto* bytes = static_cast<const unsigned char*>(Data);
    if (FNumBytesPerSample > 2) {
        // Bytes / 4 rounds down, so a partial element at the end of the block is never read.
        if (static_cast<unsigned long long>(e) >= Bytes / 4)
            return 0;
        std::int32_t v;
        std::memcpy(&v, bytes + e * 4, 4);
        return v;
    }
    if (static_cast<unsigned long long>(e) >= Bytes / 2)
        return 0;
    std::int16_t v;
    std::memcpy(&v, bytes + e * 2, 2);
    return v;
}

namespace {

// Rounds toward negative infinity, where C++ '/' truncates toward zero. For example, -7 / 2 gives
// -3, and the correction makes it -4. SampleRange needs this to handle negative offsets.
long long FloorDiv(long long a, long long b) {
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

// Worked example: 20 bytes of 16-bit samples gives count 10. With 3 channels and offset 1, First =
// 0 and Last = FloorDiv(8, 3) = 2, so elements 1, 4 and 7 are read. With offset -2, First =
// -FloorDiv(-2, 3) = 1. SetNumChannels keeps n at 1 or more.
void TScopeDisplay::SampleRange(const TScopeChannel& Rec, std::size_t Bytes, long long& First,
                                long long& Last) const {
    // Element i * NumChannels + ADCOffset must lie inside the block.
    const long long size = FNumBytesPerSample > 2 ? 4 : 2;
    const long long count = static_cast<long long>(Bytes / size);
    const long long n = FNumChannels;
    const long long off = Rec.ADCOffset;
    First = -FloorDiv(off, n); // ceil(-off / n)
    Last = FloorDiv(count - 1 - off, n);
}

// The vector grows to MaxLinePoints once and never shrinks. After that the returned pointer stays
// the same from call to call.
QPoint* TScopeDisplay::ScratchPoints() {
    if (FScratch.size() < static_cast<std::size_t>(scope::MaxLinePoints))
        FScratch.resize(scope::MaxLinePoints);
    return FScratch.data();
}

// --- markers ----------------------------------------------------------------------------------

void TScopeDisplay::AddMarker(int AtPoint, const QString& Text) {
    // Markers are kept in call order. Two markers at the same point are both kept.
    FMarkerText.push_back({Text, AtPoint});
    Invalidate();
}

void TScopeDisplay::ClearMarkers() {
    FMarkerText.clear();
    Invalidate();
}

// --- cursors ----------------------------------------------------------------------------------

void TScopeDisplay::ClearHorizontalCursors() {
    // Only frees the slots: positions stay, and nothing is repainted.
    for (auto& c : HorCursors)
        c.InUse = false;
}

// Takes the lowest free slot. The cursor starts as a copy of its channel's record, so it carries
// that channel's geometry and scaling, and then its own fields are overwritten.
int TScopeDisplay::AddHorizontalCursor(int iChannel, TColor Color, bool UseAsZeroLevel,
                                       const QString& CursorText) {
    for (int i = 0; i < scope::MaxHorCursors; ++i) {
        if (HorCursors[i].InUse)
            continue;
        // A channel index outside the table would later be read through; keep it inside.
        const int ch = IntLimitTo(iChannel, 0, scope::MaxChannels - 1);
        TScopeChannel& c = HorCursors[i];
        c = Channel[ch];
        c.Position = 0;
        c.InUse = true;
        c.color = Color;
        c.ChanNum = ch;
        // For a zero-level cursor, SetHorCursor also writes the position into the channel's
        // ADCZero.
        c.ZeroLevel = UseAsZeroLevel;
        c.ADCName = CursorText;
        return i;
    }
    return -1;
}

void TScopeDisplay::ClearVerticalCursors() {
    for (auto& c : VertCursors)
        c.InUse = false;
    FNumVerticalCursorLinks = 0;
}

int TScopeDisplay::AddVerticalCursor(int Chan, TColor Color, const QString& CursorText) {
    for (int i = 0; i < scope::MaxVertCursors; ++i) {
        if (VertCursors[i].InUse)
            continue;
        TScopeChannel& c = VertCursors[i];
        // Vertical cursors take channel 0's geometry. Any negative Chan becomes -1, and a Chan
        // that is too large becomes the last channel.
        c = Channel[0];
        c.ChanNum = Chan < 0 ? -1 : std::min(Chan, scope::MaxChannels - 1);
        // Starts mid-record: 1000 points puts it at 500.
        c.Position = FNumPoints / 2;
        c.InUse = true;
        c.color = Color;
        c.ADCName = CursorText;
        return i;
    }
    return -1;
}

void TScopeDisplay::MoveActiveVerticalCursor(int Step) {
    // The sum is formed in 64 bits and limited to the int range before it is limited to
    // XMin..XMax, so a huge Step cannot overflow. Example: position 1020, Step 10, XMax 1023 gives
    // 1023.
    TScopeChannel& c = VertCursors[IntLimitTo(FLastVertCursorSelected, 0, 64)];
    c.Position = IntLimitTo(static_cast<int>(std::clamp<long long>(
                                static_cast<long long>(c.Position) + Step, INT32_MIN, INT32_MAX)),
                            FXMin, FXMax);
    NotifyCursorChange();
    Invalidate();
}

void TScopeDisplay::LinkVerticalCursors(int C0, int C1) {
    // A request is dropped when the table is full, when either index is outside the slots, or when
    // either slot is free. Links are kept in the order they were added until ClearVerticalCursors.
    if (FNumVerticalCursorLinks >= scope::MaxVerticalCursorLinks)
        return;
    if (C0 < 0 || C0 >= scope::MaxVertCursors || C1 < 0 || C1 >= scope::MaxVertCursors)
        return;
    if (!VertCursors[C0].InUse || !VertCursors[C1].InUse)
        return;
    FLinkVerticalCursors[FNumVerticalCursorLinks++] = {C0, C1};
}

void TScopeDisplay::NotifyCursorChange() {
    // A caller sets CursorChangeInProgress while it changes cursors itself; the callback is then
    // not called.
    if (FOnCursorChange && !FCursorChangeInProgress)
        FOnCursorChange(this);
}

int TScopeDisplay::NumVerticalCursors() const {
    // Counts slots in use, which can differ from the highest slot used, since slots are freed and
    // reused.
    return static_cast<int>(std::count_if(VertCursors.begin(), VertCursors.end(),
                                          [](const TScopeChannel& c) { return c.InUse; }));
}

int TScopeDisplay::NumHorizontalCursors() const {
    return static_cast<int>(std::count_if(HorCursors.begin(), HorCursors.end(),
                                          [](const TScopeChannel& c) { return c.InUse; }));
}

int TScopeDisplay::GetHorCursor(int iCursor) const {
    const TScopeChannel& c = HorCursors[IntLimitTo(iCursor, 0, scope::MaxHorCursors - 1)];
    return c.InUse ? c.Position : -1;
}

// Writes the position whether or not the slot is in use. A zero-level cursor also moves its
// channel's zero level.
void TScopeDisplay::SetHorCursor(int iCursor, int Value) {
    TScopeChannel& c = HorCursors[IntLimitTo(iCursor, 0, scope::MaxHorCursors - 1)];
    c.Position = Value;
    if (c.ZeroLevel)
        Channel[IntLimitTo(c.ChanNum, 0, scope::MaxChannels - 1)].ADCZero = Value;
    Invalidate();
}

int TScopeDisplay::GetVertCursor(int iCursor) const {
    const TScopeChannel& c = VertCursors[IntLimitTo(iCursor, 0, scope::MaxVertCursors - 1)];
    return c.InUse ? c.Position : -1;
}

void TScopeDisplay::SetVertCursor(int iCursor, int Value) {
    VertCursors[IntLimitTo(iCursor, 0, scope::MaxVertCursors - 1)].Position = Value;
    Invalidate();
}

// --- overlay line -----------------------------------------------------------------------------

void TScopeDisplay::CreateLine(int Ch, TColor iColor, TPenStyle iStyle, int Width) {
    // The point array is allocated once and reused. Each call drops the old points by resetting
    // the count.
    if (!FLine)
        FLine = std::make_unique<TLinePoint[]>(scope::MaxLinePoints);
    FLineCount = 0;
    FLineChannel = IntLimitTo(Ch, 0, FNumChannels - 1);
    FLinePen.Color = iColor;
    FLinePen.Style = ToQtStyle(iStyle);
    FLinePen.Width = Width;
    FLinePen.Mode = TPenMode::Copy;
}

// Does nothing before CreateLine. Each point after the first draws one segment, from the previous
// point, straight into ScreenImage, and asks only for the drawn rectangle to be shown; no full
// paint happens.
void TScopeDisplay::AddPointToLine(float x, float y) {
    if (!FLine)
        return;
    FLine[FLineCount] = {x, y};
    if (FLineCount > 0 && !ScreenImage.isNull()) {
        QPainter p(&ScreenImage);
        TScopeCanvas canvas(p);
        canvas.SetTextCache(&FTextCache);
        canvas.SetPen(FLinePen);
        TScopeChannel& rec = Channel[FLineChannel];
        const TLinePoint& a = FLine[FLineCount - 1];
        canvas.MoveTo(XToCanvasCoord(rec, a.x), YToCanvasCoord(rec, a.y));
        canvas.LineTo(XToCanvasCoord(rec, x), YToCanvasCoord(rec, y));
        p.end();
        ScreenChanged(canvas.Drawn());
    }
    // Once MaxLinePoints - 1 is reached the count stops growing, so each new point overwrites the
    // last entry.
    if (FLineCount < scope::MaxLinePoints - 1)
        ++FLineCount;
}

// --- mapping ----------------------------------------------------------------------------------

int TScopeDisplay::IntLimitTo(int Value, int Lo, int Hi) {
    return scope::IntLimitTo(Value, Lo, Hi);
}

// The time mapping uses the display's window FXMin..FXMax together with the channel's record.
int TScopeDisplay::XToCanvasCoord(const TScopeChannel& Rec, float x) const {
    return scope::XToCanvasCoord(Rec, FXMin, FXMax, x);
}

int TScopeDisplay::CanvasToXCoord(const TScopeChannel& Rec, int X) const {
    return scope::CanvasToXCoord(Rec, FXMin, FXMax, X);
}

int TScopeDisplay::YToCanvasCoord(TScopeChannel& Rec, float y) const {
    return scope::YToCanvasCoord(Rec, y);
}

int TScopeDisplay::CanvasToYCoord(TScopeChannel& Rec, int Y) const {
    return scope::CanvasToYCoord(Rec, Y);
}

// The public conversions take any channel index; an index outside the table uses its nearest
// entry rather than memory beyond it.
int TScopeDisplay::XToScreenCoord(int Chan, float Value) {
    return XToCanvasCoord(Channel[IntLimitTo(Chan, 0, scope::MaxChannels - 1)], Value);
}

int TScopeDisplay::YToScreenCoord(int Chan, float Value) {
    return scope::YToCanvasCoordUnclamped(Channel[IntLimitTo(Chan, 0, scope::MaxChannels - 1)],
                                          Value);
}

float TScopeDisplay::ScreenCoordToX(int Chan, int Value) {
    return scope::CanvasToXExact(Channel[IntLimitTo(Chan, 0, scope::MaxChannels - 1)], FXMin, FXMax,
                                 Value);
}

float TScopeDisplay::ScreenCoordToY(int Chan, int Value) {
    return scope::CanvasToYExact(Channel[IntLimitTo(Chan, 0, scope::MaxChannels - 1)], Value);
}

void TScopeDisplay::LayoutChannels(TScopeCanvas& Canvas) {
    // Layout can run twice: first with nothing reserved, to learn the strip size, then with room
    // kept for the legend.
    auto layout = [&](int reserve) {
        return scope::LayoutChannels(Channel.data(), FNumChannels, FXMin, FXMax, width(),
                                     height(), Canvas.TextHeight("X"), HorCursors.data(),
                                     scope::MaxHorCursors, VertCursors.data(),
                                     scope::MaxVertCursors, FOverlaidChannels, reserve);
    };
    scope::LayoutResult r = layout(0);
    FLegend = {};
    if (FOverlaidChannels && FScreenLegend) {
        // The legend goes beside the strip, which narrows to make room for it, so that no
        // trace is drawn over a name.
        const TScopeChannel& c = Channel[r.LastVisible];
        // The legend may take up to three fifths of the strip's width: a 500-pixel strip allows
        // 300.
        FLegend = LegendOf(Canvas, c.Bottom - c.Top, (c.Right - c.Left) * 3 / 5);
        // A legend of width 0 keeps the first layout.
        if (FLegend.Width > 0)
            r = layout(FLegend.Width + LegendGap(Canvas));
    }
    FTopOfDisplayArea = r.TopOfDisplayArea;
    FBottomOfDisplayArea = r.BottomOfDisplayArea;
    FLastVisible = r.LastVisible;
}

const TScopeChannel& TScopeDisplay::GetChannel(int Ch) const {
    return Channel[IntLimitTo(Ch, 0, scope::MaxChannels - 1)];
}

const TScopeChannel& TScopeDisplay::GetHorCursorRecord(int iCursor) const {
    return HorCursors[IntLimitTo(iCursor, 0, scope::MaxHorCursors - 1)];
}

const TScopeChannel& TScopeDisplay::GetVertCursorRecord(int iCursor) const {
    return VertCursors[IntLimitTo(iCursor, 0, scope::MaxVertCursors - 1)];
}

const TZoomButton& TScopeDisplay::GetZoomButton(int i) const {
    // ZoomButtonList has MaxZoomButtons + 1 entries, so index MaxZoomButtons is still inside it.
    return ZoomButtonList[IntLimitTo(i, 0, scope::MaxZoomButtons)];
}

// --- properties -------------------------------------------------------------------------------

void TScopeDisplay::SetNumChannels(int Value) {
    // At least one channel, which SampleRange divides by.
    FNumChannels = IntLimitTo(Value, 1, scope::MaxChannels);
    // The overlay line's channel must stay among the channels shown.
    FLineChannel = IntLimitTo(FLineChannel, 0, FNumChannels - 1);
}

void TScopeDisplay::SetNumPoints(int Value) {
    // NumPoints may be 0, an empty record.
    FNumPoints = IntLimitTo(Value, 0, scope::MaxPointsLimit);
}

void TScopeDisplay::SetMaxPoints(int Value) {
    FMaxPoints = IntLimitTo(Value, 1, scope::MaxPointsLimit);
}

void TScopeDisplay::SetXMin(int Value) {
    // Only the upper limit, MaxPoints - 1, is applied. If the new XMin equals XMax, XMax moves up
    // by one: XMax 500 with SetXMin(500) gives XMax 501. Every channel's xMin follows.
    FXMin = std::min(Value, FMaxPoints - 1);
    if (FXMax == FXMin)
        FXMax = FXMin + 1;
    for (auto& c : Channel)
        c.xMin = static_cast<float>(FXMin);
}

void TScopeDisplay::SetXMax(int Value) {
    // Only equality with XMin is corrected, to XMin + 1. Every channel's xMax follows.
    FXMax = std::min(Value, FMaxPoints - 1);
    if (FXMax == FXMin)
        FXMax = FXMin + 1;
    for (auto& c : Channel)
        c.xMax = static_cast<float>(FXMax);
}

void TScopeDisplay::SetStorageMode(bool Value) {
    FStorageMode = Value;
    // Stored sweeps are forgotten whether storage is being switched on or off.
    FStorageList.fill(-1);
    Invalidate();
}

void TScopeDisplay::SetDisplayGrid(bool Value) {
    FDrawGrid = Value;
    Invalidate();
}

void TScopeDisplay::SetFixZeroLevels(bool Value) {
    FFixZeroLevels = Value;
    Invalidate();
}

void TScopeDisplay::SetChanZeroAvg(int Value) {
    FChanZeroAvg = IntLimitTo(Value, 1, FNumPoints);
}

// --- indexed channel properties ---------------------------------------------------------------

namespace {
// Checks against the table size, not against NumChannels, so hidden table entries can still be
// set.
bool ValidChannel(int Ch) {
    return Ch >= 0 && Ch < scope::MaxChannels;
}
int NearestChannel(int Ch) {
    return scope::IntLimitTo(Ch, 0, scope::MaxChannels - 1);
}
} // namespace

// Getters read the nearest entry; setters ignore an index outside the table.
QString TScopeDisplay::GetChanName(int Ch) const {
    return Channel[NearestChannel(Ch)].ADCName;
}
void TScopeDisplay::SetChanName(int Ch, const QString& Value) {
    if (ValidChannel(Ch))
        Channel[Ch].ADCName = Value;
}

QString TScopeDisplay::GetChanUnits(int Ch) const {
    // Unlike the other getters, this one limits the index to the channels shown.
    return Channel[IntLimitTo(Ch, 0, FNumChannels - 1)].ADCUnits;
}
void TScopeDisplay::SetChanUnits(int Ch, const QString& Value) {
    if (ValidChannel(Ch))
        Channel[Ch].ADCUnits = Value;
}

float TScopeDisplay::GetChanScale(int Ch) const {
    return Channel[NearestChannel(Ch)].ADCScale;
}
void TScopeDisplay::SetChanScale(int Ch, float Value) {
    if (ValidChannel(Ch))
        Channel[Ch].ADCScale = Value;
}

float TScopeDisplay::GetChanCalBar(int Ch) const {
    return Channel[NearestChannel(Ch)].CalBar;
}
void TScopeDisplay::SetChanCalBar(int Ch, float Value) {
    if (ValidChannel(Ch))
        Channel[Ch].CalBar = Value;
}

int TScopeDisplay::GetChanZero(int Ch) const {
    return Channel[NearestChannel(Ch)].ADCZero;
}
void TScopeDisplay::SetChanZero(int Ch, int Value) {
    if (ValidChannel(Ch))
        Channel[Ch].ADCZero = Value;
}

int TScopeDisplay::GetChanZeroAt(int Ch) const {
    return Channel[NearestChannel(Ch)].ADCZeroAt;
}
void TScopeDisplay::SetChanZeroAt(int Ch, int Value) {
    if (ValidChannel(Ch))
        Channel[Ch].ADCZeroAt = Value;
}

int TScopeDisplay::GetChanOffset(int Ch) const {
    return Channel[NearestChannel(Ch)].ADCOffset;
}
void TScopeDisplay::SetChanOffset(int Ch, int Value) {
    if (ValidChannel(Ch))
        Channel[Ch].ADCOffset = Value;
}

bool TScopeDisplay::GetChanVisible(int Ch) const {
    return Channel[NearestChannel(Ch)].InUse;
}
void TScopeDisplay::SetChanVisible(int Ch, bool Value) {
    if (ValidChannel(Ch))
        Channel[Ch].InUse = Value;
}

TColor TScopeDisplay::GetChanColor(int Ch) const {
    return Channel[NearestChannel(Ch)].color;
}
void TScopeDisplay::SetChanColor(int Ch, TColor Value) {
    if (ValidChannel(Ch))
        Channel[Ch].color = Value;
}

float TScopeDisplay::GetYSize(int Ch) const {
    return Channel[NearestChannel(Ch)].YSize;
}
void TScopeDisplay::SetYSize(int Ch, float Value) {
    if (ValidChannel(Ch))
        Channel[Ch].YSize = Value;
}

float TScopeDisplay::GetYMin(int Ch) const {
    return Channel[NearestChannel(Ch)].yMin;
}
void TScopeDisplay::SetYMin(int Ch, float Value) {
    if (!ValidChannel(Ch))
        return;
    TScopeChannel& c = Channel[Ch];
    // The new minimum is raised to at least MinADCValue. If it equals yMax, yMax moves up by one:
    // yMax 100 with SetYMin(100) gives yMax 101.
    c.yMin = std::max(Value, static_cast<float>(FMinADCValue));
    if (c.yMin == c.yMax)
        c.yMax = c.yMin + 1;
}

float TScopeDisplay::GetYMax(int Ch) const {
    return Channel[NearestChannel(Ch)].yMax;
}
void TScopeDisplay::SetYMax(int Ch, float Value) {
    if (!ValidChannel(Ch))
        return;
    TScopeChannel& c = Channel[Ch];
    // The new maximum is capped at MaxADCValue. If it equals yMin, it becomes yMin + 1: yMin 0
    // with SetYMax(0) gives 1.
    c.yMax = std::min(Value, static_cast<float>(FMaxADCValue));
    if (c.yMax == c.yMin)
        c.yMax = c.yMin + 1;
}
