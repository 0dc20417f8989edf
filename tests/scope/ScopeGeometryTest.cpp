/*
 * Checks the scope's screen geometry. This covers converting sample positions and values to pixels
 * and back, and laying out channel strips and cursors. It also covers choosing axis ticks and
 * placing their labels, placing buttons, and formatting cursor readouts. Finally it covers
 * scanning a column of samples for its first, last, smallest and largest value. Most tests build a
 * channel with Strip and compare the result against numbers worked out by hand. LayoutChannels
 * writes each channel's pixel box and scales, which the mapping checks then rely on.
 */
#include <QtTest>

#include "ScopeGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

using namespace tavrel::scope;

namespace {

// Builds an in-use channel with a given pixel box and y window, weight 1 and ADC scale 1. xScale
// and yScale are not set here.
TScopeChannel Strip(int left, int right, int top, int bottom, float yMin, float yMax) {
    TScopeChannel c;
    c.Left = left;
    c.Right = right;
    c.Top = top;
    c.Bottom = bottom;
    c.yMin = yMin;
    c.yMax = yMax;
    c.InUse = true;
    c.YSize = 1;
    c.ADCScale = 1;
    return c;
}

} // namespace

Q_DECLARE_METATYPE(std::vector<int>)

class ScopeGeometryTest : public QObject {
    Q_OBJECT
private slots:
    void columnRun_data();
    void columnRun();
    void xMapping_data();
    void xMapping();
    void yMapping();
    void roundingAndLimits();
    void zeroScalesStayFinite();
    void layoutWorkedExample();
    void layoutWeightsAndCursors();
    void tickRule_data();
    void tickRule();
    void yScaleLabels();
    void timeAxisLabels();
    void timeLabelsOfLongRecordings_data();
    void timeLabelsOfLongRecordings();
    void labelsStayInsideTheChart_data();
    void labelsStayInsideTheChart();
    void narrowAxisLabelsEveryFewTicks_data();
    void narrowAxisLabelsEveryFewTicks();
    void buttonPlaces();
    void readouts_data();
    void readouts();
    void readoutSeparators_data();
    void readoutSeparators();
};

void ScopeGeometryTest::xMapping_data() {
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("xMax");
    QTest::addColumn<float>("x");
    QTest::addColumn<int>("pixel");
    // s = 319/1000 held as a float
    QTest::newRow("first sample") << 389 << 1000 << 0.0f << 70;
    QTest::newRow("last sample") << 389 << 1000 << 1000.0f << 389;
    // 500 * 0.319 would be exactly 159.5, but the float just above 0.319 pushes it past the half:
    // 160 + 70 = 230.
    QTest::newRow("middle 0.319") << 389 << 1000 << 500.0f << 230;
    // x = 2000 maps to 70 + 638 = 708, right of Right = 389, because the x mapping does not clamp.
    QTest::newRow("beyond the window is not limited") << 389 << 1000 << 2000.0f << 708;
    // s = 0.5: half pixels round to even
    QTest::newRow("70.5 to 70") << 570 << 1000 << 1.0f << 70;
    QTest::newRow("71.5 to 72") << 570 << 1000 << 3.0f << 72;
}

void ScopeGeometryTest::xMapping() {
    QFETCH(int, right);
    QFETCH(int, xMax);
    QFETCH(float, x);
    QFETCH(int, pixel);
    const TScopeChannel c = Strip(70, right, 4, 315, -1024, 1023);
    // XMapping precomputes the scale for the same channel and window and must give the same pixel
    // as the one-off call.
    QCOMPARE(XToCanvasCoord(c, 0, xMax, x), pixel);
    const XMapping m(c, 0, xMax);
    QCOMPARE(m(x), pixel);
    // Back again: the pixel of a sample maps to that sample within half a sample.
    QVERIFY(std::fabs(CanvasToXExact(c, 0, xMax, pixel) - x) <= 0.5 / m.s + 1e-3);
}

