/*
 * Tests TScopeDisplay, a widget that plots interleaved integer samples from a buffer the caller
 * owns. It draws them as channel strips with cursors, markers, zoom buttons and overlay lines.
 * Most cases build a one-channel display through the Recorder helper, call Paint(), and count
 * pixels of one colour in regions of GetScreenImage(). They find where samples land with
 * XToScreenCoord and YToScreenCoord. Other cases check how properties are clamped, the limits on
 * cursor and link slots, readout strings, storage mode and its temporary file, the cursor-change
 * callback, and painting at tiny sizes. Several tests shrink the byte length given to SetDataBuf
 * to show that the trace and the readouts stop at the end of the block.
 */
#include <QtTest>

#include "ScopeDisplay.h"

#include <QFile>
#include <QFontMetrics>

#include <cmath>
#include <memory>
#include <vector>

using namespace tavrel::scope;

namespace {

// Builds an opaque QRgb from a TColor, for comparing with QImage pixels.
QRgb Rgb(TColor c) {
    return qRgb(RedOf(c), GreenOf(c), BlueOf(c));
}

// Pixels of colour c inside r (clipped to the image).
int Count(const QImage& img, TColor c, QRect r) {
    // Clipping first lets callers pass regions that run past the image, such as a 409-wide
    // rectangle starting mid-image.
    r &= img.rect();
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) == (Rgb(c) & 0xFFFFFF);
    return n;
}

// Text is smoothed: count pixels darker than mid-gray.
int CountDark(const QImage& img, QRect r) {
    r &= img.rect();
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += qGray(img.pixel(x, y)) < 128;
    return n;
}

// Height of the display's font at FontSize(), measured for a 1 x 1 RGB32 image so the metrics
// follow the same kind of paint device as the screen image.
int TextHeight(const TScopeDisplay& d) {
    QFont f = d.font();
    f.setPointSize(d.FontSize());
    QImage device(1, 1, QImage::Format_RGB32);
    return QFontMetrics(f, &device).height();
}

// A display of one channel, window 0..n-1, over a buffer of n samples.
struct Recorder {
    // Samples the display reads through SetDataBuf. Tests that reassign it, which may reallocate,
    // pass the pointer again.
    std::vector<std::int16_t> buf;
    // Held through a unique_ptr so a test can destroy the display early and check what its
    // destructor removes.
    std::unique_ptr<TScopeDisplay> d = std::make_unique<TScopeDisplay>();
    explicit Recorder(int n, int width = 409, int height = 393) : buf(n, 0) {
        d->resize(width, height);
        d->SetMaxPoints(n);
        d->SetXMin(0);
        d->SetXMax(n - 1);
        // Channel 0 shows -1024..1023, so values up to about ±1000 fall inside the strip.
        d->SetYMin(0, -1024);
        d->SetYMax(0, 1023);
        // The length is given in bytes, not samples: 2 bytes each at the default sample width.
        d->SetDataBuf(buf.data(), buf.size() * sizeof(std::int16_t));
    }
    // Screen position of sample index i, and of value v on channel 0.
    int X(int i) { return d->XToScreenCoord(0, static_cast<float>(i)); }
    int Y(int v) { return d->YToScreenCoord(0, static_cast<float>(v)); }
};

} // namespace

class ScopeDisplayTest : public QObject {
    Q_OBJECT
private slots:
    void freshDisplay();
    void propertyLimits();
    void cursorSlotsAndLinks();
    void overlayLinePoints();
    void overlayLineAndSelectionFrameDrawn();
    void freshPaintLayoutAndButtons();
    void buttonTableHoldsEveryChannel();
    void hiddenChannelAndFractionName();
    void controlKeptInsideItsParent();
    void grabShowsTraceWhereMapped();
    void traceLimitedToBuffer();
    void wideSamples();
    void exposeCopiesUntilInvalidated();
    void newPointsDrawOnlyNewSegments();
    void verticalCursorAtWindowEnd();
    void cursorLayerMatchesFullPaint();
    void readoutsReadTheBuffer();
    void linksBetweenCursors();
    void zeroLevelCursor();
    void zeroAveragingMarks();
    void storageModeKeepsSweeps();
    void cursorChangeEvent();
    void markersAlternate();
    void degenerateControlsDoNotTrap();
};

// Defaults of a display with no setup: one channel, 200 x 150, a 1024-point window, the full
// 16-bit ADC range, grid on, and no cursors or markers.
void ScopeDisplayTest::freshDisplay() {
    TScopeDisplay d;
    QCOMPARE(d.width(), 200);
    QCOMPARE(d.height(), 150);
    QCOMPARE(d.NumChannels(), 1);
    QCOMPARE(d.GetChanName(0), QString("Ch.0"));
    // Names exist for all 32 channel slots, so index 5 answers even though only one channel is
    // shown.
    QCOMPARE(d.GetChanName(5), QString("Ch.5"));
    QCOMPARE(d.GetChanUnits(0), QString());
    QCOMPARE(d.GetYMin(0), -32768.0f);
    QCOMPARE(d.GetYMax(0), 32768.0f);
    QCOMPARE(d.XMin(), 0);
    QCOMPARE(d.XMax(), 1023);
    QCOMPARE(d.MaxPoints(), 1024);
    QCOMPARE(d.MaxADCValue(), 32768);
    QVERIFY(d.DisplayGrid());
    QCOMPARE(d.NumHorizontalCursors(), 0);
    QCOMPARE(d.NumVerticalCursors(), 0);
    QCOMPARE(d.MarkerCount(), 0);
    QCOMPARE(d.GetChanColor(0), clBlue);
    // A channel's offset defaults to its own index.
    QCOMPARE(d.GetChanOffset(7), 7);
    QCOMPARE(d.GetChanZeroAt(0), -1);
    QCOMPARE(d.GetChanCalBar(0), -1.0f);
    QCOMPARE(d.TUnits(), QString("s"));
    QCOMPARE(d.ChanZeroAvg(), 20);
    QCOMPARE(d.RecordNumber(), -1);
    QCOMPARE(d.ActiveHorizontalCursor(), -1);
    QCOMPARE(d.NumBytesPerSample(), 2);
}

