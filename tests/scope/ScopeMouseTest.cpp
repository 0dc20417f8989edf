// The chart under the mouse: hovering and dragging cursors, pointer shapes, channel boundaries
// and the order of the notifications built from Qt's events.
#include "ScopeMouseFixture.h"

using namespace tavrel::scope;

class ScopeMouseTest : public QObject {
    Q_OBJECT
private slots:
    void hoverTolerance_data();
    void hoverTolerance();
    void higherVerticalCursorWins();
    void horizontalBeforeVertical();
    void dragClamps_data();
    void dragClamps();
    void anyButtonDrags();
    void cursorsDisabled();
    void moveActiveVerticalCursor_data();
    void moveActiveVerticalCursor();
    void cursorLinks();
    void boundaryDrag_data();
    void boundaryDrag();
    void notificationOrder_data();
    void notificationOrder();
};

namespace {
// One channel with a horizontal cursor at level 0 and a vertical cursor across all channels at
// sample 500, like the program's chart.
struct CursorChart : ChartFixture {
    CursorChart() {
        d.AddHorizontalCursor(0, clRed, true, QString());
        d.AddVerticalCursor(-1, clGreen, QStringLiteral("?t?y"));
        d.SetVertCursor(0, 500);
        settle();
    }
};
} // namespace

// Offsets are measured from the cursor's own pixel. Four pixels either way hits and five misses,
// for both kinds of cursor.
void ScopeMouseTest::hoverTolerance_data() {
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("hit");

    QTest::newRow("horizontal 4 below") << true << 4 << true;
    QTest::newRow("horizontal 4 above") << true << -4 << true;
    QTest::newRow("horizontal 5 below") << true << 5 << false;
    QTest::newRow("vertical 4 right") << false << 4 << true;
    QTest::newRow("vertical 4 left") << false << -4 << true;
    QTest::newRow("vertical 5 left") << false << -5 << false;
}

void ScopeMouseTest::hoverTolerance() {
    QFETCH(bool, horizontal);
    QFETCH(int, offset);
    QFETCH(bool, hit);
    CursorChart c;
    const int xc = c.px(500);
    const int yc = c.py(0);
    // Each branch keeps the pointer 60 pixels off the other cursor, so only the cursor under test
    // can be in reach. The pointer shape then shows which kind was found: vertical resize for a
    // horizontal cursor, horizontal resize for a vertical one.
    if (horizontal) {
        mouse::move(c.d, QPoint(xc + 60, yc + offset));
        QCOMPARE(c.d.ActiveHorizontalCursor(), hit ? 0 : -1);
        QCOMPARE(c.d.cursor().shape(), hit ? Qt::SizeVerCursor : Qt::ArrowCursor);
    } else {
        mouse::move(c.d, QPoint(xc + offset, yc + 60));
        QCOMPARE(c.d.ActiveHorizontalCursor(), -1);
        QCOMPARE(c.d.cursor().shape(), hit ? Qt::SizeHorCursor : Qt::ArrowCursor);
    }
}

void ScopeMouseTest::higherVerticalCursorWins() {
    CursorChart c;
    // A second vertical cursor goes at sample 503. The check below makes sure it lands within 4
    // pixels of the first on screen, so one hover reaches both.
    c.d.AddVerticalCursor(-1, clBlue, QString());
    c.d.SetVertCursor(1, 503);
    c.settle();
    const int x = c.px(500);
    QVERIFY(std::abs(c.px(503) - x) <= 4);
    mouse::move(c.d, QPoint(x, c.py(0) + 60));
    QCOMPARE(c.d.ActiveVerticalCursor(), 1);
    // Dragging the cursor the hover picked moves only cursor 1. Cursor 0 keeps sample 500, and the
    // second check shows cursor 1 followed the 40-pixel move.
    mouse::drag(c.d, QPoint(x, c.py(0) + 60), QPoint(x + 40, c.py(0) + 60));
    QCOMPARE(c.d.GetVertCursor(0), 500);
    QVERIFY(c.d.GetVertCursor(1) > 550);
}

void ScopeMouseTest::horizontalBeforeVertical() {
    CursorChart c;
    // Where both cursors cross, the horizontal one takes priority, as the vertical-resize shape
    // shows. A diagonal drag then raises its level by moving up 40 pixels, while the vertical
    // cursor stays at 500.
    const QPoint both(c.px(500), c.py(0));
    mouse::move(c.d, both);
    QCOMPARE(c.d.cursor().shape(), Qt::SizeVerCursor);
    mouse::drag(c.d, both, both + QPoint(30, -40));
    QCOMPARE(c.d.GetVertCursor(0), 500);
    QVERIFY(c.d.GetHorCursor(0) > 100);
}

