// Markers on the chart: on two lines, clear of the time-axis buttons, the time bar and each
// other, each with a tick at its sample.
#include <QtTest>

#include "ScopeDisplay.h"
#include "ScopeMarkerLayout.h"

#include <cstdint>
#include <vector>

using namespace tavrel::scope;

Q_DECLARE_METATYPE(std::vector<MarkerBox>)
Q_DECLARE_METATYPE(std::vector<TRect>)
Q_DECLARE_METATYPE(std::vector<MarkerPlace>)

namespace QTest {
template <> char* toString(const std::vector<MarkerPlace>& v) {
    QString s;
    for (const MarkerPlace& p : v)
        s += QStringLiteral("(%1,%2,%3) ").arg(p.x).arg(p.y).arg(p.width);
    return qstrdup(qPrintable(s));
}
} // namespace QTest

class ScopeMarkerLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void layout_data();
    void layout();
    void buttonsStayVisibleUnderMarkers();
};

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
    QTest::newRow("time bar on both lines: moved right of it")
        << std::vector<MarkerBox>{{70, 60}, {75, 30}} << timeBar
        << std::vector<MarkerPlace>{{125, 380, 60}, {125, 366, 30}};
    QTest::newRow("at the right edge: elided")
        << std::vector<MarkerBox>{{380, 60}} << none << std::vector<MarkerPlace>{{380, 380, 29}};
}

void ScopeMarkerLayoutTest::layout() {
    QFETCH(std::vector<MarkerBox>, markers);
    QFETCH(std::vector<TRect>, obstacles);
    QFETCH(std::vector<MarkerPlace>, places);
    const int lines[2] = {380, 366};
    QCOMPARE(LayoutMarkers(markers, lines, 14, obstacles, 409), places);
}

void ScopeMarkerLayoutTest::buttonsStayVisibleUnderMarkers() {
    // A marker at the window's start and one right at the buttons' column; the four time-axis
    // buttons must look exactly as on a chart without markers.
    std::vector<std::int16_t> buf(1000, 0);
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
        if (b.Chan != -1)
            continue;
        ++buttons;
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
    const int yAxis = QFontMetrics(f, &device).height() + c.Bottom + 2;
    QCOMPARE(marked->GetScreenImage().pixel(x, yAxis - 3) & 0xFFFFFF, 0u);
    QVERIFY((plain->GetScreenImage().pixel(x, yAxis - 3) & 0xFFFFFF) != 0u);
}

QTEST_MAIN(ScopeMarkerLayoutTest)
#include "ScopeMarkerLayoutTest.moc"