void ScopeDisplayTest::propertyLimits() {
    TScopeDisplay d;
    // The channel count is held to 1..32.
    d.SetNumChannels(40);
    QCOMPARE(d.NumChannels(), 32);
    d.SetNumChannels(0);
    QCOMPARE(d.NumChannels(), 1);
    // NumPoints is held to 0..16777215, and MaxPoints is at least 1.
    d.SetNumPoints(-5);
    QCOMPARE(d.NumPoints(), 0);
    d.SetNumPoints(20000000);
    QCOMPARE(d.NumPoints(), 16777215);
    d.SetMaxPoints(0);
    QCOMPARE(d.MaxPoints(), 1);

    d.SetMaxPoints(1000);
    // XMax stays below MaxPoints: 5000 becomes 999. Raising XMin to 999 pushes XMax to 1000, so
    // the window keeps a width of at least one even past MaxPoints - 1.
    d.SetXMax(5000);
    QCOMPARE(d.XMax(), 999);
    d.SetXMin(999);
    QCOMPARE(d.XMin(), 999);
    QCOMPARE(d.XMax(), 1000);
    // The new XMin reaches every channel slot, the last one included.
    QCOMPARE(d.GetChannel(31).xMin, 999.0f);

    // YMin is bounded by MinADCValue: -40000 becomes -2048. A YMax equal to YMin is set one above
    // it, and YMax is bounded by the unchanged MaxADCValue of 32768.
    d.SetMinADCValue(-2048);
    d.SetYMin(0, -40000);
    QCOMPARE(d.GetYMin(0), -2048.0f);
    d.SetYMax(0, d.GetYMin(0));
    QCOMPARE(d.GetYMax(0), -2047.0f);
    d.SetYMax(0, 99999);
    QCOMPARE(d.GetYMax(0), 32768.0f); // MaxADCValue untouched

    // For names, a write outside 0..31 is dropped, while a read at 40 is clamped to 31.
    d.SetChanName(40, "lost");
    QCOMPARE(d.GetChanName(31), QString("Ch.31"));
    QCOMPARE(d.GetChanName(40), QString("Ch.31"));
    d.SetChanName(31, "last");
    QCOMPARE(d.GetChanName(40), QString("last"));
    d.SetChanUnits(0, "mV");
    d.SetChanUnits(5, "pA");
    // The pA write to channel 5 is dropped, not moved to channel 0, since channel 0 still reads
    // mV.
    QCOMPARE(d.GetChanUnits(5), QString("mV")); // one channel: index limited to 0
    d.SetChanScale(-1, 7);
    QCOMPARE(d.GetChanScale(0), 1.0f);

    // ChanZeroAvg is held to 1..NumPoints. With NumPoints 0 the range 1..0 gives 0, and with 100 a
    // request of 500 gives 100.
    d.SetNumPoints(0);
    d.SetChanZeroAvg(50);
    QCOMPARE(d.ChanZeroAvg(), 0); // 1..0 collapses to the upper limit
    d.SetNumPoints(100);
    d.SetChanZeroAvg(500);
    QCOMPARE(d.ChanZeroAvg(), 100);
}

void ScopeDisplayTest::cursorSlotsAndLinks() {
    TScopeDisplay d;
    // Horizontal cursors fill 32 slots in order. The 33rd request returns -1 and changes nothing.
    for (int i = 0; i < 32; ++i)
        QCOMPARE(d.AddHorizontalCursor(0, clRed, false, QString::number(i)), i);
    QCOMPARE(d.AddHorizontalCursor(0, clGreen, true, "extra"), -1);
    QCOMPARE(d.GetHorCursorRecord(31).ADCName, QString("31"));
    QCOMPARE(d.NumHorizontalCursors(), 32);
    d.ClearHorizontalCursors();
    QCOMPARE(d.NumHorizontalCursors(), 0);
    QCOMPARE(d.GetHorCursor(3), -1);
    // After clearing, slot 0 is handed out again.
    QCOMPARE(d.AddHorizontalCursor(0, clRed, true, ""), 0);

    // A zero-level cursor moves its channel's zero.
    d.SetHorCursor(0, 100);
    QCOMPARE(d.GetHorCursor(0), 100);
    QCOMPARE(d.GetChanZero(0), 100);
    d.SetHorCursor(-9, 7); // nearest slot
    QCOMPARE(d.GetHorCursor(0), 7);

    // A new vertical cursor starts at the middle sample: 1001 / 2 = 500. Its ChanNum keeps the -1
    // it was given.
    d.SetNumPoints(1001);
    QCOMPARE(d.AddVerticalCursor(-1, clGreen, "?t?y"), 0);
    QCOMPARE(d.GetVertCursor(0), 500);
    QCOMPARE(d.GetVertCursorRecord(0).ChanNum, -1);
    // 65 vertical slots, 0..64. A read of slot 100 is clamped to slot 64.
    for (int i = 1; i < 65; ++i)
        QCOMPARE(d.AddVerticalCursor(0, clBlack, ""), i);
    QCOMPARE(d.AddVerticalCursor(0, clBlack, ""), -1);
    QCOMPARE(d.GetVertCursor(100), d.GetVertCursor(64));

    // The same pair linked 33 times still fills links one at a time, up to 32.
    for (int i = 0; i < 33; ++i)
        d.LinkVerticalCursors(0, 1);
    QCOMPARE(d.NumVerticalCursorLinks(), 32);
    d.ClearVerticalCursors();
    QCOMPARE(d.NumVerticalCursorLinks(), 0);
    QCOMPARE(d.NumVerticalCursors(), 0);
    // A link to a free slot or to an index past 64 is not added.
    d.AddVerticalCursor(-1, clBlack, "");
    d.LinkVerticalCursors(0, 1);  // slot 1 free
    d.LinkVerticalCursors(0, 65); // out of range
    QCOMPARE(d.NumVerticalCursorLinks(), 0);
}

