// Zooming the chart: the public zoom operations, the buttons, and the zoom band on screen while
// a recorder draws new points and repaints between mouse moves.
#include "ScopeMouseFixture.h"
#include "ScopeMouseStrips.h"
#include "ScopeZoomGeometry.h"

#include <limits>

using namespace tavrel::scope;

class ScopeZoomTest : public QObject {
    Q_OBJECT
private slots:
    void zoomOperations();
    void buttons_data();
    void buttons();
    void band_data();
    void band();
    void bandWhileRecording();
    void bandErasedByNextPress_data();
    void bandErasedByNextPress();
};

namespace {
QRect BandRect(const TRect& r) {
    return QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)).normalized();
}
QPoint ButtonCentre(const TScopeDisplay& d, TButtonType type, int chan) {
    for (int i = 0; i < d.GetNumZoomButtons(); ++i) {
        const TZoomButton& b = d.GetZoomButton(i);
        if (b.ButtonType == type && b.Chan == chan)
            return QPoint(b.Rect.Left + 5, b.Rect.Top + 5);
    }
    return QPoint(-100, -100);
}
} // namespace

void ScopeZoomTest::zoomOperations() {
    ChartFixture c(2);
    c.d.SetYMin(1, -100);
    c.d.SetYMax(1, 99);
    // All channels at once, each by its own range.
    c.d.YZoom(-1, -50);
    QCOMPARE(c.d.GetYMin(0), -512.0f);
    QCOMPARE(c.d.GetYMax(0), 511.0f);
    QCOMPARE(c.d.GetYMin(1), -50.0f);
    QCOMPARE(c.d.GetYMax(1), 49.0f);
    c.d.YZoom(2, -50); // no such channel
    QCOMPARE(c.d.GetYMax(0), 511.0f);
    c.d.ZoomIn(0);
    QCOMPARE(c.d.GetYMax(0), 511.0f);
    c.d.XZoom(-50);
    QCOMPARE(c.d.XMin(), 250);
    QCOMPARE(c.d.XMax(), 749);
    c.d.ZoomOut();
    QCOMPARE(c.d.XMin(), 0);
    QCOMPARE(c.d.XMax(), 999);
    // A percentage that is not a number changes nothing and never reverses the window.
    c.d.XZoom(std::numeric_limits<float>::quiet_NaN());
    QCOMPARE(c.d.XMin(), 0);
    QCOMPARE(c.d.XMax(), 999);
    for (int ch = 0; ch < 2; ++ch) {
        QCOMPARE(c.d.GetYMin(ch), -2048.0f);
        QCOMPARE(c.d.GetYMax(ch), 2047.0f);
    }
}

void ScopeZoomTest::buttons_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("chan");
    QTest::addColumn<int>("numPoints");
    QTest::addColumn<int>("xMin");
    QTest::addColumn<int>("xMax");
    QTest::addColumn<float>("yMin");
    QTest::addColumn<float>("yMax");

    // Window 200..599 of a recording, range -1024..1023 of channel 0.
    QTest::newRow("value zoom in") << 0 << 0 << 1000 << 200 << 599 << -512.0f << 511.0f;
    QTest::newRow("value zoom out") << 1 << 0 << 1000 << 200 << 599 << -2047.0f << 2046.0f;
    QTest::newRow("shift up") << 2 << 0 << 1000 << 200 << 599 << -819.3f << 1227.7f;
    QTest::newRow("shift down") << 3 << 0 << 1000 << 200 << 599 << -1228.7f << 818.3f;
    QTest::newRow("time zoom in") << 0 << -1 << 1000 << 300 << 499 << -1024.0f << 1023.0f;
    QTest::newRow("time zoom out") << 1 << -1 << 1000 << 1 << 798 << -1024.0f << 1023.0f;
    QTest::newRow("shift left") << 4 << -1 << 1000 << 160 << 559 << -1024.0f << 1023.0f;
    QTest::newRow("shift right") << 5 << -1 << 1000 << 240 << 639 << -1024.0f << 1023.0f;
    QTest::newRow("shift right stops at NumPoints")
        << 5 << -1 << 620 << 221 << 620 << -1024.0f << 1023.0f;
}