void ScopeGeometryTest::yMapping() {
    TScopeChannel c = Strip(70, 389, 4, 315, -1024, 1023);
    // y is drawn upwards: yMin lands on Bottom (315) and yMax on Top (4).
    QCOMPARE(YToCanvasCoord(c, -1024), 315);
    QCOMPARE(YToCanvasCoord(c, 1023), 4);
    // The expected yScale is strip height over y span: 311 / 2047.
    QCOMPARE(c.yScale, static_cast<float>(311.0 / 2047.0));
    // Values outside the window are clamped to the strip. The unclamped form keeps going: 315 -
    // (5000 + 1024) * 311 / 2047 is about -600.
    QCOMPARE(YToCanvasCoord(c, 5000), 4);
    QVERIFY(YToCanvasCoordUnclamped(c, 5000) < -500);
    QCOMPARE(YToCanvasCoord(c, -5000), 315);
    QCOMPARE(CanvasToYCoord(c, 315), -1024);
    QCOMPARE(CanvasToYCoord(c, 4), 1023);
    QCOMPARE(CanvasToYExact(c, 315), -1024.0f);
    const YMapping m(c);
    // YMapping must agree with YToCanvasCoord, including the clamp at 3000.
    for (float y : {-1024.0f, -3.0f, 0.0f, 511.5f, 1023.0f, 3000.0f})
        QCOMPARE(m(y), YToCanvasCoord(c, y));
}

void ScopeGeometryTest::roundingAndLimits() {
    // When the lower limit exceeds the upper one, the upper wins: 5 limited to [1, 0] gives 0.
    QCOMPARE(IntLimitTo(5, 1, 0), 0);
    QCOMPARE(IntLimitTo(-5, 1, 10), 1);
    QCOMPARE(IntLimitTo(50, 1, 10), 10);
    // NearestInt rounds halves to even, maps NaN to 0 and saturates values beyond int at its
    // limits.
    QCOMPARE(NearestInt(2.5), 2);
    QCOMPARE(NearestInt(3.5), 4);
    QCOMPARE(NearestInt(-499.5), -500);
    QCOMPARE(NearestInt(std::nan("")), 0);
    QCOMPARE(NearestInt(std::numeric_limits<double>::infinity()), std::numeric_limits<int>::max());
    QCOMPARE(NearestInt(-1e300), std::numeric_limits<int>::min());
}

void ScopeGeometryTest::zeroScalesStayFinite() {
    // A control 90 pixels wide has Right = Left; a collapsed strip has Bottom = Top.
    TScopeChannel c = Strip(70, 70, 50, 50, 0, 100);
    // With zero width every x maps to Left, and with zero height every y maps to Top.
    QCOMPARE(XToCanvasCoord(c, 0, 1000, 500), 70);
    (void)CanvasToXCoord(c, 0, 1000, 75); // any value, but no trap
    QCOMPARE(YToCanvasCoord(c, 30), 50);
    (void)CanvasToYCoord(c, 20);
    // A negative strip height returns Top for every value (Bottom is applied first).
    TScopeChannel neg = Strip(70, 389, 60, 40, 0, 100);
    QCOMPARE(YToCanvasCoord(neg, 0), 60);
    QCOMPARE(YToCanvasCoord(neg, 100), 60);
}

void ScopeGeometryTest::layoutWorkedExample() {
    // Two strips share a 409 by 393 area with a text height of 13; the second strip is hidden.
    TScopeChannel ch[2] = {Strip(0, 0, 0, 0, -1024, 1023), Strip(0, 0, 0, 0, -1024, 1023)};
    ch[1].InUse = false;
    int xMax = 999;
    const LayoutResult r = LayoutChannels(ch, 2, 0, xMax, 409, 393, 13, nullptr, 0, nullptr, 0);
    // The visible strip spans x 70..389, 20 pixels short of the width, and y 4..315. The hidden
    // strip still gets a 14-pixel box, starting 14 below the first strip's Bottom: 329..343.
    QCOMPARE(ch[0].Left, 70);
    QCOMPARE(ch[0].Right, 389);
    QCOMPARE(ch[0].Top, 4);
    QCOMPARE(ch[0].Bottom, 315);
    QCOMPARE(ch[1].Top, 329);
    QCOMPARE(ch[1].Bottom, 343);
    QCOMPARE(r.TopOfDisplayArea, 4);
    QCOMPARE(r.BottomOfDisplayArea, 343);
    QCOMPARE(r.LastVisible, 0);
    // The scales follow the laid-out box: xScale = 319 / (999 - 0) and yScale = 311 / 2047.
    QCOMPARE(ch[0].xScale, static_cast<float>(319.0 / 999.0));
    QCOMPARE(ch[0].yScale, static_cast<float>(311.0 / 2047.0));

    // A degenerate window is widened and stays widened.
    int same = 10;
    ch[0].yMax = ch[0].yMin;
    // A zero-width x window (10..10) and a y window with yMax = yMin are each widened by one. The
    // results are written back to the caller's xMax and to the channel.
    LayoutChannels(ch, 2, 10, same, 409, 393, 13, nullptr, 0, nullptr, 0);
    QCOMPARE(same, 11);
    QCOMPARE(ch[0].yMax, ch[0].yMin + 1);
}