void ScopeDisplayTest::overlayLinePoints() {
    TScopeDisplay d;
    // Points added before any CreateLine are ignored.
    d.AddPointToLine(1, 2);
    QCOMPARE(d.LineCount(), 0);
    d.CreateLine(5, clRed, psDash, 2);
    for (int i = 0; i < 131073; ++i)
        d.AddPointToLine(static_cast<float>(i), 0);
    // 131073 points are added and 131071 are kept, which is the limit the test expects.
    QCOMPARE(d.LineCount(), 131071);
    // CreateLine starts a new, empty line, and the previous points are gone.
    d.CreateLine(0, clRed, psSolid, 1);
    QCOMPARE(d.LineCount(), 0);
}

void ScopeDisplayTest::overlayLineAndSelectionFrameDrawn() {
    Recorder r(1000);
    r.d->SetDisplayGrid(false);
    // The first paint sets up the screen image, and the line's segments are then drawn straight
    // onto it.
    r.d->Paint();
    r.d->CreateLine(0, clRed, psSolid, 1);
    r.d->AddPointToLine(100, 300);
    r.d->AddPointToLine(900, 300);
    // The new segment is on screen at once...
    const QRect row(r.X(100), r.Y(300), r.X(900) - r.X(100), 1);
    QCOMPARE(Count(r.d->GetScreenImage(), clRed, row), row.width());
    // ...and every paint draws the whole line again.
    r.d->Paint();
    QCOMPARE(Count(r.d->GetScreenImage(), clRed, row), row.width());
    // With channel 0 hidden, the line made by CreateLine(0, ...) is not drawn at all.
    r.d->SetChanVisible(0, false);
    r.d->Paint();
    QCOMPARE(Count(r.d->GetScreenImage(), clRed, r.d->GetScreenImage().rect()), 0);

    // The selection frame is a one-pixel red border: the full top row and right column of the 409
    // x 393 image, with nothing red inside.
    r.d->SetDisplaySelected(true);
    r.d->Paint();
    const QImage& img = r.d->GetScreenImage();
    QCOMPARE(Count(img, clRed, QRect(0, 0, 409, 1)), 409);
    QCOMPARE(Count(img, clRed, QRect(408, 0, 1, 393)), 393);
    QCOMPARE(Count(img, clRed, QRect(1, 1, 407, 391)), 0);
}

void ScopeDisplayTest::freshPaintLayoutAndButtons() {
    TScopeDisplay d;
    d.Paint();
    const TScopeChannel& c = d.GetChannel(0);
    // Layout at 200 x 150: the strip runs from y 4 and spans x 70..180, and the display rectangle
    // is inclusive, 0..199 by 0..149.
    QCOMPARE(c.Top, 4);
    QCOMPARE(c.Left, 70);
    QCOMPARE(c.Right, 180);
    QCOMPARE(d.TopOfDisplayArea(), 4);
    QCOMPARE(d.BottomOfDisplayArea(), c.Bottom);
    QCOMPARE(d.GetDisplayRect(), (TRect{0, 0, 199, 149}));
    // show/hide, four beside the strip, four under the time axis
    QCOMPARE(d.GetNumZoomButtons(), 9);
    const TZoomButton& show = d.GetZoomButton(0);
    QCOMPARE(show.ButtonType, TButtonType::ShowHide);
    // The show/hide button is an 11-pixel square at x 2, with its top at the strip's vertical
    // middle.
    QCOMPARE(show.Rect, (TRect{2, (c.Top + c.Bottom) / 2, 13, (c.Top + c.Bottom) / 2 + 11}));
    // The first zoom button starts at Right + 2, and the time-axis buttons end 2 pixels above the
    // bottom edge.
    QCOMPARE(d.GetZoomButton(1).Rect.Left, 182);
    QCOMPARE(d.GetZoomButton(1).ButtonType, TButtonType::Up);
    QCOMPARE(d.GetZoomButton(5).Rect, (TRect{88, 137, 99, 148}));
    QCOMPARE(d.GetZoomButton(8).ButtonType, TButtonType::Right);
    // Time-axis buttons belong to no channel.
    QCOMPARE(d.GetZoomButton(8).Chan, -1);
    // A visible channel's button shows a tick: its top-left glyph corner stays gray.
    const QImage& img = d.GetScreenImage();
    QCOMPARE(img.pixel(show.Rect.Left + 2, show.Rect.Top + 2), Rgb(clGray));
    // No data buffer is set, so the inside of the strip stays white.
    QCOMPARE(img.pixel(150, 40) & 0xFFFFFF, Rgb(clWhite) & 0xFFFFFF);

    // With all three kinds of button turned off, the next Paint builds an empty button table.
    d.SetZoomDisableHorizontal(true);
    d.SetZoomDisableVertical(true);
    d.SetDisableChannelVisibilityButton(true);
    d.Paint();
    QCOMPARE(d.GetNumZoomButtons(), 0);
}

