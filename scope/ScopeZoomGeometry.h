// Zoom and scroll arithmetic of the chart and the geometry of its zoom band, as pure functions.
// Plain C++; rounding is to the nearest integer with ties to even, integer division truncates.
#pragma once

#include <span>

#include "ScopeMouseGeometry.h"

namespace tavrel::scope {

// The visible sample window, XMin..XMax (sample indices).
struct TSampleWindow {
    int XMin = 0;
    int XMax = 0;
};

// A channel's value range in ADC units.
struct TValueRange {
    float yMin = 0.0f;
    float yMax = 0.0f;
};

// A rectangle by its two corners; (Left, Top) is the band's anchor, (Right, Bottom) follows the
// mouse, so Right may lie left of Left.
struct TPixelRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// Smallest window or range a zoom leaves, and the smallest band that zooms (pixels).
constexpr int MinZoomSpan = 16;
constexpr int MinZoomBand = 8;

// Half the change of a span of the given width for PercentChange, the fraction clamped to
// -1 .. 10: nearest(f * |width|) div 2, negative when narrowing.
int ZoomHalfStep(float percentChange, double width);

// XZoom: the window widened or narrowed about its centre within 0 .. maxPoints - 1.
TSampleWindow XZoomWindow(TSampleWindow w, int maxPoints, float percentChange);

// YZoom on one channel: the range widened by halfStep at both ends within the value limits,
// then recentred to 16 units when it became narrower (the recentring is not limited).
TValueRange YZoomRange(TValueRange r, int halfStep, int minADC, int maxADC);

// Scroll buttons: a tenth of the range or window. Ranges are not rounded; windows stop at 0 and
// at numPoints and do not move when numPoints is 0.
TValueRange ShiftRangeUp(TValueRange r, int minADC, int maxADC);
TValueRange ShiftRangeDown(TValueRange r, int minADC, int maxADC);
TSampleWindow ShiftWindowLeft(TSampleWindow w, int numPoints);
TSampleWindow ShiftWindowRight(TSampleWindow w, int numPoints);

// The window of the same width moved so that `point` lies in it, within 0 .. maxPoints - 1: a
// point past its right edge is placed a tenth of the width from the left (so a growing
// recording pages rather than scrolls point by point), one before its left edge a tenth of the
// width from the right. A window holding the point is returned as it is.
TSampleWindow WindowShowing(TSampleWindow w, int point, int maxPoints);

// The channel a band pressed at height Y belongs to: the last visible strip containing Y, else
// previous; then limited to 0 .. strips.size() - 1.
int ZoomChannelAt(std::span<const TStrip> strips, int Y, int previous);

// The band anchored at a press, inside the channel's strip.
TPixelRect ZoomBandAnchor(const TStrip& strip, int X, int Y);

// One rubber-band step to (X, Y). Follows is false when the point is outside the channel's strip
// (edges count as inside): the band then keeps its corner. plotLeft/plotRight are channel 0's.
struct TZoomBandStep {
    bool Follows = false;
    TPixelRect Band;
};
TZoomBandStep ZoomBandFollow(TPixelRect band, const TStrip& strip, int plotLeft, int plotRight,
                             int X, int Y, bool disableHorizontal, bool disableVertical);

// What releasing a drawn band does: nothing when it is under 8 pixels either way; else the new
// value range of its channel (unless vertical zoom is disabled) and the new sample window
// (unless horizontal zoom is disabled).
struct TZoomBandResult {
    bool Zooms = false;
    bool SetsRange = false;
    TValueRange Range;
    bool SetsWindow = false;
    TSampleWindow Window;
};
TZoomBandResult ZoomBandResult(TPixelRect band, const TStrip& strip, TValueRange range,
                               TSampleWindow window, bool disableHorizontal, bool disableVertical);

} // namespace tavrel::scope