void ScopeGeometryTest::layoutWeightsAndCursors() {
    // Three strips are weighted 1, 2 and 1 by YSize. There is one horizontal cursor on channel 2,
    // plus vertical cursors spanning all channels, on channel 1, and one not in use.
    TScopeChannel ch[3] = {Strip(0, 0, 0, 0, 0, 100), Strip(0, 0, 0, 0, 0, 100),
                           Strip(0, 0, 0, 0, -50, 50)};
    ch[0].YSize = 1;
    ch[1].YSize = 2;
    ch[2].YSize = 1;
    TScopeChannel hor[1];
    hor[0].InUse = true;
    hor[0].ChanNum = 2;
    TScopeChannel vert[3];
    vert[0].InUse = true;
    vert[0].ChanNum = -1;
    vert[1].InUse = true;
    vert[1].ChanNum = 1;
    vert[2].InUse = false;
    vert[2].Top = -7;
    int xMax = 999;
    const LayoutResult r = LayoutChannels(ch, 3, 0, xMax, 409, 500, 13, hor, 1, vert, 3);
    const int h0 = ch[0].Bottom - ch[0].Top;
    const int h1 = ch[1].Bottom - ch[1].Top;
    const int h2 = ch[2].Bottom - ch[2].Top;
    // Heights follow the weights; the doubled one may differ from 2 * h0 by a pixel of rounding.
    QCOMPARE(h0, h2);
    QVERIFY(std::abs(h1 - 2 * h0) <= 1);
    // strips follow each other with one text line between them
    QCOMPARE(ch[1].Top, ch[0].Bottom + 14);
    QCOMPARE(ch[2].Top, ch[1].Bottom + 14);
    QCOMPARE(r.LastVisible, 2);

    // A horizontal cursor copies the box and y window of the channel in its ChanNum.
    QCOMPARE(hor[0].Top, ch[2].Top);
    QCOMPARE(hor[0].Bottom, ch[2].Bottom);
    QCOMPARE(hor[0].yMin, -50.0f);
    // ChanNum -1 spans from the display top (4) to the last channel's Bottom, with yScale 1.
    QCOMPARE(vert[0].Top, 4);
    QCOMPARE(vert[0].Bottom, ch[2].Bottom);
    QCOMPARE(vert[0].yScale, 1.0f);
    QCOMPARE(vert[1].Top, ch[1].Top);
    QCOMPARE(vert[1].Bottom, ch[1].Bottom);
    QCOMPARE(vert[1].yMin, -50.0f); // y window of the last visible channel
    QCOMPARE(vert[2].Top, -7);      // free slots are left alone

    // An all-cursor spans to the last channel's bottom even when that channel is hidden.
    ch[2].InUse = false;
    const LayoutResult r2 = LayoutChannels(ch, 3, 0, xMax, 409, 500, 13, hor, 1, vert, 3);
    QCOMPARE(r2.LastVisible, 1);
    QCOMPARE(vert[0].Bottom, ch[2].Bottom);
    // A hidden channel keeps a strip of 14 pixels, the same as the gap between strips.
    QCOMPARE(ch[2].Bottom - ch[2].Top, 14);
}

void ScopeGeometryTest::tickRule_data() {
    QTest::addColumn<float>("lo");
    QTest::addColumn<float>("hi");
    QTest::addColumn<float>("step");
    QTest::addColumn<float>("first");
    QTest::addColumn<int>("n");
    // TickRule picks a round step and starts at the first multiple at or above lo: -32768..32768
    // gives -30000..30000 in steps of 10000, 7 ticks.
    QTest::newRow("fresh y window") << -32768.0f << 32768.0f << 10000.0f << -30000.0f << 7;
    QTest::newRow("fresh time axis") << 0.0f << 1023.0f << 200.0f << 0.0f << 6;
    const float scale = 200.0f / 2047.0f;
    // -1024 * 200/2047 is about -100.05 and 1023 * 200/2047 about 99.95. So with step 20 the ticks
    // run -100..80, and 100 falls outside: 10 ticks.
    QTest::newRow("main window channel")
        << static_cast<float>(-1024.0 * scale) << static_cast<float>(1023.0 * scale) << 20.0f
        << -100.0f << 10;
    QTest::newRow("recording time, ms") << 0.0f << 119.88f << 20.0f << 0.0f << 6;
    // Non-finite limits, or a zero-width range at 1e9, give no ticks.
    QTest::newRow("not finite") << 0.0f << std::numeric_limits<float>::infinity() << 0.0f << 0.0f
                                << 0;
    QTest::newRow("float cannot resolve") << 1e9f << 1e9f << 0.0f << 0.0f << 0;
}