void ScopeMouseTest::dragClamps_data() {
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("inProgress");

    QTest::newRow("horizontal past the top") << true << false;
    QTest::newRow("vertical past the right") << false << false;
    QTest::newRow("horizontal, host handling a change") << true << true;
}

void ScopeMouseTest::dragClamps() {
    QFETCH(bool, horizontal);
    QFETCH(bool, inProgress);
    CursorChart c;
    int changes = 0;
    // Counts change notifications. With the in-progress flag set, the cursor still moves to its
    // limit but no notification is sent.
    c.d.SetOnCursorChange([&](TScopeDisplay*) { ++changes; });
    c.d.SetCursorChangeInProgress(inProgress);
    const TScopeChannel& ch = c.d.GetChannel(0);
    if (horizontal) {
        const QPoint at(c.px(200), c.py(0));
        mouse::move(c.d, at);
        mouse::press(c.d, at);
        // Fifty pixels above the channel top lies beyond the channel's range, so the level stops
        // at its maximum, and the release keeps that value.
        mouse::move(c.d, QPoint(at.x(), ch.Top - 50), Qt::LeftButton);
        QCOMPARE(c.d.GetHorCursor(0), 1023); // yMax, rounded
        QCOMPARE(changes, inProgress ? 0 : 1);
        mouse::release(c.d, QPoint(at.x(), ch.Top - 50));
        QCOMPARE(c.d.GetHorCursor(0), 1023);
    } else {
        const QPoint at(c.px(500), c.py(0) + 60);
        mouse::move(c.d, at);
        mouse::press(c.d, at);
        // Eighty pixels past the plot's right edge, the sample stops at XMax. One notification has
        // already been sent during the move, before the release.
        mouse::move(c.d, QPoint(ch.Right + 80, at.y()), Qt::LeftButton);
        QCOMPARE(c.d.GetVertCursor(0), c.d.XMax());
        QCOMPARE(changes, 1);
        mouse::release(c.d, QPoint(ch.Right + 80, at.y()));
    }
    QCOMPARE(c.d.GetZoomRectCount(), 0); // a cursor drag draws no band
}

void ScopeMouseTest::anyButtonDrags() {
    CursorChart c;
    const QPoint at(c.px(500), c.py(0) + 60);
    mouse::move(c.d, at);
    // The drag starts and ends with the right button, and the vertical cursor still moves. Its
    // sample equals the screen-to-sample conversion of the release pixel, rounded to nearest.
    mouse::press(c.d, at, Qt::RightButton);
    mouse::move(c.d, at + QPoint(32, 0), Qt::RightButton);
    mouse::release(c.d, at + QPoint(32, 0), Qt::RightButton);
    QCOMPARE(c.d.GetVertCursor(0),
             static_cast<int>(std::nearbyint(c.d.ScreenCoordToX(0, at.x() + 32))));
    QVERIFY(c.d.GetVertCursor(0) > 590);
}

void ScopeMouseTest::cursorsDisabled() {
    CursorChart c;
    // With cursors disabled, hovering activates nothing and the pointer shape set by the host is
    // left alone.
    c.d.SetCursorsEnabled(false);
    c.d.setCursor(Qt::CrossCursor);
    const QPoint on(c.px(200), c.py(0));
    mouse::move(c.d, on);
    QCOMPARE(c.d.ActiveHorizontalCursor(), -1);
    QCOMPARE(c.d.cursor().shape(), Qt::CrossCursor);
    // Pressing on the cursor starts a band instead, and the band follows the mouse.
    mouse::press(c.d, on);
    mouse::move(c.d, on + QPoint(40, 30), Qt::LeftButton);
    // The horizontal cursor stays at level 0 while the band runs from the press point to the
    // pointer, 40 right and 30 down. A cursor drag leaves the band count at zero, but this drag
    // takes it above one.
    QCOMPARE(c.d.GetHorCursor(0), 0);
    QCOMPARE(c.d.GetZoomRect(), (TRect{on.x(), on.y(), on.x() + 40, on.y() + 30}));
    QVERIFY(c.d.GetZoomRectCount() > 1);
    QCOMPARE(c.d.cursor().shape(), Qt::CrossCursor);
    mouse::release(c.d, on + QPoint(40, 30));
}

