/*
 * Tests TScopeCanvas, a drawing layer over a QPainter, by drawing into small white RGB32 images
 * and reading single pixels back. Most tests keep the QPainter and canvas in an inner block, so
 * painting ends when the painter is destroyed and before any pixel is read. The cases cover pen
 * styles along straight lines, drawing at a device pixel ratio of 2, the Mask and Not pen modes,
 * where polylines end, coordinates far outside the image, text drawn through a TTextCache, and the
 * Drawn() rectangle that gathers what was painted.
 */
#include <QtTest>

#include "ScopeCanvas.h"

#include <QPainter>

using namespace tavrel::scope;

namespace {

// Every pixel starts white, so any pixel of another colour was put there by the canvas. The
// default 40 x 20 holds every straight-line pattern below.
QImage White(int w = 40, int h = 20) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// Builds the opaque QRgb that QImage::pixel returns for an RGB32 image, so pixels compare directly
// with canvas colours.
QRgb Rgb(TColor c) {
    return qRgb(RedOf(c), GreenOf(c), BlueOf(c));
}

} // namespace

class ScopeCanvasTest : public QObject {
    Q_OBJECT
private slots:
    void straightLines_data();
    void straightLines();
    void straightLinesAtTwiceTheDensity_data() { straightLines_data(); }
    void straightLinesAtTwiceTheDensity();
    void slantedLineAtTwiceTheDensity();
    void maskAndInvert();
    void polylineLeavesOutOnlyItsLastPixel();
    void linesLeavingTheImage();
    void cachedTextDrawsLikeDirectText();
    void drawnRectangleCoversWhatWasDrawn();
};

void ScopeCanvasTest::straightLines_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QString>("pattern"); // pixels from `from` towards `to`, '#' drawn
    // The end pixel is left out: from x 2 to x 8 six pixels are drawn and x 8 itself stays white.
    // Going left gives the same pattern, read from the other end.
    QTest::newRow("solid right") << int(Qt::SolidLine) << QPoint(2, 5) << QPoint(8, 5) << "######.";
    QTest::newRow("solid left") << int(Qt::SolidLine) << QPoint(8, 5) << QPoint(2, 5) << "######.";
    QTest::newRow("solid down") << int(Qt::SolidLine) << QPoint(3, 1) << QPoint(3, 6) << "#####.";
    // One pixel on, two off, counted from the start pixel: x 0, 3, 6 and 9 are drawn, and x 10 is
    // the end pixel, which is left out.
    QTest::newRow("dotted") << int(Qt::DotLine) << QPoint(0, 2) << QPoint(10, 2) << "#..#..#..#.";
    // A period of 12: dash 0..3, gap 4..5, dot 6, gap 7..8, dot 9, gap 10..11. The next dash
    // starts at 12 and is cut at 14, the end pixel.
    QTest::newRow("dash-dot-dot") << int(Qt::DashDotDotLine) << QPoint(0, 2) << QPoint(14, 2)
                                  << "####..#..#..##.";
}

void ScopeCanvasTest::straightLines() {
    QFETCH(int, style);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QString, pattern);
    QImage img = White();
    {
        QPainter p(&img);
        TScopeCanvas c(p);
        c.SetPenColor(clBlue);
        c.SetPenStyle(static_cast<Qt::PenStyle>(style));
        c.Line(from.x(), from.y(), to.x(), to.y());
        // The pen position moves to the end point even though that pixel is not painted.
        QCOMPARE(c.PenPos(), to);
    }
    // Each axis steps by -1, 0 or 1 from the sign of its difference. For (8,5) to (2,5) the step
    // is (-1,0), so the pattern is read leftwards from `from`.
    const QPoint step((to.x() > from.x()) - (to.x() < from.x()),
                      (to.y() > from.y()) - (to.y() < from.y()));
    QString got;
    for (int i = 0; i < pattern.size(); ++i)
        got += img.pixel(from + i * step) == Rgb(clBlue) ? '#' : '.';
    QCOMPARE(got, pattern);
}

