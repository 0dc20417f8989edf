/*
 * Exercises the layout arithmetic for printed and exported charts. It covers margin conversion
 * between millimetres and page pixels, the title markup parser and its symbol mapping, and how a
 * page area is split among visible channels by weight. It also checks where calibration bars, time
 * bars and marker labels go. A page-area function produces the rectangle that LayoutPageChannels
 * then writes into each channel's edges and scales, so the layout tests call them in that order.
 * No widget or printer is needed.
 */
#include <QtTest>

#include "ScopePrintLayout.h"

using namespace tavrel::scope;

Q_DECLARE_METATYPE(std::vector<TitleGlyph>)

class ScopePrintLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void marginConversion_data();
    void marginConversion();
    void titleMarkup_data();
    void titleMarkup();
    void symbolFallback();
    void printPageThreeTitleLines();
    void weightsShareTheHeight();
    void noVisibleChannelKeepsScreenRows();
    void calibrationBars();
    void timeBarFromSpan_data();
    void timeBarFromSpan();
    void markersAlternate();
};

void ScopePrintLayoutTest::marginConversion_data() {
    QTest::addColumn<int>("mm");
    QTest::addColumn<int>("pagePixels");
    QTest::addColumn<int>("pageMm");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("readBack");
    // 25 × 4800 / 203 is about 591.1, stored as 591. Reading back, 591 × 203 / 4800 is about
    // 24.99, which truncates to 24, so a round trip can lose a millimetre.
    QTest::newRow("25 mm on 4800 px / 203 mm") << 25 << 4800 << 203 << 591 << 24;
    QTest::newRow("A4 at 1200 dpi") << 25 << 9921 << 210 << 1181 << 24;
    // The product 1000 × 4000000 exceeds a 32-bit int, yet the row expects exactly 4000000.
    QTest::newRow("large page no overflow") << 1000 << 4000000 << 1000 << 4000000 << 1000;
    // A zero page size gives 0 in both directions.
    QTest::newRow("no printer") << 25 << 0 << 0 << 0 << 0;
}

void ScopePrintLayoutTest::marginConversion() {
    QFETCH(int, mm);
    QFETCH(int, pagePixels);
    QFETCH(int, pageMm);
    QFETCH(int, stored);
    QFETCH(int, readBack);
    const int px = MarginMmToPixels(mm, pagePixels, pageMm);
    QCOMPARE(px, stored);
    QCOMPARE(MarginPixelsToMm(px, pagePixels, pageMm), readBack);
}

void ScopePrintLayoutTest::titleMarkup_data() {
    using G = TitleGlyph;
    using S = TitleStyle;
    QTest::addColumn<QString>("line");
    QTest::addColumn<std::vector<TitleGlyph>>("glyphs");
    QTest::newRow("plain") << "Vm" << std::vector<G>{{'V', S::Plain}, {'m', S::Plain}};
    // A code applies to the single character after it, and the code itself produces no glyph.
    QTest::newRow("bold italic") << "^bA^iB" << std::vector<G>{{'A', S::Bold}, {'B', S::Italic}};
    QTest::newRow("superscript one char only")
        << "Ca^+2+"
        << std::vector<G>{{'C', S::Plain}, {'a', S::Plain}, {'2', S::Superscript}, {'+', S::Plain}};
    QTest::newRow("subscript") << "V^-m" << std::vector<G>{{'V', S::Plain}, {'m', S::Subscript}};
    QTest::newRow("squared") << "cm^2"
                             << std::vector<G>{
                                    {'c', S::Plain}, {'m', S::Plain}, {'2', S::Superscript}};
    QTest::newRow("symbol char") << "^sm" << std::vector<G>{{'m', S::Symbol}};
    QTest::newRow("radical and plus-minus")
        << "^!^~" << std::vector<G>{{QChar(0xD6), S::Symbol}, {QChar(0xB1), S::Symbol}};
    // An unknown code is dropped together with its caret. A caret at the end, or a code with
    // nothing after it, yields nothing.
    QTest::newRow("unknown code skipped")
        << "a^xb" << std::vector<G>{{'a', S::Plain}, {'b', S::Plain}};
    QTest::newRow("lone caret at end") << "a^" << std::vector<G>{{'a', S::Plain}};
    QTest::newRow("code without its character") << "a^b" << std::vector<G>{{'a', S::Plain}};
    // The character after a code is taken literally, even when it is a caret.
    QTest::newRow("caret as argument") << "^b^x" << std::vector<G>{{'^', S::Bold}, {'x', S::Plain}};
}