void ScopeMouseTest::moveActiveVerticalCursor_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("expected");

    // The window is 100..899. Stepping +5 from 897 stops at 899, -5 from 101 stops at 100, and
    // inside the window the whole step is taken.
    QTest::newRow("+5 at XMax-2") << 897 << 5 << 899;
    QTest::newRow("-5 at XMin+1") << 101 << -5 << 100;
    QTest::newRow("inside") << 500 << -5 << 495;
}

void ScopeMouseTest::moveActiveVerticalCursor() {
    QFETCH(int, start);
    QFETCH(int, step);
    QFETCH(int, expected);
    CursorChart c;
    c.d.SetXMin(100);
    c.d.SetXMax(899);
    c.d.AddVerticalCursor(-1, clBlue, QString());
    c.d.SetVertCursor(0, 300);
    c.d.SetVertCursor(1, start);
    c.settle();
    // Hovering picks the cursor that the host then steps.
    mouse::move(c.d, QPoint(c.px(static_cast<float>(start)), c.py(0) + 60));
    QCOMPARE(c.d.ActiveVerticalCursor(), 1);
    mouse::move(c.d, QPoint(c.px(700), c.py(0) + 60)); // away: the active cursor stays
    // The step goes to the last hovered cursor even though the pointer has left it, and cursor 0
    // must not move.
    c.d.MoveActiveVerticalCursor(step);
    QCOMPARE(c.d.GetVertCursor(1), expected);
    QCOMPARE(c.d.GetVertCursor(0), 300);
}

void ScopeMouseTest::cursorLinks() {
    CursorChart c;
    c.d.AddVerticalCursor(-1, clBlue, QString());
    // Linking the same pair 33 times gives 32 links, so repeated links are counted and the count
    // stops at 32.
    for (int i = 0; i < 33; ++i)
        c.d.LinkVerticalCursors(0, 1);
    QCOMPARE(c.d.NumVerticalCursorLinks(), 32);
    c.d.ClearVerticalCursors();
    // After clearing, only cursor 0 exists. Neither a link to the missing cursor 1 nor one to
    // index 65 is kept, and none of the 32 earlier links remains.
    c.d.AddVerticalCursor(-1, clBlue, QString());
    c.d.LinkVerticalCursors(0, 1); // slot 1 is free
    c.d.LinkVerticalCursors(0, 65);
    QCOMPARE(c.d.NumVerticalCursorLinks(), 0);
}

void ScopeMouseTest::boundaryDrag_data() {
    QTest::addColumn<int>("pressOffset"); // from the first strip's bottom; -1: the next top
    QTest::addColumn<int>("releaseY");    // -1: the next strip's bottom + 20
    QTest::addColumn<bool>("moves");

    // Only a press strictly inside the gap grabs the boundary. On either strip's edge line nothing
    // moves, and both weights stay 1.
    QTest::newRow("inside the gap") << 3 << 150 << true;
    QTest::newRow("on the bottom line") << 0 << 150 << false;
    QTest::newRow("on the next top line") << -1 << 150 << false;
    QTest::newRow("past the next strip's bottom") << 3 << -1 << true;
}

void ScopeMouseTest::boundaryDrag() {
    QFETCH(int, pressOffset);
    QFETCH(int, releaseY);
    QFETCH(bool, moves);
    ChartFixture c(2);
    int changes = 0;
    c.d.SetOnCursorChange([&](TScopeDisplay*) { ++changes; });
    const TScopeChannel ch0 = c.d.GetChannel(0);
    const TScopeChannel ch1 = c.d.GetChannel(1);
    const int g = ch1.Top - ch0.Bottom;
    QVERIFY(g > 4);
    const QPoint gap(30, ch0.Bottom + (pressOffset >= 0 ? pressOffset : g));
    mouse::move(c.d, gap);
    QCOMPARE(c.d.cursor().shape(), moves ? Qt::SplitVCursor : Qt::ArrowCursor);

    // The release y is either given directly, or 20 below the second strip's bottom to push the
    // boundary past that strip.
    const int y = releaseY >= 0 ? releaseY : ch1.Bottom + 20;
    // Resets the counter so that only notifications from this drag count; exactly one is expected
    // when the boundary moves.
    changes = 0;
    mouse::press(c.d, gap);
    mouse::move(c.d, QPoint(30, y), Qt::LeftButton);
    mouse::release(c.d, QPoint(30, y));
    if (!moves) {
        QCOMPARE(c.d.GetYSize(0), 1.0f);
        QCOMPARE(c.d.GetYSize(1), 1.0f);
        return;
    }
    QCOMPARE(changes, 1);
    if (releaseY >= 0) {
        // The boundary sits half a gap below the release point, and the next strip starts one gap
        // lower. With a gap of 14 and a release at 150, that is 157 and 171. The weights become
        // the new pixel heights.
        QCOMPARE(c.d.GetChannel(0).Bottom, y + g / 2);
        QCOMPARE(c.d.GetChannel(1).Top, y + g / 2 + g);
        QCOMPARE(c.d.GetYSize(0), float(y + g / 2 - ch0.Top));
        QCOMPARE(c.d.GetYSize(1), float(ch1.Bottom - (y + g / 2 + g)));
    } else {
        // The next channel keeps a pixel of weight instead of none or less.
        QCOMPARE(c.d.GetYSize(1), 1.0f);
    }
    // The next layout keeps the proportions the drag gave.
    c.settle();
    const TScopeChannel& n0 = c.d.GetChannel(0);
    const TScopeChannel& n1 = c.d.GetChannel(1);
    // The second strip never collapses below one pixel, even after being pushed down to a weight
    // of 1.
    QVERIFY(n1.Bottom - n1.Top >= 1);
    if (releaseY >= 0) {
        // Each share is rounded on its own, so a pixel may move.
        QVERIFY2(std::abs(n0.Bottom - (y + g / 2)) <= 1, qPrintable(QString::number(n0.Bottom)));
        // The gap between the strips is kept exactly; only the strip edges may be off by one.
        QCOMPARE(n1.Top, n0.Bottom + g);
        QVERIFY2(std::abs(n1.Bottom - ch1.Bottom) <= 1, qPrintable(QString::number(n1.Bottom)));
    }
}