void ScopeCanvasTest::straightLinesAtTwiceTheDensity() {
    // At 200 % a straight line is the 1x line made of 2 x 2 squares: same pixels, same dots.
    QFETCH(int, style);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QImage plain = White();
    QImage dense = White(80, 40);
    // With ratio 2 the painter keeps the 40 x 20 logical coordinates, while the image has 80 x 40
    // device pixels.
    dense.setDevicePixelRatio(2.0);
    // The same calls go to both images, so any difference comes from the density alone.
    for (QImage* img : {&plain, &dense}) {
        QPainter p(img);
        TScopeCanvas c(p);
        c.SetPenColor(clBlue);
        c.SetPenStyle(static_cast<Qt::PenStyle>(style));
        c.Line(from.x(), from.y(), to.x(), to.y());
    }
    // An exact 2x scale with the default fast transformation turns each 1x pixel into a 2 x 2
    // block, which is what the dense image must equal.
    QImage scaled = plain.scaled(80, 40);
    scaled.setDevicePixelRatio(2.0);
    QCOMPARE(dense, scaled);
}

void ScopeCanvasTest::slantedLineAtTwiceTheDensity() {
    // A flat slanted line at 200 %: walked at device resolution, two device pixels thick in
    // every device column it crosses, one above the other, and its end square left out.
    QImage dense = White(80, 40);
    dense.setDevicePixelRatio(2.0);
    {
        QPainter p(&dense);
        TScopeCanvas c(p);
        c.SetPenColor(clBlue);
        c.Line(2, 3, 30, 12);
    }
    // The logical line from x 2 to x 30 covers device columns 4 to 60. Column 60 belongs to the
    // left-out end square, so 4..59 are checked.
    for (int x = 4; x < 60; ++x) {
        QString column;
        for (int y = 0; y < 40; ++y)
            column += dense.pixel(x, y) == Rgb(clBlue) ? '#' : '.';
        // Exactly two blue pixels per column, and they touch: one walked step stamped two device
        // pixels tall.
        QCOMPARE(column.count('#'), 2);
        QVERIFY2(column.contains("##"), qPrintable(column));
    }
    // The end square covers device pixels 60..61 by 24..25, that is logical (30,12) doubled, and
    // it stays white.
    QCOMPARE(dense.pixel(60, 24), Rgb(clWhite));
    QCOMPARE(dense.pixel(61, 25), Rgb(clWhite));
}

void ScopeCanvasTest::maskAndInvert() {
    QImage img = White();
    {
        QPainter p(&img);
        TScopeCanvas c(p);
        c.SetPenColor(clSilver);
        c.Line(0, 3, 40, 3);
        c.SetPenColor(clRed);
        // Mask ANDs the pen into the pixel. Red over silver keeps only silver's red part, giving
        // (192,0,0); red over white stays red.
        c.SetPenMode(TPenMode::Mask);
        c.Line(0, 3, 10, 3); // over silver
        c.Line(0, 4, 10, 4); // over white
        // Not inverts what is under the pen and ignores the pen colour, so the white row turns
        // black.
        c.SetPenMode(TPenMode::Not);
        c.Line(0, 6, 10, 6);
        // The rectangle's right and bottom edges are inclusive: (21,9) is inverted and (22,9) is
        // not.
        c.InvertRect({20, 8, 21, 9});
    }
    QCOMPARE(img.pixel(5, 3), qRgb(192, 0, 0));
    QCOMPARE(img.pixel(5, 4), qRgb(255, 0, 0));
    QCOMPARE(img.pixel(5, 6), qRgb(0, 0, 0));
    QCOMPARE(img.pixel(21, 9), qRgb(0, 0, 0));
    QCOMPARE(img.pixel(22, 9), qRgb(255, 255, 255));
}