void ScopeGeometryTest::tickRule() {
    QFETCH(float, lo);
    QFETCH(float, hi);
    QFETCH(float, step);
    QFETCH(float, first);
    QFETCH(int, n);
    const Ticks t = TickRule(lo, hi);
    QCOMPARE(t.n, n);
    // step and first mean nothing without ticks, so they are compared only when n > 0.
    if (n > 0) {
        QCOMPARE(t.step, step);
        QCOMPARE(t.first, first);
    }
}

void ScopeGeometryTest::yScaleLabels() {
    // The main window's channel: ticks -100 ... 80, labelled at both ends only.
    TScopeChannel c = Strip(70, 389, 4, 315, -1024, 1023);
    c.ADCScale = 200.0f / 2047.0f;
    // Ticks are in scaled units, so the -100 tick sits at the pixel of raw -100 / ADCScale. Only
    // the end ticks carry labels, right-aligned to six characters.
    const std::vector<TickMark> ticks = YScaleTicks(c, '.');
    QCOMPARE(ticks.size(), std::size_t(10));
    QCOMPARE(ticks.front().label, QString("  -100"));
    QCOMPARE(ticks.back().label, QString("    80"));
    for (std::size_t k = 1; k + 1 < ticks.size(); ++k)
        QVERIFY(ticks[k].label.isEmpty());
    QCOMPARE(ticks.front().pos, YToCanvasCoord(c, -100.0f / c.ADCScale));
    // Later ticks have larger values and so sit higher, at smaller pixel rows.
    QVERIFY(ticks.back().pos < ticks.front().pos);

    // A fresh display's channel: every 10000, labelled only at -30000 and 30000.
    TScopeChannel fresh = Strip(70, 180, 4, 80, -32768, 32768);
    const std::vector<TickMark> f = YScaleTicks(fresh, ',');
    QCOMPARE(f.size(), std::size_t(7));
    QCOMPARE(f.front().label, QString("-30000"));
    QCOMPARE(f.back().label, QString(" 30000"));
    // Of seven ticks -30000..30000, the middle one (index 3) is at the pixel of 0.
    QCOMPARE(f[3].pos, YToCanvasCoord(fresh, 0));

    // Negative scale: the axis still counts upwards.
    TScopeChannel neg = Strip(70, 389, 4, 315, -1000, 1000);
    // ADCScale -0.1 maps the raw window -1000..1000 to 100..-100, yet the ticks still start at
    // -100.
    neg.ADCScale = -0.1f;
    const std::vector<TickMark> n = YScaleTicks(neg, '.');
    QVERIFY(!n.empty());
    QCOMPARE(n.front().label, QString("  -100"));
}

void ScopeGeometryTest::timeAxisLabels() {
    // The ticks are 0, 200, ..., 1000 on a 70..180 axis, and only the last label carries the
    // units. Each position is Left + NearestInt(x * xScale) with xScale = 110 / 1023.
    const std::vector<TickMark> t = TimeAxisTicks(0, 1023, 0, 1.0f, "s", 70, 180, '.');
    QCOMPARE(t.size(), std::size_t(6));
    const QStringList expected = {"0", "200", "400", "600", "800", "1000 s"};
    for (int k = 0; k < 6; ++k)
        QCOMPARE(t[k].label, expected[k]);
    QCOMPARE(t[0].pos, 70);
    QCOMPARE(t[5].pos, NearestInt(1000.0 * static_cast<float>(110.0 / 1023.0)) + 70);

    // The recorder's axis in ms, paged on by XOffset, with a comma as separator.
    const std::vector<TickMark> ms = TimeAxisTicks(0, 999, 1000, 0.12f, "ms", 70, 389, ',');
    QVERIFY(!ms.empty());
    QCOMPARE(ms.size(), std::size_t(6));
    QCOMPARE(ms.front().label, QString("120"));
    QCOMPARE(ms.front().pos, 70);
    QCOMPARE(ms.back().label, QString("220 ms"));
    // Over 10 samples (0..1.2) the step is fractional, and the label uses the comma.
    const std::vector<TickMark> frac = TimeAxisTicks(0, 10, 0, 0.12f, "ms", 70, 389, ',');
    QCOMPARE(frac[1].label, QString("0,2"));
}

