/*
 * Maps samples and ADC values to canvas pixels and back, shares the control's height among channel
 * strips, places axis ticks and small buttons, and builds readout and label text. LayoutChannels
 * writes each channel record's strip edges, windows and scales, and then copies that geometry into
 * the cursor records, so cursors reflect the channels as they were at that call. The y mappings
 * recompute and store yScale on the record on every call, which is why they take a mutable record.
 * Formatting goes through text::Format with the caller's decimal separator, then into QString.
 */
#include "ScopeGeometry.h"

#include "Format.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavrel::scope {

// NaN gives 0, and values beyond the int range saturate before the cast, so the cast never sees an
// unrepresentable value. Under the default rounding mode 2.5 gives 2, 3.5 gives 4, and 1e20 gives
// the int maximum.
int NearestInt(double v) {
    if (std::isnan(v))
        return 0;
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    if (v <= lo)
        return std::numeric_limits<int>::min();
    if (v >= hi)
        return std::numeric_limits<int>::max();
    // The default rounding mode rounds halves to even.
    return static_cast<int>(std::nearbyint(v));
}

int IntLimitTo(int Value, int Lo, int Hi) {
    if (Value < Lo)
        Value = Lo;
    if (Value > Hi)
        Value = Hi;
    return Value;
}

// The scale is computed in double and held as a float, so XMapping and the per-call mappings share
// the same rounded value. Example: Left 70, Right 570, window 0..1000 gives 0.5 pixels per sample.
// LayoutChannels widens an empty window so that the divisor is not zero.
float XPixelsPerSample(const TScopeChannel& rec, int xMin, int xMax) {
    return static_cast<float>(static_cast<double>(rec.Right - rec.Left) /
                              (static_cast<double>(xMax) - xMin));
}

int XToCanvasCoord(const TScopeChannel& rec, int xMin, int xMax, float x) {
    const double s = XPixelsPerSample(rec, xMin, xMax);
    // With the example scale, x = 250 gives (250 - 0) * 0.5 + 70 = 195.
    return NearestInt((static_cast<double>(x) - xMin) * s + rec.Left);
}

// The inverse of XToCanvasCoord without rounding: X = 195 gives (195 - 70) / 0.5 + 0 = 250.
float CanvasToXExact(const TScopeChannel& rec, int xMin, int xMax, int X) {
    const double s = XPixelsPerSample(rec, xMin, xMax);
    return static_cast<float>((static_cast<double>(X) - rec.Left) / s + xMin);
}

int CanvasToXCoord(const TScopeChannel& rec, int xMin, int xMax, int X) {
    const double s = XPixelsPerSample(rec, xMin, xMax);
    return NearestInt((static_cast<double>(X) - rec.Left) / s + xMin);
}

// Pixels per ADC unit. Example: Top 4, Bottom 204, yMin -100, yMax 100 gives 200 / 200 = 1.0.
static void SetYScale(TScopeChannel& rec) {
    rec.yScale = static_cast<float>(static_cast<double>(rec.Bottom - rec.Top) /
                                    (static_cast<double>(rec.yMax) - rec.yMin));
}

int YToCanvasCoordUnclamped(TScopeChannel& rec, float y) {
    SetYScale(rec);
    // Y grows upwards, so yMin lands on Bottom. With the example scale, y = 50 gives 204 - 150 * 1
    // = 54.
    return NearestInt(rec.Bottom - (static_cast<double>(y) - rec.yMin) * rec.yScale);
}

int YToCanvasCoord(TScopeChannel& rec, float y) {
    int p = YToCanvasCoordUnclamped(rec, y);
    // Values outside the window are drawn on the strip's edge rather than over a neighbouring
    // strip.
    if (p > rec.Bottom)
        p = rec.Bottom;
    if (p < rec.Top)
        p = rec.Top;
    return p;
}

float CanvasToYExact(TScopeChannel& rec, int Y) {
    SetYScale(rec);
    return static_cast<float>(rec.yMin + (static_cast<double>(rec.Bottom) - Y) / rec.yScale);
}

