/*
 * Places windows by integer rectangle arithmetic only. PlaceBeside tries the owner's right side,
 * then its left side, then a spot over the owner, and always finishes through ClampIntoScreen.
 * Qt's right() is left + width - 1, which is why the sums below add or subtract 1.
 */
#include "WindowPlacement.h"

#include <algorithm>

namespace tavrel {

QRect ClampIntoScreen(const QRect& wanted, const QRect& available) {
    if (available.isEmpty())
        return wanted;
    // Bounding the size first keeps each clamp range non-empty: with an available width of 1920
    // and a wanted width of 2000, the size becomes 1920 and x is clamped into [0, 0].
    const QSize size = wanted.size().boundedTo(available.size());
    const int x = std::clamp(wanted.x(), available.left(), available.right() - size.width() + 1);
    const int y = std::clamp(wanted.y(), available.top(), available.bottom() - size.height() + 1);
    return {QPoint(x, y), size};
}

QRect PlaceBeside(const QRect& owner, const QSize& size, const QRect& available,
                  const QRect& keepClear, const QRect& newest) {
    // With available right 1919 and owner right 999 the room is 920, so a window 900 wide fits and
    // opens at left 1000.
    const int roomRight = available.right() - owner.right();
    const int roomLeft = owner.left() - available.left();
    QRect r(QPoint(0, owner.top()), size);
    if (roomRight >= size.width()) {
        r.moveLeft(owner.right() + 1);
    } else if (roomLeft >= size.width()) {
        r.moveRight(owner.left() - 1);
    } else if (newest.isValid()) {
        // Over the chart's older part: what the student looks at next stays in view.
        r.moveLeft(keepClear.isValid() ? keepClear.right() + 1 : available.left());
        // Ends one pixel before the newest part of the chart.
        r.setRight(std::min(r.right(), newest.left() - 1));
        // The minimum width can reach into `newest` or past the screen; the final clamp keeps it
        // on screen.
        if (r.width() < kMinBesideWidth)
            r.setWidth(kMinBesideWidth);
    } else {
        r.moveRight(available.right());
        const int clearFrom = keepClear.isValid() ? keepClear.right() + 1 : r.left();
        if (r.left() < clearFrom)
            r.setLeft(std::min(clearFrom, r.right() + 1 - kMinBesideWidth));
    }
    return ClampIntoScreen(r, available);
}

} // namespace tavrel