void ScopeZoomTest::buttons() {
    QFETCH(int, type);
    QFETCH(int, chan);
    QFETCH(int, numPoints);
    QFETCH(int, xMin);
    QFETCH(int, xMax);
    QFETCH(float, yMin);
    QFETCH(float, yMax);
    ChartFixture c;
    c.d.SetXMin(200);
    c.d.SetXMax(599);
    c.d.SetNumPoints(numPoints);
    c.d.Invalidate();
    c.settle();
    mouse::click(c.d, ButtonCentre(c.d, static_cast<TButtonType>(type), chan));
    QCOMPARE(c.d.XMin(), xMin);
    QCOMPARE(c.d.XMax(), xMax);
    QCOMPARE(c.d.GetYMin(0), yMin);
    QCOMPARE(c.d.GetYMax(0), yMax);
    c.settle();
    QCOMPARE(c.d.GetChannel(0).xMax, float(xMax));

    // The tick button hides the channel and the cross shows it again.
    const QPoint toggle = ButtonCentre(c.d, TButtonType::ShowHide, 0);
    mouse::click(c.d, toggle);
    QVERIFY(!c.d.GetChanVisible(0));
    c.settle();
    mouse::click(c.d, ButtonCentre(c.d, TButtonType::ShowHide, 0));
    QVERIFY(c.d.GetChanVisible(0));
}

void ScopeZoomTest::band_data() {
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<bool>("disableHorizontal");
    QTest::addColumn<bool>("disableVertical");

    QTest::newRow("down and right") << QPoint(120, 40) << QPoint(220, 140) << false << false;
    QTest::newRow("up and left") << QPoint(220, 140) << QPoint(120, 40) << false << false;
    QTest::newRow("7 pixels high") << QPoint(120, 40) << QPoint(320, 47) << false << false;
    QTest::newRow("horizontal disabled") << QPoint(120, 40) << QPoint(220, 140) << true << false;
    QTest::newRow("vertical disabled") << QPoint(120, 40) << QPoint(220, 140) << false << true;
}

void ScopeZoomTest::band() {
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(bool, disableHorizontal);
    QFETCH(bool, disableVertical);
    ChartFixture c;
    c.d.SetZoomDisableHorizontal(disableHorizontal);
    c.d.SetZoomDisableVertical(disableVertical);
    c.d.Invalidate();
    c.settle();
    const TScopeChannel ch = c.d.GetChannel(0);

    mouse::press(c.d, from);
    for (int i = 1; i <= 4; ++i)
        mouse::move(c.d, from + (to - from) * i / 4, Qt::LeftButton);
    const TRect r = c.d.GetZoomRect();
    if (disableHorizontal) {
        QCOMPARE(r.Left, ch.Left);
        QCOMPARE(r.Right, ch.Right);
    }
    if (disableVertical) {
        QCOMPARE(r.Top, ch.Top);
        QCOMPARE(r.Bottom, ch.Bottom);
    }
    const TZoomBandResult expected =
        ZoomBandResult({r.Left, r.Top, r.Right, r.Bottom}, StripOf(ch), {-1024, 1023}, {0, 999},
                       disableHorizontal, disableVertical);
    mouse::release(c.d, to);

    if (!expected.Zooms) {
        QCOMPARE(c.d.XMin(), 0);
        QCOMPARE(c.d.XMax(), 999);
        QCOMPARE(c.d.GetYMax(0), 1023.0f);
        return;
    }
    QCOMPARE(c.d.GetZoomRectCount(), 0);
    QCOMPARE(c.d.XMin(), disableHorizontal ? 0 : expected.Window.XMin);
    QCOMPARE(c.d.XMax(), disableHorizontal ? 999 : expected.Window.XMax);
    QCOMPARE(c.d.GetYMin(0), disableVertical ? -1024.0f : expected.Range.yMin);
    QCOMPARE(c.d.GetYMax(0), disableVertical ? 1023.0f : expected.Range.yMax);
    if (!disableHorizontal)
        QVERIFY(c.d.XMax() - c.d.XMin() < 400);
    if (!disableVertical)
        QVERIFY(c.d.GetYMax(0) - c.d.GetYMin(0) < 1000);
}

