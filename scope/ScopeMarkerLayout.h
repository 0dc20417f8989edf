// Where the chart's text markers go: on the bottom line or the one above it, clear of the
// buttons, the time bar and each other. Plain data over pixel rectangles; depends on
// ScopeGeometry.h (Qt Core) only.
#pragma once

#include "ScopeGeometry.h"

#include <vector>

namespace tavrel::scope {

// A marker to place: the pixel column of its sample and the width of its text.
struct MarkerBox {
    int px = 0;
    int width = 0;
};

// Where a marker's text goes; width is what fits there (the text is elided when less than its
// own width).
struct MarkerPlace {
    int x = 0;
    int y = 0;
    int width = 0;
    bool operator==(const MarkerPlace&) const = default;
};

// Places markers in list order. Marker i prefers line i mod 2 (lineTops[0], the first line, or
// lineTops[1]), as the chart always alternated them. A text that would overlap an obstacle or
// a marker placed before it on its line goes to the other line; when both lines are taken at
// its column it moves right on the line where it can start first. A text is elided where it
// would leave the chart (right edge chartRight, exclusive). Obstacles are rectangles with
// inclusive edges.
std::vector<MarkerPlace> LayoutMarkers(const std::vector<MarkerBox>& markers, const int lineTops[2],
                                       int textHeight, const std::vector<TRect>& obstacles,
                                       int chartRight);

} // namespace tavrel::scope
