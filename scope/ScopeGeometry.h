// Chart geometry as plain data: the channel and cursor record, button and rectangle records, and
// the pure functions that map samples to pixels, lay out the strips, place ticks and buttons and
// build cursor readouts. Depends on Qt Core (QString) and text/ only; no painting here.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace tavrel::scope {

// A colour as 0x00BBGGRR (red in the lowest byte).
using TColor = std::uint32_t;

constexpr TColor RGBColor(int r, int g, int b) {
    return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int RedOf(TColor c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int GreenOf(TColor c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int BlueOf(TColor c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

constexpr TColor clBlack = RGBColor(0, 0, 0);
constexpr TColor clWhite = RGBColor(255, 255, 255);
constexpr TColor clGray = RGBColor(128, 128, 128);
constexpr TColor clSilver = RGBColor(192, 192, 192);
constexpr TColor clBlue = RGBColor(0, 0, 255);
constexpr TColor clNavy = RGBColor(0, 0, 128);
constexpr TColor clRed = RGBColor(255, 0, 0);
constexpr TColor clGreen = RGBColor(0, 128, 0);
constexpr TColor clAqua = RGBColor(0, 255, 255);

// Pen styles in the order callers number them (CreateLine's iStyle).
enum TPenStyle {
    psSolid,
    psDash,
    psDot,
    psDashDot,
    psDashDotDot,
    psClear,
    psInsideFrame,
    psUserStyle,
    psAlternate
};

// A rectangle with all four edges inclusive, in pixels.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool Contains(int x, int y) const { return Left <= x && x <= Right && Top <= y && y <= Bottom; }
    bool operator==(const TRect&) const = default;
};

// One record for a display channel and for a cursor. For a channel: the window (xMin..xMax
// samples, yMin..yMax ADC units at the bottom/top of the strip), its pixel strip and scales, and
// calibration. For a cursor: a copy of a channel's geometry plus Position, ChanNum, ZeroLevel,
// and ADCName as its label or readout template.
struct TScopeChannel {
    float xMin = 0;
    float xMax = 0;
    float yMin = 0;
    float yMax = 0;
    float xScale = 0; // pixels per sample, written by the layout
    float yScale = 0; // pixels per ADC unit, rewritten by every y mapping
    int Left = 0;
    int Right = 0;
    int Top = 0;
    int Bottom = 0;
    QString ADCUnits;
    QString ADCName;
    float ADCScale = 0; // calibrated units per ADC unit
    int ADCZero = 0;
    int ADCZeroAt = 0; // first sample of the zero-level averaging region, -1 for none
    float CalBar = 0;
    bool InUse = false; // channel visible, or cursor slot occupied
    int ADCOffset = 0;  // position of the channel's sample within an interleaved frame
    TColor color = 0;
    int Position = 0; // cursor: ADC value (horizontal) or sample index (vertical)
    int ChanNum = 0;  // cursor: its channel; -1 for a vertical cursor across all channels
    bool ZeroLevel = false;
    float YSize = 0; // relative weight of the strip's height
};

// A point of the overlay line, in samples and ADC units.
struct TLinePoint {
    float x = 0;
    float y = 0;
};

// The kinds of the small buttons; the numbers are the ones the chart has always used.
enum class TButtonType : int {
    Plus = 0,
    Minus = 1,
    Up = 2,
    Down = 3,
    Left = 4,
    Right = 5,
    ShowHide = 6
};

// A small button drawn beside a strip or under the time axis, with its hit rectangle.
struct TZoomButton {
    TRect Rect;
    TButtonType ButtonType = TButtonType::Plus;
    int Chan = 0; // -1 for the time axis
};

constexpr int MaxChannels = 32;
constexpr int MaxHorCursors = 32;
constexpr int MaxVertCursors = 65;
constexpr int MaxVerticalCursorLinks = 32;
// Every button of a full chart: a show/hide and four zoom buttons per channel, and the four of
// the time axis. One spare slot follows.
constexpr int MaxZoomButtons = MaxChannels * 5 + 4;
constexpr int ZoomButtonSize = 12;
constexpr int MaxLinePoints = 131072;
constexpr int PolylineBatch = 16000; // a trace is drawn in polylines of at most 16001 points
constexpr int StorageSlots = 200;    // slot 0 holds the current data, 1..199 stored sweeps
constexpr int MaxPointsLimit = 16777215;

// Nearest integer, ties to even; NaN gives 0 and out-of-range values saturate, so a zero
// scale never turns into undefined behaviour.
int NearestInt(double v);

// Value raised to Lo, then lowered to Hi (so with Lo > Hi the result is Hi).
int IntLimitTo(int Value, int Lo, int Hi);

// Pixels per sample of a record for the display's x window: (Right - Left) / (xMax - xMin),
// held as a float.
float XPixelsPerSample(const TScopeChannel& rec, int xMin, int xMax);

// The four mappings. The y mappings rewrite rec.yScale as they always have.
int XToCanvasCoord(const TScopeChannel& rec, int xMin, int xMax, float x);
int CanvasToXCoord(const TScopeChannel& rec, int xMin, int xMax, int X);
float CanvasToXExact(const TScopeChannel& rec, int xMin, int xMax, int X);
int YToCanvasCoord(TScopeChannel& rec, float y);          // limited to Top..Bottom
int YToCanvasCoordUnclamped(TScopeChannel& rec, float y); // not limited
int CanvasToYCoord(TScopeChannel& rec, int Y);
float CanvasToYExact(TScopeChannel& rec, int Y);

// The x mapping with its scale taken once, for loops over many samples; same results as
// XToCanvasCoord.
struct XMapping {
    double s = 0;
    int left = 0;
    int xMin = 0;
    XMapping(const TScopeChannel& rec, int xMin, int xMax);
    int operator()(double x) const { return NearestInt((x - xMin) * s + left); }
};

// The clamped y mapping with its scale taken once; construct it on the record to leave the
// record's yScale as YToCanvasCoord would.
struct YMapping {
    double scale = 0;
    int top = 0;
    int bottom = 0;
    double yMin = 0;
    explicit YMapping(TScopeChannel& rec);
    int operator()(double y) const {
        int p = NearestInt(bottom - (y - yMin) * scale);
        if (p > bottom)
            p = bottom;
        if (p < top)
            p = top;
        return p;
    }
};

// The samples of one pixel column of a long trace: the first, the lowest, the highest and the
// last, in that column's order.
struct ColumnRun {
    int first = 0;
    int min = 0;
    int max = 0;
    int last = 0;
};
// Channel samples begin..end-1 (end > begin) of an interleaved block: element i x stride +
// offset. The caller has checked that they lie inside the block.
template <class Sample>
ColumnRun RunOf(const Sample* data, long long begin, long long end, long long stride, int offset) {
    const Sample* p = data + begin * stride + offset;
    const long long count = end - begin;
    Sample lo = p[0];
    Sample hi = p[0];
    if (stride == 1) {
        // Lanes of fixed width, free of branches: the compiler turns the inner loop into vector
        // minimum and maximum even at -O2, where a plain loop stays one sample per step.
        constexpr int Lanes = 32 / sizeof(Sample);
        long long k = 1;
        if (count > 2 * Lanes) {
            Sample los[Lanes];
            Sample his[Lanes];
            for (int j = 0; j < Lanes; ++j)
                los[j] = his[j] = p[0];
            for (; k + Lanes <= count; k += Lanes) {
                for (int j = 0; j < Lanes; ++j) {
                    const Sample v = p[k + j];
                    los[j] = v < los[j] ? v : los[j];
                    his[j] = v > his[j] ? v : his[j];
                }
            }
            for (int j = 0; j < Lanes; ++j) {
                lo = los[j] < lo ? los[j] : lo;
                hi = his[j] > hi ? his[j] : hi;
            }
        }
        for (; k < count; ++k) {
            lo = p[k] < lo ? p[k] : lo;
            hi = p[k] > hi ? p[k] : hi;
        }
    } else {
        for (long long k = 1; k < count; ++k) {
            const Sample v = p[k * stride];
            lo = v < lo ? v : lo;
            hi = v > hi ? v : hi;
        }
    }
    return {static_cast<int>(p[0]), static_cast<int>(lo), static_cast<int>(hi),
            static_cast<int>(p[(count - 1) * stride])};
}

// What the layout found; the strips and scales are written into the records.
struct LayoutResult {
    int TopOfDisplayArea = 4;
    int BottomOfDisplayArea = 0;
    int LastVisible = 0; // last visible channel, 0 when none is visible
};

// Shares the control's height among channels 0..numChannels-1 and copies the geometry into the
// cursors in use. xMax is widened to xMin + 1 when equal (stored through the reference), as is
// a visible channel's yMax. rightReserve pixels are kept free right of the strips (a legend
// beside them). textHeight is the height of "X" in the display font. Overlaid, every
// channel gets the one strip a single visible channel would have, so traces lie over each other.
LayoutResult LayoutChannels(TScopeChannel* channels, int numChannels, int xMin, int& xMax,
                            int width, int height, int textHeight, TScopeChannel* horCursors,
                            int numHorCursors, TScopeChannel* vertCursors, int numVertCursors,
                            bool overlaid = false, int rightReserve = 0);

// Tick spacing for an axis from lo to hi (hi != lo): ticks at first, first + step, ... (n of
// them). n is 0 when the range cannot be divided (not finite, or too narrow for a float step).
struct Ticks {
    float step = 0;
    float first = 0;
    int n = 0;
};
Ticks TickRule(float lo, float hi);

// A tick of an axis: its pixel position and its label (empty for none).
struct TickMark {
    int pos = 0;
    QString label;
};
// The y scale of a visible channel (ADCScale already non-zero): tick pixel rows from the
// bottom tick up; only the lowest and the highest carry a label ("%6.5g").
std::vector<TickMark> YScaleTicks(TScopeChannel& ch, char decimalSeparator);
// The time axis under the strips: tick pixel columns for the window xMin..xMax shifted by
// xOffset; every tick labelled "%.4g", the last one with the time units.
std::vector<TickMark> TimeAxisTicks(int xMin, int xMax, int xOffset, float tScale,
                                    const QString& tUnits, int left, int right,
                                    char decimalSeparator);

// A time label: "%.4g", but plain digits where that would use exponent notation and the
// digits fit in seven characters (11940, not 1.194E004).
QString TimeLabel(double t, char decimalSeparator);
// The left edge of a label centred on a tick, moved so that it stays inside 0..chartWidth-1.
int LabelLeft(int centre, int textWidth, int chartWidth);
// Which of an axis' labels a narrow chart shows: every step-th, counted back from the last (which
// carries the units), with the smallest step at which no two shown labels (left edges and widths
// in axis order) come closer than `gap` pixels. 1 when all fit.
int LabelStep(const std::vector<int>& lefts, const std::vector<int>& widths, int gap);

// Positions of the buttons, in the order they are drawn.
struct ButtonPlace {
    int X = 0;
    int Y = 0;
    TButtonType ButtonType = TButtonType::Plus;
};
// The show/hide button of a strip.
ButtonPlace VisibilityButton(const TScopeChannel& ch);
// The four buttons right of a visible strip: up, plus, minus, down.
std::vector<ButtonPlace> ChannelZoomButtons(const TScopeChannel& ch);
// The four time-axis buttons: left, plus, minus, right, centred at the bottom.
std::vector<ButtonPlace> TimeAxisButtons(int clientWidth, int height);

// Everything a vertical cursor's readout under one channel needs.
struct ReadoutValues {
    bool showTime = false; // the channel is the last visible one read by the cursor
    int position = 0;      // the cursor's sample index
    int position0 = 0;     // that of vertical cursor 0
    int xOffset = 0;
    float tScale = 1;
    int v = 0;    // the channel's sample at position
    int vRef = 0; // at position0
    int adcZero = 0;
    float adcScale = 1;
    QString units;
    bool hasValue = true; // false where nothing is recorded: the value is left out
};
// Expands the codes ?t0 ?t ?i ?y0 ?y ?r of a readout template (letter case ignored): the
// template's other text first, then the values, separated by ", " or, where the decimal
// separator is a comma, by "; " (so "t= 60,12; 0 mV" cannot be read as three numbers).
QString CursorReadout(const QString& templ, const ReadoutValues& r, char decimalSeparator);

// Text as it may be drawn anywhere: control characters (U+0000..U+001F, U+007F..U+009F),
// noncharacters U+FFFE/U+FFFF and unpaired surrogates become U+FFFD. Marker texts and names come
// from files, and a vector picture of them must stay well-formed XML.
QString DrawableText(const QString& s);

// The time in a label, a channel's calibrated value: the program's number formats as QString.
QString FormatQ(const char* format, double value, char decimalSeparator);
QString FormatQ(const char* format, double value, const QString& units, char decimalSeparator);

} // namespace tavrel::scope
