/*
 * Tests the chart's zoom and scroll arithmetic as free functions on plain windows, value ranges
 * and strips. It covers percent zooms about the centre in time and in value, and stepping a window
 * or range sideways within limits. It also covers choosing the strip a zoom applies to, following
 * a rubber band during a drag, turning the finished band into a new range and window, and paging
 * the window so a sample stays in view. Each slot feeds data rows to one function and compares the
 * resulting ends, and the band tests chain ZoomBandAnchor into ZoomBandFollow the way a drag
 * would.
 */
#include <QtTest>

#include <array>

#include "ScopeZoomGeometry.h"

using namespace tavrel::scope;

class ScopeZoomGeometryTest : public QObject {
    Q_OBJECT
private slots:
    void xZoom_data();
    void xZoom();
    void yZoom_data();
    void yZoom();
    void shiftRange();
    void shiftWindow_data();
    void shiftWindow();
    void zoomChannel_data();
    void zoomChannel();
    void bandFollow_data();
    void bandFollow();
    void bandResult_data();
    void bandResult();
    void windowShowing_data();
    void windowShowing();
};

void ScopeZoomGeometryTest::xZoom_data() {
    QTest::addColumn<int>("xMin");
    QTest::addColumn<int>("xMax");
    QTest::addColumn<int>("maxPoints");
    QTest::addColumn<float>("percent");
    QTest::addColumn<int>("newMin");
    QTest::addColumn<int>("newMax");

    // nearest(-499.5) is -500 (ties to even), -500 div 2 is -250.
    QTest::newRow("in -50") << 0 << 999 << 1000 << -50.0f << 250 << 749;
    // Widening 250..749 by 100 percent adds 499, split as 499 div 2 = 249 per side, which gives
    // 1..998.
    QTest::newRow("out 100, 499 div 2") << 250 << 749 << 1000 << 100.0f << 1 << 998;
    // At -100 percent or less a 16-sample window is left about the centre. From 0..999 the centre
    // is 499.5, and ±8 gives 491.5..507.5; the expected 492..508 matches rounding half to even.
    QTest::newRow("-100 collapses to 16 about centre") << 0 << 999 << 1000 << -100.0f << 492 << 508;
    QTest::newRow("-300 clamps like -100") << 0 << 999 << 1000 << -300.0f << 492 << 508;
    // From 990..999 the centre 994.5 gives 986.5..1002.5. The start becomes 986 and the end is cut
    // at MaxPoints - 1, so the window is shorter than 16.
    QTest::newRow("-100 at the end is shorter") << 990 << 999 << 1000 << -100.0f << 986 << 999;
    // A window of width 5 is also recentred to 16 at 0 percent, then cut at 0, giving 0..10.
    QTest::newRow("0 on a narrow window recentres") << 0 << 5 << 1000 << 0.0f << 0 << 10;
    // Percent is capped at 1000. Width 99 grows by 990, 495 per side, so 100..199 would become
    // -395..694; the start is cut at 0 without moving the end.
    QTest::newRow("5000 acts like 1000 (a)") << 100 << 199 << 100000 << 5000.0f << 0 << 694;
    QTest::newRow("5000 acts like 1000 (b)") << 100 << 199 << 100000 << 1000.0f << 0 << 694;
    // 200..899 widened by 699 would reach -149..1248, so both ends are cut, to 0 and 999.
    QTest::newRow("widening stops at MaxPoints-1") << 200 << 899 << 1000 << 100.0f << 0 << 999;
}

void ScopeZoomGeometryTest::xZoom() {
    QFETCH(int, xMin);
    QFETCH(int, xMax);
    QFETCH(int, maxPoints);
    QFETCH(float, percent);
    QFETCH(int, newMin);
    QFETCH(int, newMax);
    const TSampleWindow w = XZoomWindow({xMin, xMax}, maxPoints, percent);
    QCOMPARE(w.XMin, newMin);
    QCOMPARE(w.XMax, newMax);
}

