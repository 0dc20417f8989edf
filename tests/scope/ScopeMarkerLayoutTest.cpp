// Markers on the chart: on two lines, clear of the time-axis buttons, the time bar and each
// other, each with a tick at its sample.
#include <QtTest>

#include "ScopeDisplay.h"
#include "ScopeMarkerLayout.h"

#include <cstdint>
#include <vector>

using namespace tavrel::scope;

// Registering these types with the meta-type system lets QTest use them as data columns and lets
// QFETCH read them back.
Q_DECLARE_METATYPE(std::vector<MarkerBox>)
Q_DECLARE_METATYPE(std::vector<TRect>)
Q_DECLARE_METATYPE(std::vector<MarkerPlace>)
Q_DECLARE_METATYPE(MarkerPlace)

namespace QTest {
// QCOMPARE prints a mismatched list of places through this, one "(x,y,width)" triple per marker;
// qstrdup allocates with new[], so QTest can free the text with delete[].
template <> char* toString(const std::vector<MarkerPlace>& v) {
    QString s;
    for (const MarkerPlace& p : v)
        s += QStringLiteral("(%1,%2,%3) ").arg(p.x).arg(p.y).arg(p.width);
    return qstrdup(qPrintable(s));
}
} // namespace QTest

// Checks the pure layout functions against hand-worked tables, then one painted chart for the
// pixels the buttons and marker ticks leave.
class ScopeMarkerLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void layout_data();
    void layout();
    void buttonsStayVisibleUnderMarkers();
    void leaders_data();
    void leaders();
    void legend_data();
    void legend();
};

// Each row gives marker boxes as {sample pixel, text width}, fixed obstacles, and the expected {x,
// y, width} of every text. In the cases below, a moved text keeps a 4 pixel gap to its neighbour:
// in the same-sample row the third text at 94 starts 4 past the first text's right end (50 + 40).
void ScopeMarkerLayoutTest::layout_data() {
    QTest::addColumn<std::vector<MarkerBox>>("markers");
    QTest::addColumn<std::vector<TRect>>("obstacles");
    QTest::addColumn<std::vector<MarkerPlace>>("places");
    // Lines at y 380 (bottom) and 366, text 14 high, chart 409 wide.
    const std::vector<TRect> none;
    QTest::newRow("apart: the usual alternation")
        << std::vector<MarkerBox>{{50, 40}, {200, 40}, {300, 40}} << none
        << std::vector<MarkerPlace>{{50, 380, 40}, {200, 366, 40}, {300, 380, 40}};
    QTest::newRow("same sample: one above the other, the third moves right")
        << std::vector<MarkerBox>{{50, 40}, {50, 40}, {50, 40}} << none
        << std::vector<MarkerPlace>{{50, 380, 40}, {50, 366, 40}, {94, 380, 40}};
    QTest::newRow("close: an even marker takes the free upper line")
        << std::vector<MarkerBox>{{50, 40}, {200, 40}, {60, 40}} << none
        << std::vector<MarkerPlace>{{50, 380, 40}, {200, 366, 40}, {60, 366, 40}};
    const std::vector<TRect> buttons = {{180, 380, 191, 391}, {194, 380, 205, 391}};
    QTest::newRow("over the buttons: the upper line")
        << std::vector<MarkerBox>{{185, 40}} << buttons << std::vector<MarkerPlace>{{185, 366, 40}};
    QTest::newRow("into the buttons from the left: the upper line")
        << std::vector<MarkerBox>{{150, 40}} << buttons << std::vector<MarkerPlace>{{150, 366, 40}};
    const std::vector<TRect> timeBar = {{70, 366, 120, 400}};
    // The bar spans 366..400, so it blocks both lines and both texts start at 125, 5 right of its
    // edge at 120.
    QTest::newRow("time bar on both lines: moved right of it")
        << std::vector<MarkerBox>{{70, 60}, {75, 30}} << timeBar
        << std::vector<MarkerPlace>{{125, 380, 60}, {125, 366, 30}};
    // Buttons under a marker's column on both lines: a text moved right past them would need a
    // long leader, one moved left of them still spans its column.
    const std::vector<TRect> tallButtons = {{200, 366, 250, 393}};
    // The text at 121 ends at 196 (121 + 75), 4 left of the buttons at 200, and still covers
    // sample pixel 170.
    QTest::newRow("buttons on both lines: left of them, over its column")
        << std::vector<MarkerBox>{{170, 75}} << tallButtons
        << std::vector<MarkerPlace>{{121, 380, 75}};
    // 349 + 60 = 409, so the text ends exactly at the chart width instead of running past it.
    QTest::newRow("at the right edge: placed leftwards, whole")
        << std::vector<MarkerBox>{{380, 60}} << none << std::vector<MarkerPlace>{{349, 380, 60}};
    // 329 + 80 = 409: the wider second text also ends flush with the right edge.
    QTest::newRow("two at the end: the second on the other line, whole")
        << std::vector<MarkerBox>{{400, 60}, {405, 80}} << none
        << std::vector<MarkerPlace>{{349, 380, 60}, {329, 366, 80}};
    // With both lines' right ends taken, the third text ends at 345, 4 left of the first text at
    // 349.
    QTest::newRow("three at the end: the third left of the first")
        << std::vector<MarkerBox>{{400, 60}, {405, 80}, {406, 50}} << none
        << std::vector<MarkerPlace>{{349, 380, 60}, {329, 366, 80}, {295, 380, 50}};
    const std::vector<TRect> endButtons = {{360, 366, 408, 392}};
    // 316 + 40 = 356, 4 left of the buttons starting at 360.
    QTest::newRow("buttons at the end: left of them")
        << std::vector<MarkerBox>{{370, 40}} << endButtons
        << std::vector<MarkerPlace>{{316, 380, 40}};
    // The text is cut to the full chart width, starting at 0.
    QTest::newRow("wider than the chart: elided at the edge")
        << std::vector<MarkerBox>{{10, 500}} << none << std::vector<MarkerPlace>{{0, 380, 409}};
}