void ScopeDisplayTest::buttonTableHoldsEveryChannel() {
    TScopeDisplay d;
    // Tall enough for all 32 strips to get their buttons.
    d.resize(600, 2000);
    d.SetNumChannels(32);
    d.Paint();
    // 32 show/hide + 32 x 4 + 4: every button is recorded and answers.
    QCOMPARE(d.GetNumZoomButtons(), 164);
    // The show/hide buttons come first, one for each channel in order, and the time-axis buttons
    // come last.
    QCOMPARE(d.GetZoomButton(31).ButtonType, TButtonType::ShowHide);
    QCOMPARE(d.GetZoomButton(31).Chan, 31);
    QCOMPARE(d.GetZoomButton(163).Chan, -1);
    QCOMPARE(d.GetZoomButton(163).ButtonType, TButtonType::Right);
    // Channel 20's zoom-in button narrows channel 20's range.
    int plus = -1;
    for (int i = 0; i < d.GetNumZoomButtons(); ++i) {
        if (d.GetZoomButton(i).Chan == 20 && d.GetZoomButton(i).ButtonType == TButtonType::Plus)
            plus = i;
    }
    QVERIFY(plus >= 0);
    const TRect r = d.GetZoomButton(plus).Rect;
    const float before = d.GetYMax(20) - d.GetYMin(20);
    // A press, click and release 5 pixels inside the button, in that order, act on channel 20
    // only.
    d.MouseDown(Qt::LeftButton, {}, r.Left + 5, r.Top + 5);
    d.Click();
    d.MouseUp(Qt::LeftButton, {}, r.Left + 5, r.Top + 5);
    QVERIFY(d.GetYMax(20) - d.GetYMin(20) < before);
}

void ScopeDisplayTest::hiddenChannelAndFractionName() {
    TScopeDisplay d;
    d.resize(409, 393);
    d.SetNumChannels(2);
    d.SetChanVisible(1, false);
    d.SetChanName(0, "Na/K");
    d.SetChanUnits(0, "mM");
    d.Paint();
    const int th = TextHeight(d);
    const TScopeChannel& c0 = d.GetChannel(0);
    const TScopeChannel& c1 = d.GetChannel(1);
    // A hidden strip is one text line plus one pixel tall, and starts that far below channel 0's
    // strip.
    QCOMPARE(c1.Bottom - c1.Top, th + 1);
    QCOMPARE(c1.Top, c0.Bottom + th + 1);
    // Two show/hide buttons, the zoom buttons of channel 0, the time axis.
    QCOMPARE(d.GetNumZoomButtons(), 2 + 4 + 4);
    const TZoomButton& b1 = d.GetZoomButton(1);
    QCOMPARE(b1.Chan, 1);
    // Each show/hide button sits at its own strip's vertical middle.
    QCOMPARE(b1.Rect.Top, (c1.Top + c1.Bottom) / 2);
    // A hidden channel's button shows a cross: white at the glyph's corner.
    const QImage& img = d.GetScreenImage();
    QCOMPARE(img.pixel(b1.Rect.Left + 2, b1.Rect.Top + 2), Rgb(clWhite));
    // no name or scale for the hidden strip
    QCOMPARE(Count(img, clBlack, QRect(14, c1.Top, 55, c1.Bottom - c1.Top)), 0);

    // "Na" above the middle, a line as wide as "Na" under it, "K" below.
    QFont f = d.font();
    f.setPointSize(8);
    QImage device(1, 1, QImage::Format_RGB32);
    const QFontMetrics fm(f, &device);
    const int yMid = (c0.Top + c0.Bottom) / 2;
    // The expected left edge of the name: 70 minus the advance of "Nax" minus 1, and not below 0.
    const int x = std::max(0, 70 - fm.horizontalAdvance("Nax") - 1);
    const int w = fm.horizontalAdvance("Na");
    // The bar under "Na" is solid black, one pixel tall on the middle row.
    QCOMPARE(Count(img, clBlack, QRect(x, yMid, w, 1)), w);
    QVERIFY(CountDark(img, QRect(x, yMid - th - 1, w, th)) > 0);
    QVERIFY(CountDark(img, QRect(x, yMid + 1, w, th)) > 0);
    // the units are not shown
    QCOMPARE(CountDark(img, QRect(0, yMid + th + 1, 69, th)), 0);
}

void ScopeDisplayTest::controlKeptInsideItsParent() {
    QWidget parent;
    parent.resize(500, 400);
    auto* d = new TScopeDisplay(&parent);
    d->move(0, 10);
    d->Paint();
    // Paint moves a control at x 0 to x 2 inside its parent and leaves y 10 alone.
    QCOMPARE(d->x(), 2);
    QCOMPARE(d->y(), 10);
}

void ScopeDisplayTest::grabShowsTraceWhereMapped() {
    Recorder r(1000);
    for (int i = 0; i < 1000; ++i)
        r.buf[i] = static_cast<std::int16_t>(std::lround(800 * std::sin(i * 0.02)));
    r.d->SetNumPoints(1000);
    r.d->SetChanName(0, "Vm");
    r.d->SetChanUnits(0, "mV");
    r.d->SetChanScale(0, 200.0f / 2047.0f);
    r.d->SetTScale(0.12f);
    r.d->SetTUnits("ms");
    r.d->AddHorizontalCursor(0, clRed, true, "");
    r.d->AddVerticalCursor(-1, clGreen, "?t?y");
    r.d->AddMarker(100, "Na 10 mM");
    // grab() renders through the widget's paint path. Converting to RGB32 makes the pixels compare
    // like the screen image's.
    const QImage img = r.d->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Saved in the binary directory so the picture can be looked at by hand.
    img.save(QStringLiteral(TAVREL_BINARY_DIR "/scope-grab.png"));
    QCOMPARE(img.size(), QSize(409, 393));
    int onTrace = 0;
    // Samples 10, 47, ..., 972, which is 27 samples. Each must have blue within one pixel of its
    // mapped point.
    for (int i = 10; i < 1000; i += 37) {
        const int x = r.X(i);
        const int y = r.Y(r.buf[i]);
        onTrace += Count(img, clBlue, QRect(x - 1, y - 1, 3, 3)) > 0;
    }
    QCOMPARE(onTrace, 27);
    // Background white inside the strip away from the trace, nothing blue off the strip.
    QCOMPARE(img.pixel(r.X(150), r.Y(-900)) & 0xFFFFFF, 0xFFFFFFu);
    // Columns 0..68 lie left of the strip, which starts at x 70, and 391..408 lie right of it.
    QCOMPARE(Count(img, clBlue, QRect(0, 0, 69, 393)), 0);
    QCOMPARE(Count(img, clBlue, QRect(391, 0, 18, 393)), 0);
}