void ScopeZoomGeometryTest::yZoom_data() {
    QTest::addColumn<float>("yMin");
    QTest::addColumn<float>("yMax");
    QTest::addColumn<float>("percent");
    QTest::addColumn<float>("newMin");
    QTest::addColumn<float>("newMax");

    // Span 2047 at -50 percent is -1023.5, rounded to -1024, which takes 512 off each side:
    // -512..511.
    QTest::newRow("in -50") << -1024.0f << 1023.0f << -50.0f << -512.0f << 511.0f;
    // Span 1023 at +100 percent adds 511 per side.
    QTest::newRow("out 100") << -512.0f << 511.0f << 100.0f << -1023.0f << 1022.0f;
    // Span 4000 would widen to -4000..4000, so both ends stop at the -2048 and 2047 limits passed
    // in.
    QTest::newRow("out clamps to the value limits")
        << -2000.0f << 2000.0f << 100.0f << -2048.0f << 2047.0f;
    // Recentring to 16 units is not limited to the value range.
    QTest::newRow("recentre below MinADCValue")
        << -2048.0f << -2040.0f << 0.0f << -2052.0f << -2036.0f;
}

void ScopeZoomGeometryTest::yZoom() {
    QFETCH(float, yMin);
    QFETCH(float, yMax);
    QFETCH(float, percent);
    QFETCH(float, newMin);
    QFETCH(float, newMax);
    const int c = ZoomHalfStep(percent, static_cast<double>(yMax) - yMin);
    const TValueRange r = YZoomRange({yMin, yMax}, c, -2048, 2047);
    QCOMPARE(r.yMin, newMin);
    QCOMPARE(r.yMax, newMax);
}

void ScopeZoomGeometryTest::shiftRange() {
    // Not rounded: -512..511 moves by 102.3 units.
    TValueRange up = ShiftRangeUp({-512.0f, 511.0f}, -2048, 2047);
    QCOMPARE(up.yMax, 613.3f);
    QCOMPARE(up.yMin, -409.7f);
    TValueRange down = ShiftRangeDown({-512.0f, 511.0f}, -2048, 2047);
    QCOMPARE(down.yMin, -614.3f);
    QCOMPARE(down.yMax, 408.7f);
    // At the limits the range keeps its width where it can and stops at the limit.
    up = ShiftRangeUp({1000.0f, 2047.0f}, -2048, 2047);
    QCOMPARE(up.yMax, 2047.0f);
    QCOMPARE(up.yMin, 1000.0f);
    down = ShiftRangeDown({-2048.0f, 0.0f}, -2048, 2047);
    QCOMPARE(down.yMin, -2048.0f);
    QCOMPARE(down.yMax, 0.0f);
}

void ScopeZoomGeometryTest::shiftWindow_data() {
    QTest::addColumn<bool>("right");
    QTest::addColumn<int>("xMin");
    QTest::addColumn<int>("xMax");
    QTest::addColumn<int>("numPoints");
    QTest::addColumn<int>("newMin");
    QTest::addColumn<int>("newMax");

    // A step is a tenth of the window width: 100..199 has width 99, so 9.9 is moved as 10.
    QTest::newRow("left") << false << 100 << 199 << 1000 << 90 << 189;
    // Moving left from 0 cannot shift the window, so the end is cut to NumPoints, 500, instead.
    QTest::newRow("left at 0 stops at NumPoints") << false << 0 << 999 << 500 << 0 << 500;
    QTest::newRow("right") << true << 100 << 199 << 1000 << 110 << 209;
    // The window may end one past the last sample that holds data.
    QTest::newRow("right stops at NumPoints") << true << 900 << 999 << 1000 << 901 << 1000;
    // With no data, both directions leave the window as it is.
    QTest::newRow("right without data") << true << 100 << 199 << 0 << 100 << 199;
    QTest::newRow("left without data") << false << 100 << 199 << 0 << 100 << 199;
}

void ScopeZoomGeometryTest::shiftWindow() {
    QFETCH(bool, right);
    QFETCH(int, xMin);
    QFETCH(int, xMax);
    QFETCH(int, numPoints);
    QFETCH(int, newMin);
    QFETCH(int, newMax);
    const TSampleWindow w = right ? ShiftWindowRight({xMin, xMax}, numPoints)
                                  : ShiftWindowLeft({xMin, xMax}, numPoints);
    QCOMPARE(w.XMin, newMin);
    QCOMPARE(w.XMax, newMax);
}

namespace {
// Three strips: 0 at 4..100, 1 at 115..200, 2 at 215..300; plot from 70 to 389.
std::array<TStrip, 3> threeStrips(bool middleVisible = true) {
    return {TStrip{true, 70, 4, 389, 100}, TStrip{middleVisible, 70, 115, 389, 200},
            TStrip{true, 70, 215, 389, 300}};
}
} // namespace