void ScopePrintLayoutTest::titleMarkup() {
    QFETCH(QString, line);
    QFETCH(std::vector<TitleGlyph>, glyphs);
    const auto got = ParseTitleLine(line);
    QCOMPARE(got.size(), glyphs.size());
    for (size_t i = 0; i < got.size(); ++i) {
        QCOMPARE(got[i].ch, glyphs[i].ch);
        QCOMPARE(int(got[i].style), int(glyphs[i].style));
    }
}

void ScopePrintLayoutTest::symbolFallback() {
    // Symbol-font codes map to their Unicode characters: letters become Greek letters, and a digit
    // passes through unchanged.
    QCOMPARE(SymbolFaceToUnicode(QChar(0xD6)), QChar(0x221A));
    QCOMPARE(SymbolFaceToUnicode(QChar(0xB1)), QChar(0x00B1));
    QCOMPARE(SymbolFaceToUnicode(QLatin1Char('m')), QChar(0x03BC));
    QCOMPARE(SymbolFaceToUnicode(QLatin1Char('D')), QChar(0x0394));
    QCOMPARE(SymbolFaceToUnicode(QLatin1Char('1')), QLatin1Char('1'));
}

// Builds a visible channel spanning -1024..1023, a 2047-unit range, with ADCScale 0.1 and weight
// ysize.
static TScopeChannel Visible(float ysize = 1) {
    TScopeChannel c;
    c.InUse = true;
    c.YSize = ysize;
    c.yMin = -1024;
    c.yMax = 1023;
    c.ADCScale = 0.1f;
    c.color = clBlue;
    return c;
}

void ScopePrintLayoutTest::printPageThreeTitleLines() {
    const int h = 50;
    // The arguments give a page of 4800 by 6600, four margins of 591, three title lines of height
    // 50, and 300 more at the left. Available is the page height minus both margins and the title
    // block.
    const auto area = PrintPageArea(4800, 6600, 591, 591, 591, 591, 3, h, 300);
    QCOMPARE(area.Top, 591 + 6 * h); // first channel six text heights below the top margin
    QCOMPARE(area.Available, 6600 - 591 - 591 - 6 * h);
    QCOMPARE(area.Left, 591 + 300);
    QCOMPARE(area.Right, 4800 - 591);

    TScopeChannel table[2] = {Visible(), Visible()};
    // Two equal weights split the area with no gap, so the strips share the 5118 pixels below the
    // title block.
    QCOMPARE(LayoutPageChannels(table, 2, 0, 999, area, false), 1);
    QCOMPARE(table[0].Top, area.Top);
    QCOMPARE(table[0].Bottom, table[1].Top); // no gap
    QCOMPARE(table[1].Bottom, 6600 - 591);   // ends at the bottom margin
    // xScale is the plot width over the sample span, (4209 - 891) / 999, about 3.32 pixels per
    // sample. yScale likewise divides the strip height by the 2047-unit range.
    QCOMPARE(table[0].xScale, float(double(4800 - 591 - 891) / 999));
    QCOMPARE(table[0].yScale, float(double(table[0].Bottom - table[0].Top) / 2047));
    QCOMPARE(table[0].color, clBlue);
}

void ScopePrintLayoutTest::weightsShareTheHeight() {
    // Left is 60 + 10 and Right is 600 - 10. The top sits at 16, and four times 16 plus 4 comes
    // off the height, leaving 332.
    const auto area = ImagePageArea(600, 400, 16, 10, 60);
    QCOMPARE(area.Top, 16);
    QCOMPARE(area.Available, 400 - 4 * 16 - 4);
    QCOMPARE(area.Left, 70);
    QCOMPARE(area.Right, 590);

    TScopeChannel table[3] = {Visible(1), Visible(2), Visible(1)};
    table[1].InUse = false; // hidden: not laid out, keeps its record
    table[1].Top = 7;
    // The hidden channel's weight of 2 is left out, so the two visible weights of 1 split 332 into
    // 166 each. With the last argument true, laid-out channels turn black, while the hidden record
    // keeps its Top and its blue.
    QCOMPARE(LayoutPageChannels(table, 3, 0, 99, area, true), 2);
    QCOMPARE(table[0].Bottom - table[0].Top, 166); // 1 / 2 of 332
    QCOMPARE(table[2].Top, table[0].Bottom);
    QCOMPARE(table[1].Top, 7);
    QCOMPARE(table[0].color, clBlack);
    QCOMPARE(table[1].color, clBlue);
}

