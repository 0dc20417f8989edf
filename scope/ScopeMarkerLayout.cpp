#include "ScopeMarkerLayout.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace tavrel::scope {

namespace {

bool Overlaps(const TRect& r, int x, int width, int top, int bottom) {
    return r.Top <= bottom && top <= r.Bottom && r.Left <= x + std::max(width, 1) - 1 &&
           x <= r.Right;
}

// The first x >= from where [x, x + width) on the rows top..bottom meets none of the
// rectangles: each overlap pushes the text past the rectangle's right edge.
int FirstFreeX(int from, int width, int top, int bottom, int gap, const std::vector<TRect>& taken) {
    int x = from;
    for (bool moved = true; moved;) {
        moved = false;
        for (const TRect& r : taken) {
            if (Overlaps(r, x, width, top, bottom)) {
                x = r.Right + 1 + gap;
                moved = true;
            }
        }
    }
    return x;
}

// The same leftwards: the last x <= from where the text meets none of the rectangles.
int LastFreeX(int from, int width, int top, int bottom, int gap, const std::vector<TRect>& taken) {
    int x = from;
    for (bool moved = true; moved;) {
        moved = false;
        for (const TRect& r : taken) {
            if (Overlaps(r, x, width, top, bottom)) {
                x = r.Left - gap - std::max(width, 1);
                moved = true;
            }
        }
    }
    return x;
}

// How far a text at x, width wide, lies from the column px: 0 when it spans the column (no leader
// is needed), then the start's distance from the column as the tie-breaker.
std::pair<int, int> DistanceFromColumn(int x, int width, int px) {
    const int right = x + std::max(width, 1) - 1;
    const int off = px < x ? x - px : (px > right ? px - right : 0);
    return {off, std::abs(x - px)};
}

} // namespace

std::vector<MarkerPlace> LayoutMarkers(const std::vector<MarkerBox>& markers, const int lineTops[2],
                                       int textHeight, const std::vector<TRect>& obstacles,
                                       int chartRight, int chartLeft) {
    std::vector<TRect> taken = obstacles;
    std::vector<MarkerPlace> places;
    places.reserve(markers.size());
    // A third of a line apart, so that two texts never read as one.
    const int gap = std::max(2, textHeight / 3);
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const MarkerBox& m = markers[i];
        const int preferred = static_cast<int>(i % 2);
        int bestLine = preferred;
        int bestX = 0;
        bool bestWhole = false;
        for (int k = 0; k < 2; ++k) {
            const int line = (preferred + k) % 2;
            const int top = lineTops[line];
            const int bottom = top + textHeight - 1;
            // An end marker starts left of its column rather than being cut at the edge.
            const int start = std::max(chartLeft, std::min(m.px, chartRight - m.width));
            // Past what is in the way to the right; before it to the left where that is the only
            // whole place, or where the text there still spans its column and needs no leader.
            int x = FirstFreeX(start, m.width, top, bottom, gap, taken);
            bool whole = x + m.width <= chartRight;
            const int left = LastFreeX(start, m.width, top, bottom, gap, taken);
            const bool leftSpans = DistanceFromColumn(left, m.width, m.px).first == 0;
            const bool rightSpans = DistanceFromColumn(x, m.width, m.px).first == 0;
            if (left >= chartLeft && left + m.width <= chartRight &&
                (!whole || (leftSpans && !rightSpans))) {
                x = left;
                whole = true;
            }
            const bool better = k == 0 || (whole && !bestWhole) ||
                                (whole == bestWhole && DistanceFromColumn(x, m.width, m.px) <
                                                           DistanceFromColumn(bestX, m.width, m.px));
            if (better) {
                bestX = x;
                bestLine = line;
                bestWhole = whole;
            }
            if (whole && x == m.px)
                break; // free where it belongs: keep this line
        }
        MarkerPlace p;
        p.x = bestX;
        p.y = lineTops[bestLine];
        p.width = std::max(0, std::min(m.width, chartRight - bestX));
        if (p.width > 0)
            taken.push_back({p.x, p.y, p.x + p.width - 1, p.y + textHeight - 1});
        places.push_back(p);
    }
    return places;
}

MarkerLeader LeaderOf(const MarkerPlace& place, int px, int tickY) {
    MarkerLeader l;
    if (place.width <= 0 || (place.x <= px && px <= place.x + place.width - 1))
        return l;
    l.Drawn = true;
    l.X0 = px;
    l.Y0 = tickY;
    l.X1 = std::clamp(px, place.x, place.x + place.width - 1);
    l.Y1 = place.y;
    return l;
}

LegendLayout LayoutLegend(const std::vector<int>& widths, int lineHeight, int height, int gap,
                          int maxWidth) {
    LegendLayout l;
    const int n = static_cast<int>(widths.size());
    if (n == 0)
        return l;
    const int perColumn = std::max(1, height / std::max(1, lineHeight));
    const int columns = (n + perColumn - 1) / perColumn;
    std::vector<int> columnWidth(static_cast<size_t>(columns), 0);
    for (int i = 0; i < n; ++i)
        columnWidth[static_cast<size_t>(i / perColumn)] =
            std::max(columnWidth[static_cast<size_t>(i / perColumn)], widths[static_cast<size_t>(i)]);
    int total = gap * (columns - 1);
    for (int w : columnWidth)
        total += w;
    if (total > maxWidth) {
        const int share = std::max(1, (maxWidth - gap * (columns - 1)) / columns);
        for (int& w : columnWidth)
            w = std::min(w, share);
    }
    int x = 0;
    std::vector<int> columnX(static_cast<size_t>(columns), 0);
    for (int c = 0; c < columns; ++c) {
        columnX[static_cast<size_t>(c)] = x;
        x += columnWidth[static_cast<size_t>(c)] + gap;
    }
    l.Width = x - gap;
    for (int i = 0; i < n; ++i) {
        const size_t c = static_cast<size_t>(i / perColumn);
        l.At.emplace_back(columnX[c], (i % perColumn) * lineHeight);
        l.TextWidth.push_back(std::min(widths[static_cast<size_t>(i)], columnWidth[c]));
    }
    return l;
}

} // namespace tavrel::scope