void ScopeDisplayTest::traceLimitedToBuffer() {
    // The caller says the buffer holds 100 frames; NumPoints claims 1000.
    Recorder r(1000);
    std::fill(r.buf.begin(), r.buf.end(), std::int16_t(500));
    r.d->SetDataBuf(r.buf.data(), 100 * sizeof(std::int16_t));
    r.d->SetNumPoints(1000);
    r.d->Paint();
    const QImage& img = r.d->GetScreenImage();
    // The trace is drawn across the first 100 samples and nowhere right of X(99).
    QVERIFY(Count(img, clBlue, QRect(r.X(0), r.Y(500), r.X(99) - r.X(0), 1)) > 0);
    QCOMPARE(Count(img, clBlue, QRect(r.X(99) + 1, 0, 409, 393)), 0);
    // Within the block, the trace ends at the last valid point.
    r.d->SetDataBuf(r.buf.data(), r.buf.size() * sizeof(std::int16_t));
    // Full buffer, but NumPoints 500: the trace ends at index 499.
    r.d->SetNumPoints(500);
    r.d->Paint();
    QVERIFY(Count(img, clBlue, QRect(r.X(400), r.Y(500), r.X(499) - r.X(400), 1)) > 0);
    QCOMPARE(Count(img, clBlue, QRect(r.X(499) + 1, 0, 409, 393)), 0);
    r.d->SetDataBuf(r.buf.data(), 100 * sizeof(std::int16_t));
    r.d->SetNumPoints(1000);
    r.d->Paint();
    QCOMPARE(Count(img, clBlue, QRect(r.X(99) + 1, 0, 409, 393)), 0);
    // Two interleaved channels, the second one's samples beyond the end are skipped too.
    r.d->SetNumChannels(2);
    // 201 samples hold 100 whole frames and channel 0's value of frame 100. Nothing blue may
    // appear past X(100).
    r.d->SetDataBuf(r.buf.data(), 201 * sizeof(std::int16_t));
    r.d->Paint();
    QCOMPARE(Count(r.d->GetScreenImage(), clBlue, QRect(r.X(100) + 1, 0, 409, 393)), 0);
}

void ScopeDisplayTest::wideSamples() {
    // 32-bit samples, two channels interleaved; the block ends after 300 frames.
    std::vector<std::int32_t> buf(2 * 1000, 0);
    for (int i = 0; i < 1000; ++i) {
        buf[2 * i] = 700;
        // -100000 does not fit 16 bits. Channel 1 is hidden, so only channel 0's 700 is drawn.
        buf[2 * i + 1] = -100000;
    }
    TScopeDisplay d;
    d.resize(409, 393);
    d.SetNumBytesPerSample(4);
    d.SetNumChannels(2);
    d.SetChanVisible(1, false);
    d.SetMaxPoints(1000);
    d.SetXMax(999);
    d.SetYMin(0, -1024);
    d.SetYMax(0, 1023);
    // 600 int32 values make 300 frames of two channels.
    d.SetDataBuf(buf.data(), 600 * sizeof(std::int32_t));
    d.SetNumPoints(1000);
    d.SetDisplayGrid(false);
    d.Paint();
    const QImage& img = d.GetScreenImage();
    const int y = d.YToScreenCoord(0, 700);
    const int x299 = d.XToScreenCoord(0, 299);
    // The row at 700 is blue from x 71 to X(299), allowing one pixel short.
    QVERIFY(Count(img, clBlue, QRect(71, y, x299 - 71, 1)) >= x299 - 72);
    QCOMPARE(Count(img, clBlue, QRect(x299 + 1, 0, 409, 393)), 0);
}

void ScopeDisplayTest::exposeCopiesUntilInvalidated() {
    Recorder r(1000);
    std::fill(r.buf.begin(), r.buf.end(), std::int16_t(300));
    r.d->SetNumPoints(1000);
    // grab() triggers a paint, so the trace appears without calling Paint().
    QImage img = r.d->grab().toImage();
    QVERIFY(Count(img, clBlue, img.rect()) > 300);
    // A property write repaints nothing by itself: an expose shows the same picture.
    r.d->SetChanColor(0, clRed);
    img = r.d->grab().toImage();
    QCOMPARE(Count(img, clRed, img.rect()), 0);
    // Invalidate makes the next expose paint again, now with the red trace.
    r.d->Invalidate();
    img = r.d->grab().toImage();
    QVERIFY(Count(img, clRed, img.rect()) > 300);
    QCOMPARE(Count(img, clBlue, img.rect()), 0);
}