void ScopeMouseTest::notificationOrder_data() {
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<int>("xMin");
    QTest::addColumn<int>("xMax");

    // On the time axis's zoom-in button, window 0..999.
    QTest::newRow("click") << "click" << 250 << 749;
    // Each zoom halves the window: 0..999 becomes 250..749, and a second click makes it 375..624.
    QTest::newRow("double click acts twice") << "double" << 375 << 624;
    // Right clicks, and a release away from the widget, still send both notifications but never
    // zoom.
    QTest::newRow("right click") << "right" << 0 << 999;
    QTest::newRow("right double click") << "rightdouble" << 0 << 999;
    QTest::newRow("released outside") << "outside" << 0 << 999;
}

void ScopeMouseTest::notificationOrder() {
    QFETCH(QString, gesture);
    QFETCH(int, xMin);
    QFETCH(int, xMax);
    ChartFixture c;
    // The window each handler sees: a click acts before the MouseUp of its release, a double
    // click before the MouseDown of its second press.
    QStringList seen;
    c.d.SetOnMouseDown([&](TScopeDisplay* s, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        seen << QStringLiteral("down %1").arg(s->XMin());
    });
    c.d.SetOnMouseUp([&](TScopeDisplay* s, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        seen << QStringLiteral("up %1").arg(s->XMin());
    });
    // x0 and plus locate the point the rows treat as the zoom-in button, measured from the
    // widget's width and bottom edge. The 5-pixel offsets land the click inside it.
    const int x0 = (c.d.width() - 24) / 2;
    const QPoint plus(x0 + 14 + 5, c.d.height() - 13 + 5);
    QStringList expected;
    if (gesture == "click") {
        mouse::click(c.d, plus);
        // MouseDown sees the window before the click, and MouseUp sees the already zoomed one.
        expected << "down 0"
                 << "up 250";
    } else if (gesture == "double") {
        mouse::doubleClick(c.d, plus);
        // The second MouseDown already sees 375, so the double click's own zoom runs before it.
        // The last MouseUp sees no further change.
        expected << "down 0"
                 << "up 250"
                 << "down 375"
                 << "up 375";
    } else if (gesture == "right") {
        mouse::click(c.d, plus, Qt::RightButton);
        expected << "down 0"
                 << "up 0";
    } else if (gesture == "rightdouble") {
        mouse::doubleClick(c.d, plus, Qt::RightButton);
        expected << "down 0"
                 << "up 0"
                 << "down 0"
                 << "up 0";
    } else {
        mouse::press(c.d, plus);
        // The release comes 10 pixels past the right edge. Down and up are still reported, but no
        // zoom happens.
        mouse::release(c.d, QPoint(c.d.width() + 10, plus.y()));
        expected << "down 0"
                 << "up 0";
    }
    QCOMPARE(seen, expected);
    QCOMPARE(c.d.XMin(), xMin);
    QCOMPARE(c.d.XMax(), xMax);
}

QTEST_MAIN(ScopeMouseTest)
#include "ScopeMouseTest.moc"
