/*
 * Answers hover questions against the pixel records of the last layout and works out new strip
 * edges after a boundary drag. Each function is stateless and keeps no data between calls. The hit
 * tests scan every entry without stopping at a match, so a later index overrides an earlier one.
 */
#include "ScopeMouseGeometry.h"

#include <algorithm>
#include <cstdlib>

namespace tavrel::scope {

int ChannelGapAt(std::span<const TStrip> strips, int X, int Y) {
    int found = -1;
    for (std::size_t i = 0; i + 1 < strips.size(); ++i) {
        const TStrip& s = strips[i];
        // Both row tests are strict, so a strip's bottom row and the next strip's top row lie
        // outside the gap: with bottom 100 and next top 114, rows 101 to 113 count.
        if (s.Visible && X < s.Left && s.Bottom < Y && Y < strips[i + 1].Top)
            found = static_cast<int>(i);
    }
    return found;
}

int HorizontalCursorAt(std::span<const TCursorMark> marks, int X, int Y, int plotLeft,
                       int plotRight) {
    int found = -1;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const TCursorMark& m = marks[i];
        if (m.InUse && std::abs(Y - m.Pixel) <= CursorHitTolerance && plotLeft < X && X < plotRight)
            found = static_cast<int>(i);
    }
    return found;
}

int VerticalCursorAt(std::span<const TCursorMark> marks, int X, int Y) {
    int found = -1;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const TCursorMark& m = marks[i];
        if (m.InUse && m.Top <= Y && Y <= m.Bottom && std::abs(X - m.Pixel) <= CursorHitTolerance)
            found = static_cast<int>(i);
    }
    return found;
}

TBoundaryMove ChannelBoundaryAfterDrag(std::span<const TStrip> strips, int channel, int Y,
                                       int gap) {
    TBoundaryMove move;
    if (channel < 0 || channel >= static_cast<int>(strips.size()))
        return move;
    const TStrip& own = strips[static_cast<std::size_t>(channel)];
    // At least one pixel for the dragged channel.
    move.Bottom = std::max(Y + gap / 2, own.Top + 1);
    for (std::size_t j = static_cast<std::size_t>(channel) + 1; j < strips.size(); ++j) {
        if (!strips[j].Visible)
            continue;
        move.Next = static_cast<int>(j);
        // The next strip starts gap pixels lower and keeps at least one pixel too; when the two
        // strips together are too small for that, the dragged one gives way.
        move.Bottom = std::min(move.Bottom, strips[j].Bottom - gap - 1);
        // This runs after the limit above, so the dragged strip's own pixel wins. With next bottom
        // 300, gap 13 and a drop at 295, the bottom is min(301, 286) = 286 and the next top is
        // 299.
        move.Bottom = std::max(move.Bottom, own.Top + 1);
        move.NextTop = move.Bottom + gap;
        break;
    }
    return move;
}

float StripWeight(int top, int bottom) {
    return static_cast<float>(std::max(bottom - top, 1));
}

} // namespace tavrel::scope