void ScopePrintLayoutTest::noVisibleChannelKeepsScreenRows() {
    TScopeChannel table[2] = {Visible(), Visible()};
    table[0].InUse = table[1].InUse = false;
    table[0].Top = 4;
    table[0].Bottom = 18;
    const auto area = ImagePageArea(600, 400, 16, 10, 0);
    QCOMPARE(LayoutPageChannels(table, 2, 0, 999, area, false), 0);
    // With nothing visible the table is left as it was, so the rows from the screen layout
    // survive.
    QCOMPARE(table[0].Bottom, 18);
}

void ScopePrintLayoutTest::calibrationBars() {
    TScopeChannel ch = Visible();
    ch.Left = 1000;
    ch.Top = 600;
    ch.Bottom = 2647; // 1 px per ADC unit
    ch.yScale = 1.0f;
    ch.ADCScale = 0.1f;
    // With ADCScale 0.1, 10 units are 100 ADC units, and at yScale 1 that is 100 pixels rising
    // from the bottom, 2647 to 2547. With these arguments the 40-pixel-wide bar starts 200 left of
    // the channel's Left.
    const auto bar = ChannelCalBar(ch, 10, 400, 40); // 10 units = 100 ADC units
    QCOMPARE(bar.x0, 800);
    QCOMPARE(bar.x1, 840);
    QCOMPARE(bar.yb, 2647);
    QCOMPARE(bar.yt, 2547);
    QCOMPARE(ChannelCalBar(ch, -10, 400, 40).yt, 2547); // stands up whatever the sign

    ch.xScale = 3.0f;
    // 1 / 0.12 times xScale 3 is 25 pixels from Left, 1000 to 1025, placed 50 below the bottom at
    // 2697. A negative span draws the same length rightward when the flag is true, and leftward to
    // 975 when it is false.
    const auto t = TimeCalBar(ch, 1.0f / 0.12f, 50, true);
    QCOMPARE(t.yt, 2697);
    QCOMPARE(t.yb, 2722);
    QCOMPARE(t.x0, 1000);
    QCOMPARE(t.x1, 1025);
    QCOMPARE(TimeCalBar(ch, -1.0f / 0.12f, 50, true).x1, 1025);
    QCOMPARE(TimeCalBar(ch, -1.0f / 0.12f, 50, false).x1, 975);

    // ADCScale 0 would make the bar's height unbounded. The check only asks that its top does not
    // end below the bottom.
    ch.ADCScale = 0; // an absurd bar must not overflow
    QVERIFY(ChannelCalBar(ch, 10, 400, 40).yt <= ch.Bottom);
}

void ScopePrintLayoutTest::markersAlternate() {
    TScopeChannel k = Visible();
    k.Bottom = 300;
    // Labels alternate by index parity between 20 and 40 below the channel bottom, so neighbouring
    // labels sit on two rows.
    QCOMPARE(MarkerTextTop(k, 0, 20), 320);
    QCOMPARE(MarkerTextTop(k, 1, 20), 340);
    QCOMPARE(MarkerTextTop(k, 2, 20), 320);
}

void ScopePrintLayoutTest::timeBarFromSpan_data() {
    QTest::addColumn<double>("span");
    QTest::addColumn<double>("bar");
    // Each expected bar is a tenth of the span rounded down to 1, 2 or 5 times a power of ten. 120
    // gives 12, hence 10; 250 gives 25, hence 20; 17 gives 1.7, hence 1. Zero and negative spans
    // give no bar.
    QTest::newRow("the window's 120 ms") << 120.0 << 10.0;
    QTest::newRow("a full buffer, 120 s in ms") << 120000.0 << 10000.0;
    QTest::newRow("600 ms") << 600.0 << 50.0;
    QTest::newRow("250 ms") << 250.0 << 20.0;
    QTest::newRow("exactly 10 ms") << 10.0 << 1.0;
    QTest::newRow("17 ms sweep") << 17.0 << 1.0;
    QTest::newRow("a tenth of a ms") << 0.1 << 0.01;
    QTest::newRow("nothing") << 0.0 << 0.0;
    QTest::newRow("negative") << -5.0 << 0.0;
}

void ScopePrintLayoutTest::timeBarFromSpan() {
    QFETCH(double, span);
    QFETCH(double, bar);
    QCOMPARE(tavrel::scope::TimeBarLength(span), bar);
}

QTEST_APPLESS_MAIN(ScopePrintLayoutTest)
#include "ScopePrintLayoutTest.moc"