void ScopeGeometryTest::timeLabelsOfLongRecordings_data() {
    QTest::addColumn<double>("t");
    QTest::addColumn<QString>("label");
    // TimeLabel writes up to seven significant digits plainly, rounding float noise such as
    // 11939.999 to 11940. Values needing more switch to four significant digits with a three-digit
    // exponent. So 123456.5 goes scientific while 1234567 does not.
    QTest::newRow("short") << 120.0 << "120";
    QTest::newRow("fraction") << 0.24 << "0.24";
    QTest::newRow("10 s in ms") << 11940.0 << "11940";
    QTest::newRow("float noise") << double(11939.9990234375f) << "11940";
    QTest::newRow("120 s in ms") << 119880.0 << "119880";
    QTest::newRow("seven digits") << 1234567.0 << "1234567";
    QTest::newRow("eight digits") << 12345678.0 << "1.235E007";
    QTest::newRow("plain would be too long") << 123456.5 << "1.235E005";
    QTest::newRow("negative") << -25000.0 << "-25000";
    QTest::newRow("tiny") << 0.00001 << "1E-005";
}

void ScopeGeometryTest::timeLabelsOfLongRecordings() {
    QFETCH(double, t);
    QFETCH(QString, label);
    QCOMPARE(TimeLabel(t, '.'), label);
}

void ScopeGeometryTest::labelsStayInsideTheChart_data() {
    QTest::addColumn<int>("centre");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("left");
    // A label is centred on its tick (left = centre - width / 2), then shifted to end within 409
    // and start no earlier than 0. The 0 limit wins when the label is wider than the chart.
    QTest::newRow("middle") << 200 << 40 << 180;
    QTest::newRow("left edge") << 5 << 40 << 0;
    QTest::newRow("right edge") << 400 << 60 << 349; // 409 wide: 349..408
    QTest::newRow("wider than chart") << 200 << 500 << 0;
}

void ScopeGeometryTest::labelsStayInsideTheChart() {
    QFETCH(int, centre);
    QFETCH(int, width);
    QFETCH(int, left);
    QCOMPARE(LabelLeft(centre, width, 409), left);
}

using IntList = std::vector<int>;

// LabelStep finds the smallest step such that labels taken every step-th tick, counted back from
// the last, each end at least gap pixels before the next starts. In "narrow", 155 + 25 + 5 = 185
// passes 180, while ticks 6, 4, 2 and 0 leave room.
void ScopeGeometryTest::narrowAxisLabelsEveryFewTicks_data() {
    QTest::addColumn<IntList>("lefts");
    QTest::addColumn<IntList>("widths");
    QTest::addColumn<int>("step");
    // Gap 5 px. Seven ticks 0..120 ms, 70 px apart: all fit.
    QTest::newRow("wide") << IntList{0, 65, 135, 205, 275, 345, 405}
                          << IntList{10, 20, 20, 20, 20, 25, 50} << 1;
    // 33 px apart: "100" runs into "120 ms"; every second one, from the last, fits.
    QTest::newRow("narrow") << IntList{0, 28, 61, 94, 127, 155, 180}
                            << IntList{10, 20, 20, 20, 20, 25, 50} << 2;
    // Only the last one's units collide: the step counts back from it, so it is kept.
    QTest::newRow("units collide")
        << IntList{0, 60, 120, 180, 240, 265} << IntList{10, 20, 20, 20, 25, 50} << 2;
    QTest::newRow("one tick") << IntList{10} << IntList{50} << 1;
    // When no two labels fit, the step equals the tick count, so only the last label is kept.
    QTest::newRow("none fit together") << IntList{0, 1, 2} << IntList{50, 50, 50} << 3;
}

void ScopeGeometryTest::narrowAxisLabelsEveryFewTicks() {
    QFETCH(IntList, lefts);
    QFETCH(IntList, widths);
    QFETCH(int, step);
    QCOMPARE(LabelStep(lefts, widths, 5), step);
}