void ScopeMarkerLayoutTest::layout() {
    QFETCH(std::vector<MarkerBox>, markers);
    QFETCH(std::vector<TRect>, obstacles);
    QFETCH(std::vector<MarkerPlace>, places);
    // The first entry is the bottom line; the 14 passed with it matches the distance 380 - 366
    // between the lines.
    const int lines[2] = {380, 366};
    QCOMPARE(LayoutMarkers(markers, lines, 14, obstacles, 409), places);
}

// A leader runs from (px, 350) to (x1, place.y); it is drawn only when the text does not cover its
// sample pixel px.
void ScopeMarkerLayoutTest::leaders_data() {
    QTest::addColumn<MarkerPlace>("place");
    QTest::addColumn<int>("px");
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<int>("x1");
    QTest::newRow("over its column: none") << MarkerPlace{50, 380, 40} << 50 << false << 0;
    QTest::newRow("text ends on its column: none") << MarkerPlace{11, 380, 40} << 50 << false << 0;
    QTest::newRow("moved right: to its left end") << MarkerPlace{125, 380, 60} << 70 << true << 125;
    // 408 is the last pixel of a text at 349 that is 60 wide, so the leader ends at the text's
    // right end.
    QTest::newRow("moved left: to its right end") << MarkerPlace{349, 380, 60} << 409 << true << 408;
    // A text of width 0 is not shown and gets no leader.
    QTest::newRow("not shown: none") << MarkerPlace{409, 380, 0} << 400 << false << 0;
}

void ScopeMarkerLayoutTest::leaders() {
    QFETCH(MarkerPlace, place);
    QFETCH(int, px);
    QFETCH(bool, drawn);
    QFETCH(int, x1);
    const MarkerLeader l = LeaderOf(place, px, 350);
    QCOMPARE(l.Drawn, drawn);
    if (drawn) {
        QCOMPARE(QPoint(l.X0, l.Y0), QPoint(px, 350));
        QCOMPARE(QPoint(l.X1, l.Y1), QPoint(x1, place.y));
    }
}

