/*
 * Checks the hit-testing and boundary arithmetic behind mouse handling on the chart, with no
 * widget involved. It covers which cursor mark lies under a point, which channel gap is under the
 * pointer, and where a dragged channel boundary lands. Each slot builds a fixed array of marks or
 * strips and compares one function's result against each data row. The rows pin down a four-pixel
 * reach, exclusive plot edges, and the rule that when two marks are in reach the higher index
 * wins.
 */
#include <QtTest>

#include <array>

#include "ScopeMouseGeometry.h"

using namespace tavrel::scope;

class ScopeMouseGeometryTest : public QObject {
    Q_OBJECT
private slots:
    void horizontalHit_data();
    void horizontalHit();
    void verticalHit_data();
    void verticalHit();
    void channelGap_data();
    void channelGap();
    void boundaryDrag_data();
    void boundaryDrag();
};

void ScopeMouseGeometryTest::horizontalHit_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("expected");

    // Cursor 0 at y 100, cursor 1 free at y 100, cursor 2 at y 103; plot 70..389.
    QTest::newRow("4 above cursor 0 hits") << 200 << 96 << 0;
    QTest::newRow("5 above misses") << 200 << 95 << -1;
    // y 101 is 1 from cursor 0 and 2 from cursor 2, and the later mark wins rather than the nearer
    // one.
    QTest::newRow("both in range: higher index") << 200 << 101 << 2;
    QTest::newRow("4 below cursor 2 hits") << 200 << 107 << 2;
    QTest::newRow("5 below misses") << 200 << 108 << -1;
    // The plot bounds are exclusive: x 70 and 389 miss and x 71 hits. At y 100 cursor 0 lies right
    // under the pointer, yet cursor 2, 3 pixels away, is returned because its index is higher.
    QTest::newRow("on the left edge misses") << 70 << 100 << -1;
    QTest::newRow("on the right edge misses") << 389 << 100 << -1;
    QTest::newRow("just inside the edge hits") << 71 << 100 << 2;
}

void ScopeMouseGeometryTest::horizontalHit() {
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, expected);
    // The last two fields of each mark are zero here; the horizontal search takes the plot's left
    // and right from its own arguments instead.
    const std::array<TCursorMark, 3> marks{
        TCursorMark{true, 100, 0, 0}, TCursorMark{false, 100, 0, 0}, TCursorMark{true, 103, 0, 0}};
    QCOMPARE(HorizontalCursorAt(marks, x, y, 70, 389), expected);
}

void ScopeMouseGeometryTest::verticalHit_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("expected");

    // Cursor 0 at x 200 across 4..343; cursor 1 at x 202 on rows 4..150; cursor 2 free at 200.
    QTest::newRow("4 left hits") << 196 << 300 << 0;
    QTest::newRow("5 left misses") << 195 << 300 << -1;
    QTest::newRow("both in range: higher index") << 200 << 100 << 1;
    // A mark's rows include their bottom. At y 150 cursor 1 is still in reach and outranks cursor
    // 0; at 151 only cursor 0 remains.
    QTest::newRow("bottom edge of the rows counts") << 201 << 150 << 1;
    QTest::newRow("below the rows of cursor 1") << 201 << 151 << 0;
    // Reach is measured per mark: 6 pixels from cursor 0 misses while 4 pixels from cursor 1 hits.
    QTest::newRow("6 right of 0, 4 right of 1") << 206 << 100 << 1;
    QTest::newRow("above all rows") << 200 << 3 << -1;
}

void ScopeMouseGeometryTest::verticalHit() {
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, expected);
    // The third mark coincides with cursor 0 but has its flag false. If it were counted, it would
    // win every row that cursor 0 wins.
    const std::array<TCursorMark, 3> marks{TCursorMark{true, 200, 4, 343},
                                           TCursorMark{true, 202, 4, 150},
                                           TCursorMark{false, 200, 4, 343}};
    QCOMPARE(VerticalCursorAt(marks, x, y), expected);
}