void ScopeGeometryTest::buttonPlaces() {
    const TScopeChannel c = Strip(70, 180, 4, 80, 0, 1);
    // The visibility button sits at x 2, level with the strip's middle row (4 + 80) / 2 = 42.
    const ButtonPlace v = VisibilityButton(c);
    QCOMPARE(v.X, 2);
    QCOMPARE(v.Y, 42);
    QCOMPARE(v.ButtonType, TButtonType::ShowHide);
    // The zoom buttons stand 2 pixels right of Right, two above and two below the middle row.
    const std::vector<ButtonPlace> z = ChannelZoomButtons(c);
    QCOMPARE(z.size(), std::size_t(4));
    const TButtonType types[4] = {TButtonType::Up, TButtonType::Plus, TButtonType::Minus,
                                  TButtonType::Down};
    const int ys[4] = {42 - 27, 42 - 13, 43, 56};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(z[i].X, 182);
        QCOMPARE(z[i].Y, ys[i]);
        QCOMPARE(z[i].ButtonType, types[i]);
    }
    // Time-axis buttons are 14 apart, at Y = height - 13, starting at (width - 24) / 2 = 88 for
    // width 200. A tiny width gives a negative X, which is kept as is.
    const std::vector<ButtonPlace> t = TimeAxisButtons(200, 150);
    const int txs[4] = {88, 102, 116, 130};
    const TButtonType ttypes[4] = {TButtonType::Left, TButtonType::Plus, TButtonType::Minus,
                                   TButtonType::Right};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(t[i].X, txs[i]);
        QCOMPARE(t[i].Y, 137);
        QCOMPARE(t[i].ButtonType, ttypes[i]);
    }
    QCOMPARE(TimeAxisButtons(1, 150)[0].X, (2 - 24) / 2);
}

void ScopeGeometryTest::readouts_data() {
    // Time is position * 0.5 and value is v * 0.1, each in a six-character field: 25 gives "
    // 12.5" and -653 gives " -65.3".
    QTest::addColumn<QString>("templ");
    QTest::addColumn<bool>("showTime");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("position0");
    QTest::addColumn<int>("v");
    QTest::addColumn<int>("vRef");
    QTest::addColumn<QString>("expected");

    // TScale 0.5 ms, XOffset 0, ADCZero 0, ADCScale 0.1 mV
    QTest::newRow("time and value")
        << "?t?y" << true << 25 << 0 << -653 << 0 << "t=  12.5,  -65.3 mV";
    QTest::newRow("value only below other channels")
        << "?t?y" << false << 25 << 0 << -653 << 0 << " -65.3 mV";
    // ?i writes the index, and the separator follows it even at the end.
    QTest::newRow("index with text") << "A?i" << true << 40 << 0 << 0 << 0 << "Ai=40, ";
    // With both cursors at the same place, the cursor-0 forms give zeros.
    QTest::newRow("capitals on cursor 0")
        << "?T0?Y0" << true << 40 << 40 << 123 << 123 << "t=     0,      0 mV";
    // ?t0 and ?y0 give differences from cursor 0: (60 - 40) * 0.5 = 10 and (200 - 100) * 0.1 = 10.
    QTest::newRow("differences from cursor 0")
        << "d?t0?y0" << true << 60 << 40 << 200 << 100 << "dt=    10,     10 mV";
    // A template of only ?r gives nothing, and text without codes passes through.
    QTest::newRow("?r only") << "?r" << true << 5 << 0 << 0 << 0 << "";
    QTest::newRow("empty template") << "" << true << 5 << 0 << 0 << 0 << "";
    QTest::newRow("plain label") << "Peak" << true << 5 << 0 << 0 << 0 << "Peak";
}

void ScopeGeometryTest::readoutSeparators_data() {
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<bool>("hasValue");
    QTest::addColumn<QString>("expected");
    // With a comma as decimal separator, items are split by a semicolon. Without a recorded value,
    // ?y and its separator are dropped.
    QTest::newRow("point: a comma between")
        << "?t?y" << "." << true << "t=  12.5,  -65.3 mV";
    QTest::newRow("comma: a semicolon between")
        << "?t?y" << "," << true << "t=  12,5;  -65,3 mV";
    QTest::newRow("comma, index") << "?i?y" << "," << true << "i=25;  -65,3 mV";
    QTest::newRow("nothing recorded: the time alone") << "?t?y" << "." << false << "t=  12.5";
    QTest::newRow("nothing recorded, comma") << "?t?y0" << "," << false << "t=  12,5";
    QTest::newRow("nothing recorded, value only") << "?y" << "." << false << "";
}