void ScopeDisplayTest::newPointsDrawOnlyNewSegments() {
    Recorder r(10, 200, 200);
    const std::int16_t v[12] = {0, 1000, -1000, 1000, -1000, 0, 0, 0, 0, 0, 900, 900};
    // The buffer grows to 12 samples against a window of 0..9, and is passed again after the
    // reassignment.
    r.buf.assign(v, v + 12);
    r.d->SetDataBuf(r.buf.data(), r.buf.size() * sizeof(std::int16_t));
    r.d->SetDisplayGrid(false);
    r.d->Paint();
    const QImage& img = r.d->GetScreenImage();
    // Blue strictly between two samples' columns, with a pixel trimmed at each end so the
    // endpoints of neighbouring segments do not count.
    auto blueBetween = [&](int i0, int i1) {
        return Count(img, clBlue, QRect(r.X(i0) + 1, 0, r.X(i1) - r.X(i0) - 2, 200));
    };
    // NumPoints was never set, so the first Paint draws no trace.
    QCOMPARE(Count(img, clBlue, img.rect()), 0);

    // One point makes no segment. Each further point adds only the segment that ends at it, and
    // NumPoints follows the count given.
    r.d->DisplayNewPoints(1);
    QCOMPARE(Count(img, clBlue, img.rect()), 0);
    r.d->DisplayNewPoints(2);
    QVERIFY(blueBetween(0, 1) > 0);
    QCOMPARE(blueBetween(1, 2), 0);
    r.d->DisplayNewPoints(3);
    QVERIFY(blueBetween(1, 2) > 0);
    QCOMPARE(blueBetween(2, 3), 0);
    QCOMPARE(r.d->NumPoints(), 3);

    // Fewer points than before: a new page, nothing drawn until the next paint.
    const QImage before = img.copy();
    r.d->DisplayNewPoints(2);
    QCOMPARE(r.d->GetScreenImage(), before);

    // Points beyond XMax map right of the strip and are skipped.
    r.d->Paint();
    // Indices 10 and 11 lie past XMax 9. Nothing is drawn right of the strip, and nothing appears
    // near X(8) at the 900 level.
    r.d->DisplayNewPoints(12);
    const int right = r.d->GetChannel(0).Right;
    QCOMPARE(Count(r.d->GetScreenImage(), clBlue, QRect(right + 1, 0, 200, 200)), 0);
    QVERIFY(Count(r.d->GetScreenImage(), clBlue, QRect(r.X(8), r.Y(900) - 1, 4, 3)) == 0);

    // A hidden channel gets no segments.
    r.d->SetChanVisible(0, false);
    // With the channel hidden and no points, new points draw nothing for it.
    r.d->SetNumPoints(0);
    r.d->Paint();
    r.d->DisplayNewPoints(5);
    QCOMPARE(Count(r.d->GetScreenImage(), clBlue, img.rect()), 0);
}

void ScopeDisplayTest::verticalCursorAtWindowEnd() {
    Recorder r(1000);
    r.d->AddVerticalCursor(-1, clGreen, "");
    // Halfway between the top of the display area and y 300, a row the cursor line must cross.
    const int mid = (r.d->TopOfDisplayArea() + 300) / 2;
    // A cursor at XMax, 999, is not drawn. At 998 it is drawn as a tall vertical line.
    r.d->SetVertCursor(0, 999);
    r.d->Paint();
    QCOMPARE(Count(r.d->GetScreenImage(), clGreen, QRect(0, 0, 409, 393)), 0);
    r.d->SetVertCursor(0, 998);
    r.d->Paint();
    const int x = r.X(998);
    QCOMPARE(Count(r.d->GetScreenImage(), clGreen, QRect(x, mid, 1, 1)), 1);
    QVERIFY(Count(r.d->GetScreenImage(), clGreen, QRect(x, 4, 1, 300)) > 250);
}

void ScopeDisplayTest::cursorLayerMatchesFullPaint() {
    Recorder r(1000);
    for (int i = 0; i < 1000; ++i)
        r.buf[i] = static_cast<std::int16_t>((i % 100) * 10 - 500);
    r.d->SetNumPoints(1000);
    // (A zero-level cursor would move the scale's labels, which only a full paint redraws.)
    r.d->AddHorizontalCursor(0, clRed, false, "level");
    r.d->AddVerticalCursor(-1, clGreen, "?t?y");
    r.d->AddVerticalCursor(-1, clNavy, "");
    r.d->LinkVerticalCursors(0, 1);
    r.d->Paint();

    // The background without cursors: the trace, no cursor colours.
    const QImage back = r.d->GetBackBitmap().copy();
    QVERIFY(Count(back, clBlue, back.rect()) > 300);
    QCOMPARE(Count(back, clGreen, back.rect()), 0);

    // A drag step shows what a full paint with the cursors there would show.
    // New data and a paint in between: the next drag step draws over the new trace.
    for (int pos : {100, 733, 998}) {
        for (int i = 0; i < 1000; ++i)
            r.buf[i] = static_cast<std::int16_t>(((i + pos) % 100) * 10 - 500);
        r.d->Paint();
        r.d->SetVertCursor(1, pos);
        r.d->SetHorCursor(0, -200);
        r.d->ComposeCursorLayer();
        const QImage composed = r.d->GetScreenImage().copy();
        r.d->Paint();
        QCOMPARE(composed, r.d->GetScreenImage());
    }
}