int CanvasToYCoord(TScopeChannel& rec, int Y) {
    SetYScale(rec);
    return NearestInt(rec.yMin + (static_cast<double>(rec.Bottom) - Y) / rec.yScale);
}

XMapping::XMapping(const TScopeChannel& rec, int xMin_, int xMax_)
    : s(XPixelsPerSample(rec, xMin_, xMax_)), left(rec.Left), xMin(xMin_) {}

// SetYScale runs first so the record is left as YToCanvasCoord would leave it; the captured values
// then serve a whole loop.
YMapping::YMapping(TScopeChannel& rec) {
    SetYScale(rec);
    scale = rec.yScale;
    top = rec.Top;
    bottom = rec.Bottom;
    yMin = rec.yMin;
}

LayoutResult LayoutChannels(TScopeChannel* channels, int numChannels, int xMin, int& xMax,
                            int width, int height, int textHeight, TScopeChannel* horCursors,
                            int numHorCursors, TScopeChannel* vertCursors, int numVertCursors,
                            bool overlaid, int rightReserve) {
    LayoutResult r;
    int nVis = 0;
    float sumY = 0;
    for (int ch = 0; ch < numChannels; ++ch) {
        if (channels[ch].InUse) {
            ++nVis;
            sumY += channels[ch].YSize;
        }
    }
    // With no visible channel no share is taken from sumY; 1 just keeps it non-zero.
    if (nVis < 1)
        sumY = 1;
    const int lineH = textHeight + 1;
    // Non-overlaid, each visible channel takes a text line for its label (plus one more line),
    // each hidden one takes 12 pixels, and 16 pixels are kept besides. Example: height 600,
    // textHeight 13, three channels with two visible gives 600 - 3 * 14 - 26 - 12 - 16 = 504.
    const int avail =
        overlaid ? height - (std::min(nVis, 1) + 1) * lineH - 2 * textHeight - 16
                 : height - (nVis + 1) * lineH - 2 * textHeight - 12 * (numChannels - nVis) - 16;

    r.TopOfDisplayArea = 4;
    int top = 4;
    r.LastVisible = 0;
    r.BottomOfDisplayArea = 0;
    for (int ch = 0; ch < numChannels; ++ch) {
        TScopeChannel& c = channels[ch];
        c.Left = 70;
        // The strip keeps at least two pixels of width on a narrow control, and a negative
        // rightReserve counts as 0.
        c.Right = std::max(c.Left + 2, width - 20 - std::max(0, rightReserve));
        // The widened xMax goes back to the caller through the reference, so the scale below never
        // divides by zero.
        if (xMax == xMin)
            xMax = xMin + 1;
        c.xMin = static_cast<float>(xMin);
        c.xMax = static_cast<float>(xMax);
        c.xScale = static_cast<float>(static_cast<double>(c.Right - c.Left) /
                                      (static_cast<double>(xMax) - xMin));
        // Overlaid, hidden channels also get the common strip, but only channels in use have an
        // empty y window widened.
        if (overlaid) {
            if (c.InUse)
                r.LastVisible = ch;
            c.Top = 4;
            c.Bottom = 4 + avail;
            if (c.InUse && c.yMax == c.yMin)
                c.yMax = c.yMin + 1;
            c.yScale = static_cast<float>(static_cast<double>(c.Bottom - c.Top) /
                                          (static_cast<double>(c.yMax) - c.yMin));
        } else if (c.InUse) {
            r.LastVisible = ch;
            // A weight sum of zero (or weights that cancel) would make every share NaN.
            const double share = sumY != 0 ? static_cast<double>(c.YSize) / sumY : 0.0;
            // Example: weights 1 and 3 with avail 504 give strips of 126 and 378 pixels.
            const int h = NearestInt(share * avail);
            c.Top = top;
            c.Bottom = top + h;
            if (c.yMax == c.yMin)
                c.yMax = c.yMin + 1;
            c.yScale = static_cast<float>(static_cast<double>(c.Bottom - c.Top) /
                                          (static_cast<double>(c.yMax) - c.yMin));
            top = top + h + lineH;
        } else {
            c.Top = top;
            c.Bottom = top + lineH;
            top = top + lineH;
        }
        // After the loop this is the last channel's Bottom, visible or not.
        r.BottomOfDisplayArea = c.Bottom;
    }

    for (int i = 0; i < numHorCursors; ++i) {
        TScopeChannel& h = horCursors[i];
        if (!h.InUse)
            continue;
        const TScopeChannel& c = channels[IntLimitTo(h.ChanNum, 0, MaxChannels - 1)];
        h.Left = c.Left;
        h.Right = c.Right;
        h.Top = c.Top;
        h.Bottom = c.Bottom;
        h.xMin = c.xMin;
        h.xMax = c.xMax;
        h.xScale = c.xScale;
        h.yMin = c.yMin;
        h.yMax = c.yMax;
        h.yScale = c.yScale;
    }

    // Channel 0 when none is visible. A cursor with a negative ChanNum spans the whole display
    // area with this channel's x geometry. Any other vertical cursor takes its own channel's strip
    // and scales but this channel's x and y windows.
    const TScopeChannel& last = channels[r.LastVisible];
    for (int i = 0; i < numVertCursors; ++i) {
        TScopeChannel& v = vertCursors[i];
        if (!v.InUse)
            continue;
        if (v.ChanNum < 0) {
            v.Left = last.Left;
            v.Right = last.Right;
            v.xMin = last.xMin;
            v.xMax = last.xMax;
            v.xScale = last.xScale;
            v.Top = r.TopOfDisplayArea;
            v.Bottom = r.BottomOfDisplayArea;
            v.yScale = 1;
        } else {
            const TScopeChannel& c = channels[IntLimitTo(v.ChanNum, 0, MaxChannels - 1)];
            v.Left = c.Left;
            v.Right = c.Right;
            v.Top = c.Top;
            v.Bottom = c.Bottom;
            v.xScale = c.xScale;
            v.yScale = c.yScale;
            v.xMin = last.xMin;
            v.xMax = last.xMax;
            v.yMin = last.yMin;
            v.yMax = last.yMax;
        }
    }
    return r;
}