void ScopeCanvasTest::polylineLeavesOutOnlyItsLastPixel() {
    QImage img = White();
    {
        QPainter p(&img);
        TScopeCanvas c(p);
        c.SetPenColor(clBlack);
        // The segments share the vertex (5,5), which is drawn. Only the final point (10,0) is left
        // out, and (9,1) is the last drawn pixel.
        const QPoint pts[3] = {{0, 0}, {5, 5}, {10, 0}};
        c.Polyline(pts, 3);
    }
    QCOMPARE(img.pixel(0, 0), qRgb(0, 0, 0));
    QCOMPARE(img.pixel(3, 3), qRgb(0, 0, 0));
    QCOMPARE(img.pixel(5, 5), qRgb(0, 0, 0));
    QCOMPARE(img.pixel(9, 1), qRgb(0, 0, 0));
    QCOMPARE(img.pixel(10, 0), qRgb(255, 255, 255));
}

void ScopeCanvasTest::linesLeavingTheImage() {
    // Far outside: clipped by the painter, never walked pixel by pixel.
    QImage img = White(50, 10);
    {
        QPainter p(&img);
        TScopeCanvas c(p);
        c.SetPenColor(clBlack);
        // The vertical line's ends differ by 4e9, which does not fit an int, so the canvas must
        // clip it without taking that difference.
        c.Line(-100000000, 5, 100000000, 5);
        c.Line(3, -2000000000, 3, 2000000000);
    }
    // Both image edges and the bottom row are black, so the clipped segments reach the borders.
    QCOMPARE(img.pixel(0, 5), qRgb(0, 0, 0));
    QCOMPARE(img.pixel(49, 5), qRgb(0, 0, 0));
    QCOMPARE(img.pixel(3, 9), qRgb(0, 0, 0));
}

void ScopeCanvasTest::cachedTextDrawsLikeDirectText() {
    TTextCache cache;
    // Digits, spaces, minus signs and letters with ascenders and descenders, so glyph parts above
    // and below the baseline are compared too.
    const QStringList texts = {"t=  12.5,  -65.3 mV", "-30000", "1000 s", "fj/Wy"};
    for (const QString& s : texts) {
        QImage direct = White(200, 30);
        QImage cached = White(200, 30);
        int wDirect = 0;
        int wCached = 0;
        // Pass 0 draws directly and pass 1 through the shared cache. Each text is drawn twice per
        // pass, so a cache entry is both created and reused.
        for (int pass = 0; pass < 2; ++pass) {
            QImage& img = pass ? cached : direct;
            QPainter p(&img);
            // Both passes use the same 8-point font, so the cache is the only difference between
            // them.
            QFont f = p.font();
            f.setPointSize(8);
            p.setFont(f);
            TScopeCanvas c(p);
            if (pass)
                c.SetTextCache(&cache);
            // The brush and font colours are set the same in both passes, and the cached image
            // must reproduce both.
            c.SetBrushColor(clSilver);
            c.SetFontColor(clNavy);
            c.TextOut(20, 8, s);
            c.TextOut(20, 8, s); // a second time from the cache
            (pass ? wCached : wDirect) = c.TextWidth(s);
        }
        QCOMPARE(wCached, wDirect);
        QCOMPARE(cached, direct);
    }
}

// The painter stays alive here because only the Drawn() rectangle is checked, not pixels.
void ScopeCanvasTest::drawnRectangleCoversWhatWasDrawn() {
    QImage img = White(100, 100);
    QPainter p(&img);
    TScopeCanvas c(p);
    // Default pen. The line covers x 10..29 on row 20, that is 20 x 1 with the end pixel left out.
    // FillRect's inclusive edges give 6 x 11.
    c.Line(10, 20, 30, 20);
    c.FillRect({50, 60, 55, 70});
    const QRect d = c.Drawn();
    QVERIFY(d.contains(QRect(10, 20, 20, 1)));
    QVERIFY(d.contains(QRect(50, 60, 6, 11)));
    // (80,5) lies outside both shapes, so Drawn() must not grow to cover the whole image.
    QVERIFY(!d.contains(QPoint(80, 5)));
}

QTEST_MAIN(ScopeCanvasTest)
#include "ScopeCanvasTest.moc"