void ScopeZoomGeometryTest::zoomChannel_data() {
    QTest::addColumn<bool>("middleVisible");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("expected");

    // A strip counts when y lies between its top and bottom, both included.
    QTest::newRow("inside first") << true << 50 << 2 << 0;
    QTest::newRow("top edge counts") << true << 115 << 0 << 1;
    QTest::newRow("bottom edge counts") << true << 300 << 0 << 2;
    // A y in a gap or on a hidden strip returns the previous channel. A previous index beyond the
    // channels is limited to the last one, so 7 becomes 2.
    QTest::newRow("gap keeps previous") << true << 107 << 2 << 2;
    QTest::newRow("hidden strip keeps previous") << false << 150 << 2 << 2;
    QTest::newRow("previous beyond the channels is limited") << true << 107 << 7 << 2;
}

void ScopeZoomGeometryTest::zoomChannel() {
    QFETCH(bool, middleVisible);
    QFETCH(int, y);
    QFETCH(int, previous);
    QFETCH(int, expected);
    const auto strips = threeStrips(middleVisible);
    QCOMPARE(ZoomChannelAt(strips, y, previous), expected);
}

void ScopeZoomGeometryTest::bandFollow_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("disableH");
    QTest::addColumn<bool>("disableV");
    QTest::addColumn<bool>("follows");
    QTest::addColumn<QRect>("band"); // QRect(left, top, width, height) of the corners

    // corners builds the QRect from two corner points, so its right and bottom are the second
    // point's coordinates.
    auto corners = [](int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r, b)); };
    // Anchored at (150, 150) in strip 1 (115..200).
    QTest::newRow("follows") << 200 << 180 << false << false << true << corners(150, 150, 200, 180);
    QTest::newRow("up and left") << 100 << 120 << false << false << true
                                 << corners(150, 150, 100, 120);
    QTest::newRow("edges are inside")
        << 389 << 200 << false << false << true << corners(150, 150, 389, 200);
    // A pointer one pixel below the strip, or left of the plot, stops the following and leaves the
    // band collapsed on the anchor.
    QTest::newRow("below the strip keeps the corner")
        << 200 << 201 << false << false << false << corners(150, 150, 150, 150);
    QTest::newRow("left of the plot keeps the corner")
        << 69 << 180 << false << false << false << corners(150, 150, 150, 150);
    // With one axis disabled, the band covers that axis fully: the plot's width 70..389, or the
    // strip's height 115..200.
    QTest::newRow("horizontal disabled spans the width")
        << 200 << 180 << true << false << true << corners(70, 150, 389, 180);
    QTest::newRow("vertical disabled spans the strip")
        << 200 << 180 << false << true << true << corners(150, 115, 200, 200);
}

void ScopeZoomGeometryTest::bandFollow() {
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(bool, disableH);
    QFETCH(bool, disableV);
    QFETCH(bool, follows);
    QFETCH(QRect, band);
    const auto strips = threeStrips();
    const TPixelRect anchor = ZoomBandAnchor(strips[1], 150, 150);
    const TZoomBandStep step = ZoomBandFollow(anchor, strips[1], 70, 389, x, y, disableH, disableV);
    QCOMPARE(step.Follows, follows);
    QCOMPARE(
        QRect(QPoint(step.Band.Left, step.Band.Top), QPoint(step.Band.Right, step.Band.Bottom)),
        band);
}

void ScopeZoomGeometryTest::bandResult_data() {
    QTest::addColumn<QRect>("band"); // corners: anchor top-left, moving corner bottom-right
    QTest::addColumn<bool>("disableH");
    QTest::addColumn<bool>("disableV");
    QTest::addColumn<bool>("zooms");
    QTest::addColumn<float>("yMin");
    QTest::addColumn<float>("yMax");
    QTest::addColumn<int>("xMin");
    QTest::addColumn<int>("xMax");

    auto corners = [](int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r, b)); };
    // Strip 70..389 x 4..315, range -1024..1023, window 0..999 (the program's own chart).
    QTest::newRow("inside") << corners(150, 50, 250, 150) << false << false << true << 62.0f
                            << 720.0f << 251 << 564;
    // The corners may come in either order, and the result is the same.
    QTest::newRow("dragged up and left")
        << corners(250, 150, 150, 50) << false << false << true << 62.0f << 720.0f << 251 << 564;
    QTest::newRow("whole strip keeps all")
        << corners(70, 4, 389, 315) << false << false << true << -1024.0f << 1023.0f << 0 << 999;
    // A side of 7 pixels is too small to zoom; as the next rows show, 8 by 8 is the smallest band
    // that does.
    QTest::newRow("7 pixels high does nothing") << corners(100, 100, 300, 107) << false << false
                                                << false << -1024.0f << 1023.0f << 0 << 999;
    QTest::newRow("7 pixels wide does nothing") << corners(100, 100, 107, 300) << false << false
                                                << false << -1024.0f << 1023.0f << 0 << 999;
    QTest::newRow("8 by 8 zooms") << corners(150, 50, 158, 58) << false << false << true << 668.0f
                                  << 720.0f << 251 << 276;
    // A disabled axis keeps its old bounds and is reported as not set, while the other axis still
    // zooms.
    QTest::newRow("horizontal disabled: range only")
        << corners(70, 50, 389, 150) << true << false << true << 62.0f << 720.0f << 0 << 999;
    QTest::newRow("vertical disabled: window only")
        << corners(150, 4, 250, 315) << false << true << true << -1024.0f << 1023.0f << 251 << 564;
}