Ticks TickRule(float lo, float hi) {
    Ticks t;
    const float range = hi - lo;
    if (!std::isfinite(range) || range == 0)
        return t;
    // The base is one hundredth of the power of ten nearest the range. The loop takes the first
    // multiple of it that divides the range into at most ten steps. Example: lo 0, hi 37 gives
    // log10 1.57, rounded to 2, so base 1; 37/1 and 37/2 exceed 10, and 37/5 = 7.4 does not, so
    // step 5, first 0, last 35, n 8.
    const float base =
        static_cast<float>(std::pow(10.0, NearestInt(std::log10(std::fabs(range)))) * 0.01);
    static const float multipliers[] = {1, 2, 5, 10, 20, 50, 100};
    float step = static_cast<float>(100.0 * base);
    for (float m : multipliers) {
        const float s = static_cast<float>(static_cast<double>(m) * base);
        if (range / s <= 10) {
            step = s;
            break;
        }
    }
    // The negated test also rejects a NaN step.
    if (!(step > 0) || !std::isfinite(step))
        return t;
    const double first = std::ceil(static_cast<double>(lo) / step) * step;
    const double last = std::floor(static_cast<double>(hi) / step) * step;
    // With lo above hi, first exceeds last, n goes negative, and the limit below turns it into 0.
    const double n = std::nearbyint((last - first) / step) + 1;
    t.step = step;
    t.first = static_cast<float>(first);
    // At most about eleven ticks come out of the rule; anything else is a float that could not
    // resolve the step, which must not become a loop of millions of ticks.
    t.n = (n >= 0 && n <= 1000) ? static_cast<int>(n) : 0;
    return t;
}

