/*
 * Pure arithmetic behind the chart's zoom, scrolling and zoom band, taking and returning values
 * with no shared state. XZoomWindow and YZoomRange turn a percent into a half step through
 * ZoomHalfStep, move both ends by it, and recentre to MinZoomSpan when the span becomes too
 * narrow. The four shift functions move a range or window by a tenth of its span. For the band,
 * ZoomChannelAt picks the channel at the press, ZoomBandAnchor fixes one corner, ZoomBandFollow
 * moves the other corner on each drag step, and ZoomBandResult turns the released band into a new
 * value range and sample window.
 */
#include "ScopeZoomGeometry.h"

#include "ScopeGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tavrel::scope {

namespace {

// Ties to even under the default rounding mode; NaN and values beyond int saturate like
// NearestInt, since an int cast of them is undefined.
int nearest(double v) {
    return NearestInt(v);
}

// Raised to lo first, then lowered to hi, so lo > hi gives hi.
int limitTo(int value, int lo, int hi) {
    if (value < lo)
        value = lo;
    if (value > hi)
        value = hi;
    return value;
}

// Turns a percent into a fraction limited to -1 .. 10: -50 gives -0.5, 2000 gives 10. A zoom-in
// can therefore remove at most the whole width.
float zoomFraction(float percentChange) {
    float f = static_cast<float>(static_cast<double>(percentChange) * 0.01);
    if (f <= -1.0f)
        f = -1.0f;
    if (f >= 10.0f)
        f = 10.0f;
    return f;
}

} // namespace

// For example, -50 on width 1000 gives nearest(-500) / 2 = -250, moving each end 250 inward. Width
// 3 at -50 gives nearest(-1.5) = -2 (tie to even), then -2 / 2 = -1.
int ZoomHalfStep(float percentChange, double width) {
    return nearest(static_cast<double>(zoomFraction(percentChange)) * std::fabs(width)) / 2;
}

// For example, 100..1099 with maxPoints 10000 at +100: the half step is nearest(999) / 2 = 499,
// giving 0 (limited from -399) .. 1598. An end stopped at a limit leaves the result off-centre.
TSampleWindow XZoomWindow(TSampleWindow w, int maxPoints, float percentChange) {
    const int c = ZoomHalfStep(percentChange, static_cast<double>(w.XMax) - w.XMin);
    w.XMin = limitTo(w.XMin - c, 0, maxPoints - 1);
    w.XMax = limitTo(w.XMax + c, 0, maxPoints - 1);
    // The recentred window is m ± 8 inside the limits, so near an edge it can still be under 16: m
    // = 2 gives 0..10.
    if (std::abs(w.XMax - w.XMin) < MinZoomSpan) {
        const int m = nearest((static_cast<double>(w.XMax) + w.XMin) * 0.5);
        w.XMax = std::min(m + MinZoomSpan / 2, maxPoints - 1);
        w.XMin = std::max(m - MinZoomSpan / 2, 0);
    }
    return w;
}

TValueRange YZoomRange(TValueRange r, int halfStep, int minADC, int maxADC) {
    auto limit = [&](double v) {
        v = std::min(v, static_cast<double>(maxADC));
        v = std::max(v, static_cast<double>(minADC));
        return static_cast<float>(v);
    };
    // Each end is limited to the ADC range on its own, yMax first.
    r.yMax = limit(static_cast<double>(r.yMax) + halfStep);
    r.yMin = limit(static_cast<double>(r.yMin) - halfStep);
    // The recentring to m ± 8 is not limited, so it can pass minADC or maxADC.
    if (std::fabs(static_cast<double>(r.yMax) - r.yMin) < MinZoomSpan) {
        const int m = nearest((static_cast<double>(r.yMax) + r.yMin) * 0.5);
        r.yMax = static_cast<float>(m + MinZoomSpan / 2);
        r.yMin = static_cast<float>(m - MinZoomSpan / 2);
    }
    return r;
}

// yMax moves up a tenth, capped at maxADC, and yMin follows at the old span, not below minADC. For
// example, 32000..32700 with maxADC 32768 gives 32068..32768.
TValueRange ShiftRangeUp(TValueRange r, int minADC, int maxADC) {
    const float span = r.yMax - r.yMin;
    r.yMax = static_cast<float>(
        std::min(static_cast<double>(r.yMax) + 0.1 * span, static_cast<double>(maxADC)));
    r.yMin = static_cast<float>(
        std::max(static_cast<double>(r.yMax) - span, static_cast<double>(minADC)));
    return r;
}

// The mirror of ShiftRangeUp: yMin moves first, then yMax is placed a span above it.
TValueRange ShiftRangeDown(TValueRange r, int minADC, int maxADC) {
    const float span = r.yMax - r.yMin;
    r.yMin = static_cast<float>(
        std::max(static_cast<double>(r.yMin) - 0.1 * span, static_cast<double>(minADC)));
    r.yMax = static_cast<float>(
        std::min(static_cast<double>(r.yMin) + span, static_cast<double>(maxADC)));
    return r;
}

