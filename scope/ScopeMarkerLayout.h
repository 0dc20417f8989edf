// Where the chart's text markers go: on the bottom line or the one above it, clear of the
// buttons, the time bar and each other, and within the chart. Plain data over pixel
// rectangles; depends on ScopeGeometry.h (Qt Core) only.
#pragma once

#include "ScopeGeometry.h"

#include <QPoint>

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
// lineTops[1]), as the chart always alternated them. A text starts at its column; one that
// would run past the chart's right edge (chartRight, exclusive) starts further left so that it
// ends there. A text that would overlap an obstacle or a marker placed before it moves right
// past it, or left of it where that would cut it at the right edge or where it then still spans
// its column (no leader needed); of the two lines the one where the whole text lies nearest its
// column wins (spanning its column first, then starting nearest it; the preferred line on a
// tie). Only a text that fits nowhere whole is elided. Obstacles are rectangles with inclusive edges; no text
// starts left of chartLeft.
std::vector<MarkerPlace> LayoutMarkers(const std::vector<MarkerBox>& markers, const int lineTops[2],
                                       int textHeight, const std::vector<TRect>& obstacles,
                                       int chartRight, int chartLeft = 0);

// The thin line that ties a text placed away from its sample to the tick at (px, tickY): from
// the tick to the nearest point of the text's top edge. Not drawn when the text lies over its
// column or is not shown.
struct MarkerLeader {
    bool Drawn = false;
    int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
};
MarkerLeader LeaderOf(const MarkerPlace& place, int px, int tickY);

// The legend of overlaid channels, beside their strip: texts top to bottom in columns of as
// many lines as the strip's height holds, `gap` pixels between columns. When the columns are
// wider than maxWidth, each gets an equal share and its texts are elided to it.
struct LegendLayout {
    std::vector<QPoint> At;      // each text's top-left, from the legend's top-left
    std::vector<int> TextWidth;  // what each text may take
    int Width = 0;               // the whole legend
};
LegendLayout LayoutLegend(const std::vector<int>& widths, int lineHeight, int height, int gap,
                          int maxWidth);

} // namespace tavrel::scope