std::vector<TickMark> YScaleTicks(TScopeChannel& c, char sep) {
    std::vector<TickMark> marks;
    // The sign factor keeps lo below hi for a negative ADCScale, since the range TickRule receives
    // must increase from yMin to yMax.
    const float g = c.ADCScale > 0 ? 1.0f : -1.0f;
    float hi = static_cast<float>(g * (static_cast<double>(c.yMax) - c.ADCZero) * c.ADCScale);
    const float lo = static_cast<float>(g * (static_cast<double>(c.yMin) - c.ADCZero) * c.ADCScale);
    if (hi == lo)
        hi = lo + 1;
    const Ticks ticks = TickRule(lo, hi);
    float t = ticks.first;
    marks.reserve(ticks.n);
    // t grows by repeated float addition of step, and each tick value is converted back to ADC
    // units to find its pixel row.
    for (int k = 0; k < ticks.n; ++k) {
        TickMark m;
        m.pos =
            YToCanvasCoord(c, static_cast<float>(static_cast<double>(t) / c.ADCScale + c.ADCZero));
        if (k == 0 || k == ticks.n - 1)
            m.label = FormatQ("%6.5g", t, sep);
        marks.push_back(std::move(m));
        t += ticks.step;
    }
    return marks;
}

std::vector<TickMark> TimeAxisTicks(int xMin, int xMax, int xOffset, float tScale,
                                    const QString& tUnits, int left, int right, char sep) {
    std::vector<TickMark> marks;
    const float tMin = static_cast<float>((static_cast<double>(xMin) + xOffset) * tScale);
    float tMax = static_cast<float>((static_cast<double>(xMax) + xOffset) * tScale);
    if (tMax == tMin)
        tMax = tMin + 1;
    const Ticks ticks = TickRule(tMin, tMax);
    // Pixels per time unit across the axis. Each tick's position is measured from tMin, not from a
    // sample index.
    const float xs = static_cast<float>(static_cast<double>(right - left) / (tMax - tMin));
    float t = ticks.first;
    marks.reserve(ticks.n);
    for (int k = 0; k < ticks.n; ++k) {
        TickMark m;
        m.pos = NearestInt((static_cast<double>(t) - tMin) * xs) + left;
        m.label = TimeLabel(t, sep);
        if (k == ticks.n - 1)
            m.label += QLatin1Char(' ') + tUnits;
        marks.push_back(std::move(m));
        t += ticks.step;
    }
    return marks;
}

QString TimeLabel(double t, char sep) {
    QString s = FormatQ("%.4g", t, sep);
    // In the example from the header, t = 11940: the %.7g form is five characters without an
    // exponent, so it replaces the exponent form. Longer plain forms keep the %.4g text.
    if (!s.contains(QLatin1Char('E')))
        return s;
    // Long recordings reach 10^4 ms within seconds; plain digits read better there.
    const QString plain = FormatQ("%.7g", t, sep);
    if (!plain.contains(QLatin1Char('E')) && plain.size() <= 7)
        return plain;
    return s;
}

int LabelLeft(int centre, int textWidth, int chartWidth) {
    // When textWidth exceeds chartWidth, the min gives a negative left and the max pins it to 0.
    const int left = centre - textWidth / 2;
    return std::max(0, std::min(left, chartWidth - textWidth));
}

// Each step is tested on the pairs counted back from the last label. Example: lefts 0, 30, 60,
// widths 40, gap 4: step 1 fails (30 + 40 + 4 > 60), and step 2 passes (0 + 40 + 4 <= 60), so it
// returns 2. When no step fits, n is returned, which shows only the last label.
int LabelStep(const std::vector<int>& lefts, const std::vector<int>& widths, int gap) {
    const int n = static_cast<int>(std::min(lefts.size(), widths.size()));
    for (int step = 1; step < n; ++step) {
        bool apart = true;
        for (int k = n - 1; k - step >= 0 && apart; k -= step) {
            const int before = k - step;
            apart =
                lefts[static_cast<size_t>(before)] + widths[static_cast<size_t>(before)] + gap <=
                lefts[static_cast<size_t>(k)];
        }
        if (apart)
            return step;
    }
    return std::max(1, n);
}

ButtonPlace VisibilityButton(const TScopeChannel& ch) {
    return {2, (ch.Top + ch.Bottom) / 2, TButtonType::ShowHide};
}

// The four 12-pixel buttons are stacked about 14 pixels apart, around the strip's vertical middle.
std::vector<ButtonPlace> ChannelZoomButtons(const TScopeChannel& ch) {
    const int x = ch.Right + 2;
    const int yMid = (ch.Top + ch.Bottom) / 2;
    return {{x, yMid - 27, TButtonType::Up},
            {x, yMid - 13, TButtonType::Plus},
            {x, yMid + 1, TButtonType::Minus},
            {x, yMid + 14, TButtonType::Down}};
}

