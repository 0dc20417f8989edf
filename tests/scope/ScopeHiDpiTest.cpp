// The chart on a screen at 200 %: drawn at device resolution (not a 1x picture scaled up),
// with every coordinate still in logical pixels; and cursor drags that redraw only the cursors
// leave the same picture as a full paint.
#include <QtTest>

#include "ScopeDisplay.h"

#include <QFontMetrics>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace tavrel::scope;

namespace {

struct Chart {
    std::vector<std::int16_t> buf = std::vector<std::int16_t>(1000);
    TScopeDisplay d;
    Chart() {
        for (int i = 0; i < 1000; ++i)
            buf[i] = static_cast<std::int16_t>(-660 + 600 * std::sin(i * 0.05));
        d.resize(409, 393);
        d.SetMaxPoints(1000);
        d.SetXMax(999);
        d.SetChanName(0, "Vm");
        d.SetChanUnits(0, "mV");
        d.SetYMin(0, -1024);
        d.SetYMax(0, 1023);
        d.SetTScale(0.12f);
        d.SetTUnits("ms");
        d.AddHorizontalCursor(0, RGBColor(255, 0, 0), true, "");
        d.AddVerticalCursor(-1, RGBColor(0, 128, 0), "?t?y");
        d.SetDataBuf(buf.data(), buf.size() * sizeof(std::int16_t));
        d.SetNumPoints(1000);
        d.AddMarker(100, "Na= 50 mM");
    }
};

// Aligned 2x2 blocks of device pixels that are not one colour.
int MixedBlocks(const QImage& img, const QRect& logical) {
    int n = 0;
    for (int y = logical.top(); y <= logical.bottom(); ++y) {
        for (int x = logical.left(); x <= logical.right(); ++x) {
            const QRgb a = img.pixel(2 * x, 2 * y);
            n += img.pixel(2 * x + 1, 2 * y) != a || img.pixel(2 * x, 2 * y + 1) != a ||
                 img.pixel(2 * x + 1, 2 * y + 1) != a;
        }
    }
    return n;
}

} // namespace

class ScopeHiDpiTest : public QObject {
    Q_OBJECT
private slots:
    void drawnAtDeviceResolution();
    void geometryStaysLogical();
    void dragStepsLeaveThePictureOfAFullPaint();
};

void ScopeHiDpiTest::drawnAtDeviceResolution() {
    Chart c;
    QCOMPARE(c.d.devicePixelRatioF(), 2.0);
    c.d.Paint();
    const QImage& img = c.d.GetScreenImage();
    QCOMPARE(img.devicePixelRatio(), 2.0);
    QCOMPARE(img.size(), QSize(818, 786));

    // The screenshot as the window shows it.
    const QImage shot = c.d.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot.size(), QSize(818, 786));
    // Text (the y scale's labels left of the strip, the time labels under it) and the trace
    // have detail finer than a logical pixel: not a 2x upscale of any 1x picture.
    const TScopeChannel& ch = c.d.GetChannel(0);
    const QRect labels(0, ch.Top, ch.Left - 1, ch.Bottom - ch.Top);
    const QRect timeAxis(ch.Left, ch.Bottom + 2, ch.Right - ch.Left, 20);
    QVERIFY2(MixedBlocks(shot, labels) > 20, "y labels look scaled up");
    QVERIFY2(MixedBlocks(shot, timeAxis) > 20, "time labels look scaled up");
}

void ScopeHiDpiTest::geometryStaysLogical() {
    Chart c;
    c.d.Paint();
    // The layout in logical pixels, exactly as at 1x.
    QImage device(1, 1, QImage::Format_RGB32);
    QFont f = c.d.font();
    f.setPointSize(c.d.FontSize());
    const int th = QFontMetrics(f, &device).height();
    std::array<TScopeChannel, MaxChannels> table;
    table[0] = c.d.GetChannel(0);
    int xMax = 999;
    LayoutChannels(table.data(), 1, 0, xMax, 409, 393, th, nullptr, 0, nullptr, 0);
    const TScopeChannel& ch = c.d.GetChannel(0);
    QCOMPARE(ch.Left, table[0].Left);
    QCOMPARE(ch.Right, table[0].Right);
    QCOMPARE(ch.Top, table[0].Top);
    QCOMPARE(ch.Bottom, table[0].Bottom);
    QCOMPARE(c.d.XToScreenCoord(0, 500), XToCanvasCoord(ch, 0, 999, 500));
    const std::vector<ButtonPlace> time = TimeAxisButtons(409, 393);
    int k = 0;
    for (int i = 0; i < c.d.GetNumZoomButtons(); ++i) {
        const TZoomButton& b = c.d.GetZoomButton(i);
        if (b.Chan != -1)
            continue;
        QCOMPARE(b.Rect.Left, time[k].X);
        QCOMPARE(b.Rect.Top, time[k].Y);
        ++k;
    }
    QCOMPARE(k, 4);
    // A click lands where it does at 1x: the readout cursor is picked 3 pixels off its line.
    const int x = c.d.XToScreenCoord(0, static_cast<float>(c.d.GetVertCursor(0)));
    c.d.MouseMove({}, x + 3, ch.Top + 20);
    QCOMPARE(c.d.ActiveVerticalCursor(), 0);
}

void ScopeHiDpiTest::dragStepsLeaveThePictureOfAFullPaint() {
    Chart c;
    c.d.Paint();
    const TScopeChannel ch = c.d.GetChannel(0);
    const int y = ch.Top + 20;
    int x = c.d.XToScreenCoord(0, static_cast<float>(c.d.GetVertCursor(0)));
    c.d.MouseMove({}, x, y);
    c.d.MouseDown(Qt::LeftButton, {}, x, y);
    for (int step : {7, 30, -90, 3, 150}) {
        x += step;
        c.d.MouseMove({}, x, y);
    }
    const QImage dragged = c.d.GetScreenImage().copy();
    QVERIFY(c.d.GetVertCursor(0) != 499);
    c.d.Paint(); // same cursors, drawn on a fresh picture
    QVERIFY(dragged == c.d.GetScreenImage());
    c.d.MouseUp(Qt::LeftButton, {}, x, y);
}

int main(int argc, char** argv) {
    // The whole program at 200 %, as on a high-density laptop screen.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    ScopeHiDpiTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "ScopeHiDpiTest.moc"