void ScopeDisplayTest::readoutsReadTheBuffer() {
    Recorder r(1000);
    r.buf[250] = 100;
    r.buf[600] = -400;
    r.d->SetNumPoints(1000);
    r.d->SetChanUnits(0, "mV");
    // The numbers fit t = (index + XOffset) × TScale for ?t: (250 + 100) × 0.1 = 35. For ?t0 and
    // ?y0 they fit differences from cursor 0: (600 − 250) × 0.1 = 35 and (−400 − 100) × 0.5 =
    // −250.
    r.d->SetChanScale(0, 0.5f);
    r.d->SetTScale(0.1f);
    r.d->SetXOffset(100);
    const int c0 = r.d->AddVerticalCursor(-1, clGreen, "?t?y");
    const int c1 = r.d->AddVerticalCursor(-1, clNavy, "?t0?y0");
    r.d->SetVertCursor(c0, 250);
    r.d->SetVertCursor(c1, 600);
    QCOMPARE(r.d->GetVertCursorReadout(c0, 0), QString("t=    35,     50 mV"));
    QCOMPARE(r.d->GetVertCursorReadout(c1, 0), QString("t=    35,   -250 mV"));
    // Where nothing is recorded no value is shown: past the end of the block, past MaxPoints
    // even inside the block, past NumPoints, without a buffer.
    r.d->SetDataBuf(r.buf.data(), 500 * sizeof(std::int16_t));
    QCOMPARE(r.d->GetVertCursorReadout(c1, 0), QString("t=    35"));
    QCOMPARE(r.d->GetVertCursorReadout(c0, 0), QString("t=    35,     50 mV"));
    r.d->SetDataBuf(r.buf.data(), r.buf.size() * sizeof(std::int16_t));
    // MaxPoints 600 excludes index 600 even though the block holds it.
    r.d->SetMaxPoints(600);
    QCOMPARE(r.d->GetVertCursorReadout(c1, 0), QString("t=    35"));
    r.d->SetMaxPoints(1000);
    // NumPoints 400 excludes 600 but not 250.
    r.d->SetNumPoints(400);
    QCOMPARE(r.d->GetVertCursorReadout(c0, 0), QString("t=    35,     50 mV"));
    QCOMPARE(r.d->GetVertCursorReadout(c1, 0), QString("t=    35"));
    r.d->SetNumPoints(1000);
    // With no buffer, no value is shown.
    r.d->SetDataBuf(nullptr, 0);
    QCOMPARE(r.d->GetVertCursorReadout(c0, 0), QString("t=    35"));
    // A channel the cursor does not read shows nothing.
    r.d->SetChanVisible(0, false);
    // Hidden channel 0, and a channel index past the only channel, both give an empty string.
    QCOMPARE(r.d->GetVertCursorReadout(c0, 0), QString());
    QCOMPARE(r.d->GetVertCursorReadout(c0, 1), QString());
}

void ScopeDisplayTest::linksBetweenCursors() {
    Recorder r(1000);
    r.d->SetNumChannels(2);
    r.d->SetChanVisible(1, false);
    r.d->SetDisplayGrid(false);
    const int a = r.d->AddVerticalCursor(-1, clNavy, "");
    const int b = r.d->AddVerticalCursor(-1, clGreen, "");
    r.d->SetVertCursor(a, 200);
    r.d->SetVertCursor(b, 800);
    r.d->LinkVerticalCursors(a, b);
    r.d->Paint();
    // The link row lies half a text height below the bottom of the display area.
    const int y = TextHeight(*r.d) / 2 + r.d->BottomOfDisplayArea();
    const int x0 = r.X(200);
    const int x1 = r.X(800);
    const QImage& img = r.d->GetScreenImage();
    // The link is drawn in the first cursor's colour between the two cursors, allowing one missing
    // pixel.
    QVERIFY(Count(img, clNavy, QRect(x0 + 1, y, x1 - x0 - 1, 1)) >= x1 - x0 - 2);
    QCOMPARE(Count(img, clNavy, QRect(x0, y - 3, 1, 6)), 6); // empty template: a tick
    QCOMPARE(Count(img, clNavy, QRect(x1, y - 3, 1, 6)), 6);

    // A link whose first cursor belongs to a hidden channel is not drawn.
    r.d->ClearVerticalCursors();
    // Cursor h belongs to channel 1, which is hidden. The link is stored but neither it nor h is
    // drawn.
    const int h = r.d->AddVerticalCursor(1, clNavy, "");
    const int v = r.d->AddVerticalCursor(-1, clGreen, "");
    r.d->SetVertCursor(h, 200);
    r.d->SetVertCursor(v, 800);
    r.d->LinkVerticalCursors(h, v);
    QCOMPARE(r.d->NumVerticalCursorLinks(), 1);
    r.d->Paint();
    QCOMPARE(Count(r.d->GetScreenImage(), clNavy, QRect(0, 0, 409, 393)), 0);
}

void ScopeDisplayTest::zeroLevelCursor() {
    Recorder r(1000);
    r.d->AddHorizontalCursor(0, clRed, true, "");
    r.d->SetHorCursor(0, 100);
    r.d->Paint();
    QCOMPARE(r.d->GetChanZero(0), 100);
    // A zero-level cursor at 100 draws red across the strip, and sets the zero to 100 during
    // Paint.
    QVERIFY(Count(r.d->GetScreenImage(), clRed, QRect(70, r.Y(100), 320, 1)) > 100);
    QCOMPARE(Count(r.d->GetScreenImage(), clGreen, QRect(70, 0, 320, 393)), 0);

    // Fixed zero levels force the cursor and the zero to 0, and the cursor is then drawn green,
    // not red.
    r.d->SetFixZeroLevels(true);
    r.d->Paint();
    QCOMPARE(r.d->GetHorCursor(0), 0);
    QCOMPARE(r.d->GetChanZero(0), 0);
    QVERIFY(Count(r.d->GetScreenImage(), clGreen, QRect(70, r.Y(0), 320, 1)) > 100);
    QCOMPARE(Count(r.d->GetScreenImage(), clRed, QRect(70, 0, 320, 393)), 0);

    // Outside the window the cursor is not drawn and does not move the zero.
    r.d->SetFixZeroLevels(false);
    r.d->SetHorCursor(0, 100);
    r.d->SetChanZero(0, 5);
    // With YMin 200 the cursor at 100 lies below the window, so the zero set to 5 stays.
    r.d->SetYMin(0, 200);
    r.d->Paint();
    QCOMPARE(r.d->GetChanZero(0), 5);
}