void ScopeZoomGeometryTest::bandResult() {
    QFETCH(QRect, band);
    QFETCH(bool, disableH);
    QFETCH(bool, disableV);
    QFETCH(bool, zooms);
    QFETCH(float, yMin);
    QFETCH(float, yMax);
    QFETCH(int, xMin);
    QFETCH(int, xMax);
    const TStrip strip{true, 70, 4, 389, 315};
    const TPixelRect rect{band.left(), band.top(), band.right(), band.bottom()};
    const TValueRange range{-1024.0f, 1023.0f};
    const TSampleWindow window{0, 999};
    const TZoomBandResult r = ZoomBandResult(rect, strip, range, window, disableH, disableV);
    QCOMPARE(r.Zooms, zooms);
    QCOMPARE(r.SetsRange, zooms && !disableV);
    QCOMPARE(r.SetsWindow, zooms && !disableH);
    // For whatever the result does not set, the test falls back to the old range or window, so
    // unset parts are compared against their starting values.
    const TValueRange got = r.SetsRange ? r.Range : range;
    const TSampleWindow gotWindow = r.SetsWindow ? r.Window : window;
    QCOMPARE(got.yMin, yMin);
    QCOMPARE(got.yMax, yMax);
    QCOMPARE(gotWindow.XMin, xMin);
    QCOMPARE(gotWindow.XMax, xMax);
}

void ScopeZoomGeometryTest::windowShowing_data() {
    QTest::addColumn<int>("xMin");
    QTest::addColumn<int>("xMax");
    QTest::addColumn<int>("point");
    QTest::addColumn<int>("newMin");
    QTest::addColumn<int>("newMax");
    // 1000 points; a window of 500 (width 499) pages by placing the point a tenth in.
    QTest::newRow("inside: unchanged") << 250 << 749 << 600 << 250 << 749;
    QTest::newRow("on the right edge: unchanged") << 250 << 749 << 749 << 250 << 749;
    // 200 lies past 100..199, so the window starts a tenth of its width, 10, before the point:
    // 190..289.
    QTest::newRow("past the right: a tenth from the left") << 100 << 199 << 200 << 190 << 289;
    // Starting at 990 - 50 = 940 would end past sample 999, so the 500-sample window is pushed
    // back against the end, 500..999.
    QTest::newRow("far right: against the end") << 0 << 499 << 990 << 500 << 999;
    // 100 lies left of 250..749, so it is placed a tenth from the right, with the end at 150. The
    // start of -349 is then pushed to 0, giving 0..499.
    QTest::newRow("before the left: a tenth from the right") << 250 << 749 << 100 << 0 << 499;
    QTest::newRow("recording from 0 into a right-hand zoom") << 250 << 749 << 0 << 0 << 499;
    // 500 lies far past 0..99. A tenth of 99 is about 10, so the window becomes 490..589.
    QTest::newRow("middle of a narrow window") << 0 << 99 << 500 << 490 << 589;
}

void ScopeZoomGeometryTest::windowShowing() {
    QFETCH(int, xMin);
    QFETCH(int, xMax);
    QFETCH(int, point);
    QFETCH(int, newMin);
    QFETCH(int, newMax);
    const TSampleWindow w = WindowShowing({xMin, xMax}, point, 1000);
    QCOMPARE(w.XMin, newMin);
    QCOMPARE(w.XMax, newMax);
}

QTEST_APPLESS_MAIN(ScopeZoomGeometryTest)
#include "ScopeZoomGeometryTest.moc"
