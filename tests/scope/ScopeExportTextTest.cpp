/*
 * Checks CopyDataText, which writes a window of recorded samples as tab-separated rows, each ended
 * by CR LF. Each row holds a time column, one column per entry of columns, and optional
 * line-overlay columns. Each test fills a CopyDataInput with a small buffer and compares either
 * the whole text or the rows that Rows splits out of it.
 */
#include <QtTest>

#include "ScopeExportText.h"

#include <cstdint>
#include <string>
#include <vector>

using namespace tavrel::scope;

class ScopeExportTextTest : public QObject {
    Q_OBJECT
private slots:
    void threeSamples();
    void windowInsideDataStartsAtZero();
    void windowBeyondDataEndsAtLastPoint();
    void emptyWindow_data();
    void emptyWindow();
    void twoVisibleChannelsOfThree();
    void lineOverlayColumnsAndBlankRows();
    void scientificAndSeparator();
    void wideSamples();
};

// Splits text at each CR LF. A tail with no CR LF after it becomes one row tagged
// "<unterminated>", so a missing terminator fails the comparison instead of passing unnoticed.
static std::vector<std::string> Rows(const std::string& text) {
    std::vector<std::string> rows;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            rows.push_back("<unterminated>" + text.substr(at));
            break;
        }
        rows.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return rows;
}

void ScopeExportTextTest::threeSamples() {
    const std::int16_t samples[] = {100, 105, -20};
    CopyDataInput in;
    in.buf = samples;
    in.numPoints = 3;
    in.xMin = 0;
    in.xMax = 999;
    in.tScale = 1;
    // Each value is (sample - 0) * 0.1: 105 gives 10.5 and -20 gives -2. xMax 999 lies past the
    // three points, so only three rows come out.
    in.columns = {{0, 0, 0.1f}};
    QCOMPARE(CopyDataText(in), std::string("0\t10\r\n1\t10.5\r\n2\t-2\r\n"));
}

void ScopeExportTextTest::windowInsideDataStartsAtZero() {
    std::vector<std::int16_t> samples(1000);
    for (int i = 0; i < 1000; ++i)
        samples[i] = static_cast<std::int16_t>(i);
    CopyDataInput in;
    in.buf = samples.data();
    in.numPoints = 1000;
    in.xMin = 250;
    in.xMax = 749;
    in.tScale = 2;
    in.columns = {{0, 0, 1}};
    // Row k shows time k * tScale, counted from xMin: sample 749 reads (749 - 250) * 2 = 998. The
    // window 250..749 inclusive gives 500 rows.
    const auto rows = Rows(CopyDataText(in));
    QCOMPARE(rows.size(), size_t(500));
    QCOMPARE(rows.front(), std::string("0\t250"));
    QCOMPARE(rows.back(), std::string("998\t749"));
}

void ScopeExportTextTest::windowBeyondDataEndsAtLastPoint() {
    std::vector<std::int16_t> samples(1000, 7); // the buffer holds more than NumPoints
    CopyDataInput in;
    in.buf = samples.data();
    in.numPoints = 500;
    in.xMin = 0;
    in.xMax = 999;
    in.columns = {{0, 0, 1}};
    const auto rows = Rows(CopyDataText(in));
    // With xMax past numPoints, the rows stop at the last point.
    QCOMPARE(rows.size(), size_t(500));
    QCOMPARE(rows.back(), std::string("499\t7"));
}

void ScopeExportTextTest::emptyWindow_data() {
    QTest::addColumn<int>("numPoints");
    QTest::addColumn<int>("xMin");
    QTest::addColumn<bool>("withBuffer");
    // Each row must give empty text: zero points, a window starting at sample 20 of 10, or a null
    // buffer.
    QTest::newRow("no points") << 0 << 0 << true;
    QTest::newRow("window after the data") << 10 << 20 << true;
    QTest::newRow("no buffer") << 10 << 0 << false;
}

void ScopeExportTextTest::emptyWindow() {
    QFETCH(int, numPoints);
    QFETCH(int, xMin);
    QFETCH(bool, withBuffer);
    const std::int16_t samples[16] = {};
    CopyDataInput in;
    in.buf = withBuffer ? samples : nullptr;
    in.numPoints = numPoints;
    in.xMin = xMin;
    in.xMax = 999;
    in.columns = {{0, 0, 1}};
    QCOMPARE(CopyDataText(in), std::string());
}