void ScopeMouseGeometryTest::channelGap_data() {
    QTest::addColumn<bool>("firstVisible");
    QTest::addColumn<bool>("secondVisible");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("expected");

    // Strips 4..100, 115..200, 215..300, plots from x 70.
    QTest::newRow("inside the first gap") << true << true << 30 << 107 << 0;
    QTest::newRow("on the bottom line") << true << true << 30 << 100 << -1;
    QTest::newRow("on the next top line") << true << true << 30 << 115 << -1;
    QTest::newRow("on the plot's left edge") << true << true << 70 << 107 << -1;
    QTest::newRow("second gap") << true << true << 30 << 201 << 1;
    // A hidden strip yields no gap below itself. A hidden strip below a visible one does not stop
    // the visible strip's gap from counting.
    QTest::newRow("gap below a hidden channel") << false << true << 30 << 107 << -1;
    QTest::newRow("next channel hidden still counts") << true << false << 30 << 107 << 0;
    QTest::newRow("inside a strip") << true << true << 30 << 50 << -1;
}

void ScopeMouseGeometryTest::channelGap() {
    QFETCH(bool, firstVisible);
    QFETCH(bool, secondVisible);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, expected);
    const std::array<TStrip, 3> strips{TStrip{firstVisible, 70, 4, 389, 100},
                                       TStrip{secondVisible, 70, 115, 389, 200},
                                       TStrip{true, 70, 215, 389, 300}};
    QCOMPARE(ChannelGapAt(strips, x, y), expected);
}

void ScopeMouseGeometryTest::boundaryDrag_data() {
    QTest::addColumn<bool>("middleVisible");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<int>("next");
    QTest::addColumn<int>("nextTop");

    // Gap 14 (text 13 + 1); strips 4..100, 115..200 (or 101..115 hidden), 215..300.
    QTest::newRow("between the strips") << true << 0 << 150 << 157 << 1 << 171;
    // A drop at -20 would invert strip 0, so its bottom stops at top 4 + 1 = 5 and the next top
    // follows at 5 + 14 = 19.
    QTest::newRow("above its own top keeps one pixel") << true << 0 << -20 << 5 << 1 << 19;
    // Dropped below the next strip's bottom: the next strip keeps one pixel of height.
    QTest::newRow("past the next bottom") << true << 0 << 260 << 185 << 1 << 199;
    // With strip 1 hidden, the neighbour of channel 0 is strip 2. The bottom and next top still
    // come from the same 150 + 7 and + 14 sums.
    QTest::newRow("hidden channel in between") << false << 0 << 150 << 157 << 2 << 171;
    // The last channel has no neighbour, so only its bottom, 350 + 7, is checked and NextTop is
    // ignored.
    QTest::newRow("last channel has no next") << true << 2 << 350 << 357 << -1 << 0;
}

void ScopeMouseGeometryTest::boundaryDrag() {
    QFETCH(bool, middleVisible);
    QFETCH(int, channel);
    QFETCH(int, y);
    QFETCH(int, bottom);
    QFETCH(int, next);
    QFETCH(int, nextTop);
    const std::array<TStrip, 3> strips{TStrip{true, 70, 4, 389, 100},
                                       TStrip{middleVisible, 70, 115, 389, 200},
                                       TStrip{true, 70, 215, 389, 300}};
    const TBoundaryMove move = ChannelBoundaryAfterDrag(strips, channel, y, 14);
    QCOMPARE(move.Bottom, bottom);
    QCOMPARE(move.Next, next);
    // Only when a neighbour exists are its new top and both strips' resulting weights checked. A
    // StripWeight of at least 1 shows neither strip was squeezed away by the drag.
    if (next >= 0) {
        QCOMPARE(move.NextTop, nextTop);
        const TStrip& n = strips[static_cast<std::size_t>(next)];
        QVERIFY(StripWeight(move.NextTop, n.Bottom) >= 1.0f);
        QVERIFY(StripWeight(strips[static_cast<std::size_t>(channel)].Top, move.Bottom) >= 1.0f);
    }
}

QTEST_APPLESS_MAIN(ScopeMouseGeometryTest)
#include "ScopeMouseGeometryTest.moc"
