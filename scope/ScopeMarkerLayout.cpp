#include "ScopeMarkerLayout.h"

#include <algorithm>

namespace tavrel::scope {

namespace {

// The first x >= from where [x, x + width) on the rows top..bottom meets none of the
// rectangles: each overlap pushes the text past the rectangle's right edge.
int FirstFreeX(int from, int width, int top, int bottom, int gap, const std::vector<TRect>& taken) {
    int x = from;
    for (bool moved = true; moved;) {
        moved = false;
        for (const TRect& r : taken) {
            const bool rows = r.Top <= bottom && top <= r.Bottom;
            const bool cols = r.Left <= x + std::max(width, 1) - 1 && x <= r.Right;
            if (rows && cols) {
                x = r.Right + 1 + gap;
                moved = true;
            }
        }
    }
    return x;
}

} // namespace

std::vector<MarkerPlace> LayoutMarkers(const std::vector<MarkerBox>& markers, const int lineTops[2],
                                       int textHeight, const std::vector<TRect>& obstacles,
                                       int chartRight) {
    std::vector<TRect> taken = obstacles;
    std::vector<MarkerPlace> places;
    places.reserve(markers.size());
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const MarkerBox& m = markers[i];
        const int preferred = static_cast<int>(i % 2);
        int bestLine = preferred;
        int bestX = 0;
        for (int k = 0; k < 2; ++k) {
            const int line = (preferred + k) % 2;
            const int top = lineTops[line];
            // A third of a line apart, so that two texts never read as one.
            const int gap = std::max(2, textHeight / 3);
            const int x = FirstFreeX(m.px, m.width, top, top + textHeight - 1, gap, taken);
            if (k == 0 || x < bestX) {
                bestX = x;
                bestLine = line;
            }
            if (x == m.px)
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

} // namespace tavrel::scope