void ScopeExportTextTest::twoVisibleChannelsOfThree() {
    // Frames of three channels; channel 1 is hidden, channel 2 sits first in each frame.
    const std::int16_t samples[] = {10, 99, 20, 11, 99, 21};
    CopyDataInput in;
    in.buf = samples;
    in.numChannels = 3;
    in.numPoints = 2;
    in.xMin = 0;
    in.xMax = 1;
    in.tScale = 0.5f;
    // A column's first field picks a place in each frame of numChannels samples. Place 2 gives 20
    // and 21. Place 0 with zero 10 and scale 2 gives (10 - 10) * 2 = 0 and (11 - 10) * 2 = 2.
    in.columns = {{2, 0, 1}, {0, 10, 2}};
    QCOMPARE(CopyDataText(in), std::string("0\t20\t0\r\n0.5\t21\t2\r\n"));
}

void ScopeExportTextTest::lineOverlayColumnsAndBlankRows() {
    const std::int16_t samples[] = {1, 2};
    const TLinePoint line[] = {{0, 5}, {1, 15}, {2, 25}, {3, 35}};
    CopyDataInput in;
    in.buf = samples;
    in.numPoints = 2;
    in.xMin = 0;
    in.xMax = 1;
    in.tScale = 0.5f;
    in.columns = {{0, 0, 1}};
    in.line = line;
    in.lineZero = 5;
    in.lineScale = 0.1f;

    // Overlay cells are x * tScale and (y - lineZero) * lineScale: point {2, 25} gives 1 and 2.
    in.lineCount = 4; // longer than the data: blank rows carry one separator more
    QCOMPARE(CopyDataText(in), std::string("0\t1\t0\t0\r\n"
                                           "0.5\t2\t0.5\t1\r\n"
                                           "\t\t\t1\t2\r\n"
                                           "\t\t\t1.5\t3\r\n"));
    in.lineCount = 1; // shorter: the data rows end with two empty cells
    QCOMPARE(CopyDataText(in), std::string("0\t1\t0\t0\r\n0.5\t2\t\t\r\n"));
    in.numPoints = 0; // a line alone still gives its rows
    QCOMPARE(CopyDataText(in), std::string("\t\t\t0\t0\r\n"));
}

void ScopeExportTextTest::scientificAndSeparator() {
    const std::int16_t samples[] = {12346, 0, 1};
    CopyDataInput in;
    in.buf = samples;
    in.numPoints = 3;
    in.xMin = 0;
    in.xMax = 2;
    in.tScale = 0.12f;
    in.columns = {{0, 0, 1}};
    in.decimalSeparator = ',';
    const auto rows = Rows(CopyDataText(in));
    // Long values get four significant digits, a three-digit exponent and the chosen separator:
    // 12346 becomes 1,235E004.
    QCOMPARE(rows.size(), size_t(3));
    QCOMPARE(rows[0], std::string("0\t1,235E004"));
    QCOMPARE(rows[1], std::string("0,12\t0"));
    QCOMPARE(rows[2], std::string("0,24\t1"));

    in.columns = {{0, 0, 1e-9f}};
    in.decimalSeparator = '.';
    // 12346 * 1e-9 is about 1.2346e-5, so small values take the exponent form too.
    QCOMPARE(Rows(CopyDataText(in))[0], std::string("0\t1.235E-005"));
}

void ScopeExportTextTest::wideSamples() {
    const std::int32_t samples[] = {100000, -2147483647 - 1};
    CopyDataInput in;
    in.buf = samples;
    in.bytesPerSample = 4;
    in.numPoints = 2;
    in.xMin = 0;
    in.xMax = 1;
    in.columns = {{0, 1, 1}}; // a zero that would overflow 32-bit arithmetic
    // With zero 1, 100000 gives 99999, which rounds to 1E005. INT32_MIN - 1 is -2147483649, shown
    // as -2.147E009.
    QCOMPARE(CopyDataText(in), std::string("0\t1E005\r\n1\t-2.147E009\r\n"));
}

QTEST_APPLESS_MAIN(ScopeExportTextTest)
#include "ScopeExportTextTest.moc"