// The recorder draws new points and repaints 20 times a second while the band is dragged: the
// band must be on screen exactly once after every step, never erased twice or left behind.
void ScopeZoomTest::bandWhileRecording() {
    ChartFixture c(1, QSize(409, 393), true);
    // The same chart without a band gives the clean picture of every step.
    ChartFixture twin(1, QSize(409, 393), true);
    auto clean = [&] {
        twin.d.SetXMin(c.d.XMin());
        twin.d.SetXMax(c.d.XMax());
        twin.d.SetYMin(0, c.d.GetYMin(0));
        twin.d.SetYMax(0, c.d.GetYMax(0));
        twin.d.Paint();
        return twin.d.GetScreenImage();
    };
    c.d.SetNumPoints(500);
    twin.d.SetNumPoints(500);
    c.d.Invalidate();
    c.settle();
    const TScopeChannel ch = c.d.GetChannel(0);
    const QPoint anchor(ch.Left + 20, ch.Top + 10);
    mouse::press(c.d, anchor);
    int n = 500;
    for (int step = 1; step <= 6; ++step) {
        const QPoint corner = anchor + QPoint(25 * step, 8 * step);
        mouse::move(c.d, corner, Qt::LeftButton);
        const QRect band = BandRect(c.d.GetZoomRect());
        QCOMPARE(band, QRect(anchor, corner));
        QCOMPARE(BandMismatch(c.d.GetScreenImage(), clean(), band), QString());
        // New points at the zero line, below the band; then the repaint that follows them.
        c.d.DisplayNewPoints(++n);
        twin.d.SetNumPoints(n);
        const QImage reference = clean();
        for (const QPoint p : {band.topLeft(), band.center(), band.bottomRight()})
            QCOMPARE(c.d.GetScreenImage().pixel(p) & 0xFFFFFF, ~reference.pixel(p) & 0xFFFFFF);
        c.d.Invalidate();
        c.settle();
        QCOMPARE(BandMismatch(c.d.GetScreenImage(), reference, band), QString());
        // Expose events alone copy the picture and leave the band as it is.
        c.d.update();
        c.settle();
        QCOMPARE(BandMismatch(c.d.GetScreenImage(), reference, band), QString());
    }
    mouse::release(c.d, anchor + QPoint(150, 48));
    QVERIFY(c.d.XMax() - c.d.XMin() < 999); // the band zoomed
    c.settle();
    QCOMPARE(BandMismatch(c.d.GetScreenImage(), clean(), QRect()), QString());
}

// A band too small to zoom stays on screen until the next paint or press. A press erases it
// exactly once, and after the paint that cleared it neither a press nor new points bring it back.
void ScopeZoomTest::bandErasedByNextPress_data() {
    QTest::addColumn<bool>("paintBetween");
    QTest::newRow("press before the paint") << false;
    QTest::newRow("paint, new points, then press") << true;
}

void ScopeZoomTest::bandErasedByNextPress() {
    QFETCH(bool, paintBetween);
    ChartFixture c(1, QSize(409, 393), true);
    const QImage clean = c.d.GetScreenImage().copy();
    const QPoint anchor(150, 60);
    const QRect band(anchor, anchor + QPoint(40, 5));
    mouse::press(c.d, anchor);
    mouse::move(c.d, band.bottomRight(), Qt::LeftButton);
    mouse::release(c.d, band.bottomRight());
    QVERIFY(c.d.GetZoomRectCount() > 1); // too small: kept until the next move
    QCOMPARE(BandMismatch(c.d.GetScreenImage(), clean, band), QString());
    if (paintBetween) {
        c.settle();
        QCOMPARE(BandMismatch(c.d.GetScreenImage(), clean, QRect()), QString());
        c.d.DisplayNewPoints(1000);
        for (const QPoint p : {band.topLeft(), band.center(), band.bottomRight()})
            QCOMPARE(c.d.GetScreenImage().pixel(p), clean.pixel(p));
        c.d.Invalidate();
        c.settle();
    }
    mouse::press(c.d, QPoint(300, 200));
    QCOMPARE(BandMismatch(c.d.GetScreenImage(), clean, QRect()), QString());
    mouse::release(c.d, QPoint(300, 200));
    c.settle();
    QCOMPARE(BandMismatch(c.d.GetScreenImage(), clean, QRect()), QString());
}

QTEST_MAIN(ScopeZoomTest)
#include "ScopeZoomTest.moc"