// XMin is floored at 0 before XMax is derived from it, so the width holds unless numPoints cuts
// it. For example, 100..1100 gives 0..1000.
TSampleWindow ShiftWindowLeft(TSampleWindow w, int numPoints) {
    if (numPoints <= 0)
        return w;
    const float d = static_cast<float>(w.XMax - w.XMin);
    w.XMin = std::max(nearest(w.XMin - 0.1 * d), 0);
    w.XMax = std::min(nearest(w.XMin + static_cast<double>(d)), numPoints);
    return w;
}

// For example, 0..1000 with numPoints 1050 gives XMax = min(1100, 1050) = 1050 and XMin = 50.
TSampleWindow ShiftWindowRight(TSampleWindow w, int numPoints) {
    if (numPoints <= 0)
        return w;
    const float d = static_cast<float>(w.XMax - w.XMin);
    w.XMax = std::min(nearest(w.XMax + 0.1 * d), numPoints);
    w.XMin = std::max(nearest(w.XMax - static_cast<double>(d)), 0);
    return w;
}

// A later match replaces an earlier one, so where strips overlap the highest index wins. An empty
// span gives -1, because limitTo lowers to hi last.
int ZoomChannelAt(std::span<const TStrip> strips, int Y, int previous) {
    int chan = previous;
    for (std::size_t i = 0; i < strips.size(); ++i) {
        const TStrip& s = strips[i];
        if (s.Visible && s.Top <= Y && Y <= s.Bottom)
            chan = static_cast<int>(i);
    }
    return limitTo(chan, 0, static_cast<int>(strips.size()) - 1);
}

TPixelRect ZoomBandAnchor(const TStrip& strip, int X, int Y) {
    TPixelRect band;
    band.Left = limitTo(X, strip.Left, strip.Right);
    band.Top = limitTo(Y, strip.Top, strip.Bottom);
    band.Right = band.Left;
    band.Bottom = band.Top;
    return band;
}

// The horizontal edge is limited to channel 0's plot extent, not to this strip's. A disabled
// direction always spans the full extent, so that side of the band passes ZoomBandResult's size
// test.
TZoomBandStep ZoomBandFollow(TPixelRect band, const TStrip& strip, int plotLeft, int plotRight,
                             int X, int Y, bool disableHorizontal, bool disableVertical) {
    TZoomBandStep step;
    step.Band = band;
    if (X < strip.Left || X > strip.Right || Y < strip.Top || Y > strip.Bottom)
        return step;
    step.Follows = true;
    if (disableHorizontal) {
        step.Band.Left = plotLeft;
        step.Band.Right = plotRight;
    } else {
        step.Band.Right = limitTo(X, plotLeft, plotRight);
    }
    if (disableVertical) {
        step.Band.Top = strip.Top;
        step.Band.Bottom = strip.Bottom;
    } else {
        step.Band.Bottom = limitTo(Y, strip.Top, strip.Bottom);
    }
    return step;
}

// For example, a strip with Top 100 and Bottom 300 and a range of 0..1000 gives s = -5; a band
// from 150 to 250 gives yMax 750 and yMin 250. A window of 0..1000 over strip x 50..550 gives k =
// 2; a band from 100 to 300 gives 100..500.
TZoomBandResult ZoomBandResult(TPixelRect band, const TStrip& strip, TValueRange range,
                               TSampleWindow window, bool disableHorizontal, bool disableVertical) {
    TZoomBandResult result;
    if (std::abs(band.Bottom - band.Top) < MinZoomBand ||
        std::abs(band.Right - band.Left) < MinZoomBand)
        return result;
    result.Zooms = true;
    if (!disableVertical) {
        // Value change per pixel downwards (negative); both ends start from the old top value.
        const float s = (range.yMax - range.yMin) / static_cast<float>(strip.Top - strip.Bottom);
        // The band may have been dragged up or left, so its corners are ordered first.
        const int t = std::min(band.Top, band.Bottom);
        const int b = std::max(band.Top, band.Bottom);
        result.SetsRange = true;
        result.Range.yMax = static_cast<float>(
            nearest(static_cast<double>(range.yMax) + static_cast<double>(t - strip.Top) * s));
        result.Range.yMin = static_cast<float>(
            nearest(static_cast<double>(range.yMax) + static_cast<double>(b - strip.Top) * s));
    }
    if (!disableHorizontal) {
        const float k = static_cast<float>(window.XMax - window.XMin) /
                        static_cast<float>(strip.Right - strip.Left);
        const int l = std::min(band.Left, band.Right);
        const int r = std::max(band.Left, band.Right);
        result.SetsWindow = true;
        result.Window.XMin =
            nearest(static_cast<double>(l - strip.Left) * k + static_cast<double>(window.XMin));
        result.Window.XMax =
            nearest(static_cast<double>(r - strip.Left) * k + static_cast<double>(window.XMin));
    }
    return result;
}

// For example, with window 0..999 (lead 100), point 1200 gives first = 1100. Point 50 against
// 500..1499 gives -849, raised to 0. The upper clamp is never below 0, so a window wider than
// maxPoints starts at 0.
TSampleWindow WindowShowing(TSampleWindow w, int point, int maxPoints) {
    if (point >= w.XMin && point <= w.XMax)
        return w;
    const int width = w.XMax - w.XMin;
    const int lead = (width + 1) / 10;
    int first = point > w.XMax ? point - lead : point - width + lead;
    first = std::clamp(first, 0, std::max(0, maxPoints - 1 - width));
    return {first, first + width};
}

} // namespace tavrel::scope