std::vector<ButtonPlace> TimeAxisButtons(int clientWidth, int height) {
    // A client width below 3 is taken as 2. The buttons sit 14 pixels apart from x0.
    const int cw = clientWidth > 2 ? clientWidth : 2;
    const int x0 = (cw - 24) / 2;
    const int y = height - 13;
    return {{x0, y, TButtonType::Left},
            {x0 + 14, y, TButtonType::Plus},
            {x0 + 28, y, TButtonType::Minus},
            {x0 + 42, y, TButtonType::Right}};
}

static QString FromStd(const std::string& s) {
    return QString::fromStdString(s);
}

QString FormatQ(const char* format, double value, char decimalSeparator) {
    return FromStd(text::Format(format, {value}, decimalSeparator));
}

QString FormatQ(const char* format, double value, const QString& units, char decimalSeparator) {
    const std::string u = units.toStdString();
    return FromStd(text::Format(format, {value, u}, decimalSeparator));
}

// The template is copied whole, values are appended, and then every code is removed. ?t0 and ?y0
// are tested and removed before ?t and ?y, which are their prefixes; otherwise a stray 0 would
// remain. ?r is only removed.
QString CursorReadout(const QString& templ, const ReadoutValues& r, char sep) {
    QString s = templ;
    const QString between = sep == ',' ? QStringLiteral("; ") : QStringLiteral(", ");
    if (r.showTime) {
        if (templ.contains(QLatin1String("?t0"), Qt::CaseInsensitive))
            s += FormatQ("t=%6.5g", (static_cast<double>(r.position) - r.position0) * r.tScale,
                         sep) + between;
        else if (templ.contains(QLatin1String("?t"), Qt::CaseInsensitive))
            s += FormatQ("t=%6.5g", (static_cast<double>(r.position) + r.xOffset) * r.tScale,
                         sep) + between;
    }
    if (templ.contains(QLatin1String("?i"), Qt::CaseInsensitive))
        s += FromStd(text::Format("i=%d", {r.position}, sep)) + between;
    // Without a value, the separator left after the time or index is dropped.
    if (!r.hasValue) {
        if (s.endsWith(between))
            s.chop(between.size());
    } else if (templ.contains(QLatin1String("?y0"), Qt::CaseInsensitive))
        s += FormatQ("%6.5g %s", (static_cast<double>(r.v) - r.vRef) * r.adcScale, r.units, sep);
    else if (templ.contains(QLatin1String("?y"), Qt::CaseInsensitive))
        s += FormatQ("%6.5g %s", (static_cast<double>(r.v) - r.adcZero) * r.adcScale, r.units, sep);
    for (const char* code : {"?t0", "?t", "?r", "?i", "?y0", "?y"})
        s.remove(QLatin1String(code), Qt::CaseInsensitive);
    return s;
}

namespace {

// A surrogate is drawable only as part of a pair, so each half checks its partner.
bool Undrawable(const QString& s, qsizetype i) {
    const char16_t c = s.at(i).unicode();
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFFFE || c == 0xFFFF)
        return true;
    if (QChar::isHighSurrogate(c))
        return i + 1 >= s.size() || !QChar::isLowSurrogate(s.at(i + 1).unicode());
    if (QChar::isLowSurrogate(c))
        return i == 0 || !QChar::isHighSurrogate(s.at(i - 1).unicode());
    return false;
}

} // namespace

// The scan finds the first undrawable unit, and the string is copied only from then on. Tests read
// the unmodified s, so replacing one unit never changes the verdict on its neighbour.
QString DrawableText(const QString& s) {
    qsizetype i = 0;
    while (i < s.size() && !Undrawable(s, i))
        ++i;
    if (i == s.size())
        return s; // the usual case: no copy
    QString out = s;
    for (; i < s.size(); ++i) {
        if (Undrawable(s, i))
            out[i] = QChar(QChar::ReplacementCharacter);
    }
    return out;
}

} // namespace tavrel::scope
