// Where the experiment window and its help window open on the desktop: plain rectangle
// arithmetic on frame geometries (title bar included), so it can be checked without a screen.
// Depends on QtCore only.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

namespace tavrel {

// `wanted` shrunk to at most the size of `available` and moved the least distance that puts it
// wholly inside, so the title bar and the menu can always be reached. An empty `available`
// (no screen known) leaves `wanted` as it is.
QRect ClampIntoScreen(const QRect& wanted, const QRect& available);

// Where a window of `size` opens beside `owner` within `available`, top edges level: to the
// right of the owner when it fits there, else to its left. When neither side has room it goes
// over the owner, never over `keepClear` (the owner's controls, in the same coordinates): with
// `newest` (the chart's newest part) given, right of the controls and narrowed (down to
// kMinBesideWidth) so as to end before `newest`; without, against the right edge of the screen,
// narrowed so as not to cover the controls. Always inside `available`.
inline constexpr int kMinBesideWidth = 320;
QRect PlaceBeside(const QRect& owner, const QSize& size, const QRect& available,
                  const QRect& keepClear = QRect(), const QRect& newest = QRect());

// The frame a window manager adds is known only once a window is shown; until then, room for a
// title bar and thin borders.
inline QMargins ExpectedWindowFrame() {
    return {4, 32, 4, 4};
}

} // namespace tavrel