void ScopeDisplayTest::zeroAveragingMarks() {
    Recorder r(1000);
    r.d->SetNumPoints(1000);
    // Averaging starts at sample 100. With the default ChanZeroAvg of 20 it covers 100..119.
    r.d->SetChanZeroAt(0, 100);
    r.d->SetChanZero(0, -500);
    r.d->SetDisplayGrid(false);
    r.d->Paint();
    const QImage& img = r.d->GetScreenImage();
    const int c = r.Y(-500);
    for (int x : {r.X(100), r.X(119)})
        QCOMPARE(Count(img, clNavy, QRect(x, c - 15, 1, 30)), 30);
    QCOMPARE(Count(img, clNavy, QRect(r.X(100) + 1, c - 15, r.X(119) - r.X(100) - 1, 30)), 0);
}

void ScopeDisplayTest::storageModeKeepsSweeps() {
    Recorder r(1000);
    r.d->SetNumPoints(1000);
    r.d->SetDisplayGrid(false);
    r.d->SetStorageMode(true);
    // Three sweeps at -600, 0 and 600. Earlier sweeps are kept in aqua and the latest is drawn
    // blue.
    const int levels[3] = {-600, 0, 600};
    for (int k = 0; k < 3; ++k) {
        std::fill(r.buf.begin(), r.buf.end(), static_cast<std::int16_t>(levels[k]));
        r.d->SetRecordNumber(k + 1);
        r.d->Paint();
    }
    const QImage& img = r.d->GetScreenImage();
    QVERIFY(Count(img, clAqua, QRect(70, r.Y(-600), 320, 1)) > 300);
    QVERIFY(Count(img, clAqua, QRect(70, r.Y(0), 320, 1)) > 300);
    QVERIFY(Count(img, clBlue, QRect(70, r.Y(600), 320, 1)) > 300);
    QCOMPARE(Count(img, clAqua, QRect(70, r.Y(600), 320, 1)), 0);
    // The caller's samples are those of the last sweep.
    QVERIFY(std::all_of(r.buf.begin(), r.buf.end(), [](std::int16_t s) { return s == 600; }));

    // Writing the mode again forgets the stored sweeps.
    r.d->SetStorageMode(true);
    r.d->Paint();
    QCOMPARE(Count(r.d->GetScreenImage(), clAqua, QRect(0, 0, 409, 393)), 0);

    // The storage file exists while the display lives, its name starts "SCD", and destroying the
    // display removes it.
    const QString file = r.d->StorageFileName();
    QVERIFY(!file.isEmpty());
    QVERIFY(QFile::exists(file));
    QVERIFY(QFileInfo(file).fileName().startsWith("SCD"));
    r.d.reset();
    QVERIFY(!QFile::exists(file));
}

void ScopeDisplayTest::cursorChangeEvent() {
    Recorder r(1000);
    int calls = 0;
    r.d->SetOnCursorChange([&calls](TScopeDisplay*) { ++calls; });
    // A Paint fires the cursor-change callback once. While CursorChangeInProgress is set, a Paint
    // does not fire it.
    r.d->Paint();
    QCOMPARE(calls, 1);
    r.d->SetCursorChangeInProgress(true);
    r.d->Paint();
    QCOMPARE(calls, 1);
    r.d->SetCursorChangeInProgress(false);

    r.d->AddVerticalCursor(-1, clGreen, "");
    r.d->SetVertCursor(0, 997);
    // The cursor just added is the one moved. 997 + 5 is held to XMax 999 and fires the callback.
    // 1 - 5 is held to 0.
    r.d->MoveActiveVerticalCursor(5);
    QCOMPARE(r.d->GetVertCursor(0), 999);
    QCOMPARE(calls, 2);
    r.d->SetVertCursor(0, 1);
    r.d->MoveActiveVerticalCursor(-5);
    QCOMPARE(r.d->GetVertCursor(0), 0);
}

void ScopeDisplayTest::markersAlternate() {
    Recorder r(1000);
    r.d->SetZoomDisableHorizontal(true);
    // Two markers at the same sample: one is drawn on the bottom text row and the other on the row
    // above it.
    r.d->AddMarker(500, "M");
    r.d->AddMarker(500, "M");
    r.d->Paint();
    const int th = TextHeight(*r.d);
    const QImage& img = r.d->GetScreenImage();
    const int x = r.X(500);
    QVERIFY(CountDark(img, QRect(x, 393 - th, th, th)) > 0);
    QVERIFY(CountDark(img, QRect(x, 393 - 2 * th, th, th)) > 0);
    // Clearing removes both, and the next Paint leaves those rows free of text.
    r.d->ClearMarkers();
    r.d->Paint();
    QCOMPARE(CountDark(r.d->GetScreenImage(), QRect(x, 393 - 2 * th, th, 2 * th)), 0);
}

void ScopeDisplayTest::degenerateControlsDoNotTrap() {
    // 90 wide: Right = Left, a zero x scale. 30 high: negative strip height.
    for (QSize size : {QSize(90, 393), QSize(409, 30), QSize(1, 1)}) {
        Recorder r(1000, size.width(), size.height());
        r.d->SetNumPoints(1000);
        r.d->AddVerticalCursor(-1, clGreen, "?t?y?i");
        r.d->AddHorizontalCursor(0, clRed, true, "zero");
        r.d->SetNumChannels(3);
        r.d->Paint();
        r.d->DisplayNewPoints(1000);
        // Even a 1 x 1 request ends at least 2 x 2 once painted.
        QVERIFY(r.d->width() >= 2 && r.d->height() >= 2);
    }
    // NumPoints far beyond a small buffer, with a readout cursor past its end.
    Recorder r(1000);
    // 10 bytes hold 5 samples, while NumPoints is set to its upper limit and the readout cursor
    // sits at 900.
    r.d->SetDataBuf(r.buf.data(), 10);
    r.d->SetNumPoints(16777215);
    r.d->AddVerticalCursor(-1, clGreen, "?y");
    r.d->SetVertCursor(0, 900);
    r.d->Paint();
    r.d->DisplayNewPoints(16777215);
}

QTEST_MAIN(ScopeDisplayTest)
#include "ScopeDisplayTest.moc"