// The arguments to LayoutLegend are line height 10, strip height 30 and gap 5. In the three-column
// row, the first column's widest text is 60, so the second column starts at 65. The second
// column's widest is 30, so the third starts at 100. The total width is 100 + 70 = 170.
void ScopeMarkerLayoutTest::legend_data() {
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<int>("maxWidth");
    QTest::addColumn<QList<QPoint>>("at");
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<int>("width");
    // Lines 10 high, a strip 30 high: three lines a column, 5 between columns.
    QTest::newRow("one column") << QList<int>{40, 60} << 500 << QList<QPoint>{{0, 0}, {0, 10}}
                                << QList<int>{40, 60} << 60;
    QTest::newRow("three columns, each as wide as its widest")
        << QList<int>{40, 60, 50, 30, 30, 30, 70} << 500
        << QList<QPoint>{{0, 0}, {0, 10}, {0, 20}, {65, 0}, {65, 10}, {65, 20}, {100, 0}}
        << QList<int>{40, 60, 50, 30, 30, 30, 70} << 170;
    // Two columns must fit in 105, so each gets (105 - 5) / 2 = 50 and the second starts at 55.
    QTest::newRow("too wide: equal shares, texts elided")
        << QList<int>{100, 100, 100, 100} << 105
        << QList<QPoint>{{0, 0}, {0, 10}, {0, 20}, {55, 0}} << QList<int>{50, 50, 50, 50} << 105;
    QTest::newRow("none") << QList<int>{} << 500 << QList<QPoint>{} << QList<int>{} << 0;
}

void ScopeMarkerLayoutTest::legend() {
    QFETCH(QList<int>, widths);
    QFETCH(int, maxWidth);
    QFETCH(QList<QPoint>, at);
    QFETCH(QList<int>, shown);
    QFETCH(int, width);
    const LegendLayout l =
        LayoutLegend(std::vector<int>(widths.begin(), widths.end()), 10, 30, 5, maxWidth);
    QCOMPARE(QList<QPoint>(l.At.begin(), l.At.end()), at);
    QCOMPARE(QList<int>(l.TextWidth.begin(), l.TextWidth.end()), shown);
    QCOMPARE(l.Width, width);
}

// Paints the same data with and without markers and compares the area of each time-axis button
// pixel for pixel.
void ScopeMarkerLayoutTest::buttonsStayVisibleUnderMarkers() {
    // A marker at the window's start and one right at the buttons' column; the four time-axis
    // buttons must look exactly as on a chart without markers.
    std::vector<std::int16_t> buf(1000, 0);
    // The widget is built on the heap so that the lambda can hand it back.
    auto make = [&buf](bool withMarkers) {
        auto d = std::make_unique<TScopeDisplay>();
        d->resize(409, 393);
        d->SetMaxPoints(1000);
        d->SetXMax(999);
        d->SetDataBuf(buf.data(), buf.size() * sizeof(std::int16_t));
        d->SetNumPoints(1000);
        if (withMarkers) {
            d->AddMarker(0, QStringLiteral("Na= 50 mM K= 5 mM (a long bath change)"));
            d->AddMarker(1, QStringLiteral("TTX= 1E-008 M"));
            d->AddMarker(500, QStringLiteral("LID= 0.0005 M"));
        }
        d->Paint();
        return d;
    };
    const auto plain = make(false);
    const auto marked = make(true);
    int buttons = 0;
    for (int i = 0; i < marked->GetNumZoomButtons(); ++i) {
        const TZoomButton& b = marked->GetZoomButton(i);
        // Zoom buttons with Chan == -1 belong to the time axis. Channel buttons are skipped.
        if (b.Chan != -1)
            continue;
        ++buttons;
        // The corner-point constructor keeps Right and Bottom inside the copied area.
        const QRect r(QPoint(b.Rect.Left, b.Rect.Top), QPoint(b.Rect.Right, b.Rect.Bottom));
        QCOMPARE(marked->GetScreenImage().copy(r), plain->GetScreenImage().copy(r));
    }
    QCOMPARE(buttons, 4);
    // Each marker has its tick just above the time axis at its sample.
    const TScopeChannel& c = marked->GetChannel(0);
    const int x = marked->XToScreenCoord(0, 500);
    QImage device(1, 1, QImage::Format_RGB32);
    QFont f = marked->font();
    f.setPointSize(marked->FontSize());
    // The time axis sits one text line plus 2 below the strip's bottom edge; the tick is checked 3
    // pixels above it.
    const int yAxis = QFontMetrics(f, &device).height() + c.Bottom + 2;
    // Masking drops alpha, so 0 means a black pixel. Without markers the same pixel is not black,
    // which shows the tick comes from the marker.
    QCOMPARE(marked->GetScreenImage().pixel(x, yAxis - 3) & 0xFFFFFF, 0u);
    QVERIFY((plain->GetScreenImage().pixel(x, yAxis - 3) & 0xFFFFFF) != 0u);
}

QTEST_MAIN(ScopeMarkerLayoutTest)
#include "ScopeMarkerLayoutTest.moc"