void ScopeGeometryTest::readoutSeparators() {
    QFETCH(QString, templ);
    QFETCH(QString, separator);
    QFETCH(bool, hasValue);
    QFETCH(QString, expected);
    ReadoutValues r;
    r.showTime = true;
    r.position = 25;
    r.tScale = 0.5f;
    r.v = -653;
    r.adcScale = 0.1f;
    r.units = "mV";
    r.hasValue = hasValue;
    // The separator arrives as a one-character string and is passed as its Latin-1 char.
    QCOMPARE(CursorReadout(templ, r, separator.at(0).toLatin1()), expected);
}

void ScopeGeometryTest::readouts() {
    QFETCH(QString, templ);
    QFETCH(bool, showTime);
    QFETCH(int, position);
    QFETCH(int, position0);
    QFETCH(int, v);
    QFETCH(int, vRef);
    QFETCH(QString, expected);
    ReadoutValues r;
    r.showTime = showTime;
    r.position = position;
    r.position0 = position0;
    r.tScale = 0.5f;
    r.v = v;
    r.vRef = vRef;
    r.adcScale = 0.1f;
    r.units = "mV";
    // 0.1f widened shows in 15 digits but not in "%6.5g".
    QCOMPARE(CursorReadout(templ, r, '.'), expected);
}

void ScopeGeometryTest::columnRun_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("stride");
    QTest::addColumn<int>("offset");
    // Around the widths the minimum-maximum scan works in, and interleaved channels.
    for (int count : {1, 2, 16, 17, 32, 33, 47, 64, 65, 1000, 4099}) {
        QTest::addRow("%d samples", count) << count << 1 << 0;
        QTest::addRow("%d samples, 3 channels", count) << count << 3 << 2;
    }
}

void ScopeGeometryTest::columnRun() {
    QFETCH(int, count);
    QFETCH(int, stride);
    QFETCH(int, offset);
    const long long begin = 5;
    // Seeding from the row's parameters makes a failing row repeat the same data.
    std::mt19937 gen(static_cast<unsigned>(count * 7 + stride));
    std::uniform_int_distribution<int> dist(-32768, 32767);
    // The buffer holds begin leading frames, count scanned frames and one spare frame after them.
    // Random values in the spare frame would change the result if RunOf read too far.
    std::vector<std::int16_t> narrow(static_cast<size_t>((begin + count + 1) * stride));
    std::vector<std::int32_t> wide(narrow.size());
    for (size_t i = 0; i < narrow.size(); ++i) {
        narrow[i] = static_cast<std::int16_t>(dist(gen));
        // The narrow value fills the top half, so the wide samples reach across most of the 32-bit
        // range.
        wide[i] = narrow[i] * 65536 + dist(gen);
    }
    // The extremes somewhere in the middle and at the very end, where a scan in fixed-width
    // steps is most likely to miss them.
    if (count > 2) {
        narrow[static_cast<size_t>((begin + count / 2) * stride + offset)] = 32767;
        narrow[static_cast<size_t>((begin + count - 1) * stride + offset)] = -32768;
        wide[static_cast<size_t>((begin + count - 1) * stride + offset)] = INT32_MIN;
    }
    // Collects the scanned samples by hand and compares RunOf's first, last, min and max against
    // them, for 16-bit and 32-bit buffers alike.
    auto check = [&](const auto& v) {
        std::vector<int> ch;
        for (long long i = begin; i < begin + count; ++i)
            ch.push_back(v[static_cast<size_t>(i * stride + offset)]);
        const ColumnRun r = RunOf(v.data(), begin, begin + count, stride, offset);
        QCOMPARE(r.first, ch.front());
        QCOMPARE(r.last, ch.back());
        QCOMPARE(r.min, *std::min_element(ch.begin(), ch.end()));
        QCOMPARE(r.max, *std::max_element(ch.begin(), ch.end()));
    };
    check(narrow);
    check(wide);
}

QTEST_APPLESS_MAIN(ScopeGeometryTest)
#include "ScopeGeometryTest.moc"
