// Hit tests and the channel-boundary drag of the chart, as pure functions on pixel geometry.
// Plain C++; the chart fills these records from its last layout.
#pragma once

#include <span>

namespace tavrel::scope {

// Pixels of tolerance on each side of a cursor line; a distance of 4 hits, 5 misses.
constexpr int CursorHitTolerance = 4;

// A channel strip as the last layout placed it (pixels, edges inclusive).
struct TStrip {
    bool Visible = true;
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// A cursor line reduced to what the hover test needs: its pixel (y for a horizontal cursor,
// x for a vertical one) and, for a vertical cursor, the rows it spans.
struct TCursorMark {
    bool InUse = false;
    int Pixel = 0;
    int Top = 0;
    int Bottom = 0;
};

// The channel whose lower boundary lies under (X, Y): left of the channel's plot and strictly
// inside the gap between it and the next channel. Only that channel has to be visible; the last
// match wins. -1 when the point is over no gap.
int ChannelGapAt(std::span<const TStrip> strips, int X, int Y);

// Horizontal cursor under (X, Y): within the tolerance of its line and strictly between the
// plot's left and right edges. The highest index wins; -1 for none.
int HorizontalCursorAt(std::span<const TCursorMark> marks, int X, int Y, int plotLeft,
                       int plotRight);

// Vertical cursor under (X, Y): within the tolerance of its line and inside its rows (edges
// included). The highest index wins; -1 for none.
int VerticalCursorAt(std::span<const TCursorMark> marks, int X, int Y);

// New edges after the boundary below channel Channel was dropped at height Y. Next is the first
// visible channel below it, or -1 (then NextTop is meaningless).
struct TBoundaryMove {
    int Bottom = 0;
    int Next = -1;
    int NextTop = 0;
};

// gap is the height the layout leaves between strips (text height + 1). Both strips keep at
// least one pixel of height, so no channel gets a zero or negative weight.
TBoundaryMove ChannelBoundaryAfterDrag(std::span<const TStrip> strips, int channel, int Y, int gap);

// Layout weight of a strip after a boundary drag: its height in pixels, at least 1.
float StripWeight(int top, int bottom);

} // namespace tavrel::scope
