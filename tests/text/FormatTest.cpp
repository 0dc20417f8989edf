/*
 * Pins the text of the program's number writers to fixed strings and to Qt. Format is a
 * printf-like formatter over a list of mixed arguments, FormatShortest writes the shortest text
 * for a float, and FormatSignificant writes a double to a number of significant digits in two
 * styles. Each _data slot fills a table that its namesake fetches row by row, passing the first
 * character of the separator column as the decimal mark. Format's %g and the Program style write a
 * capital E without a plus sign, while the Marks style is checked against QString::number(v, 'g',
 * digits) over many generated values.
 */
#include <QtTest>

#include "Format.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

using tavrel::text::Format;
using tavrel::text::FormatShortest;
using tavrel::text::FormatSignificant;
using tavrel::text::TNumberStyle;

class FormatTest : public QObject {
    Q_OBJECT
private slots:
    void realFormats_data();
    void realFormats();
    void mixedArguments();
    void shortestFloat_data();
    void shortestFloat();
    void significant_data();
    void significant();
    void marksAsTheyWereWritten();
};

void FormatTest::realFormats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");

    auto row = [](const char* name, const char* f, double v, const char* sep, const char* e) {
        QTest::newRow(name) << QString(f) << v << QString(sep) << QString(e);
    };
    // Drug concentrations and marker texts
    row("1e-6 %.3g", "%.3g", 1e-6, ".", "1E-006");
    row("5e-4 %.3g", "%.3g", 0.0005, ".", "0.0005");
    row("0.1 %.3g", "%.3g", 0.1, ".", "0.1");
    row("1e-4 %.3g fixed", "%.3g", 1e-4, ".", "0.0001");
    // 999 has exponent 2, below the precision 3, so it stays fixed; 1000 has exponent 3 and goes
    // scientific.
    row("999 %.3g fixed", "%.3g", 999, ".", "999");
    row("1000 %.3g sci", "%.3g", 1000, ".", "1E003");
    // A width without a precision leaves 15 significant digits, so 12.7f widened to double shows
    // its binary error. The same default holds for plain %g.
    row("12.7f %3g", "%3g", static_cast<double>(12.7f), ".", "12.6999998092651");
    row("5 %3g", "%3g", 5, ".", "  5");
    row("120 %3g", "%3g", 120, ".", "120");
    row("0.25 %3g", "%3g", 0.25, ".", "0.25");
    row("plain %g default precision", "%g", 1.0 / 3.0, ".", "0.333333333333333");
    // Chart labels and copied data
    row("12346 %.4g", "%.4g", 12346, ".", "1.235E004");
    row("1.2e-5 %.4g", "%.4g", 1.2e-5, ".", "1.2E-005");
    row("1.234e-5 %.4g", "%.4g", 1.234e-5, ".", "1.234E-005");
    row("10.5 %.4g", "%.4g", 10.5, ".", "10.5");
    row("0 %.4g", "%.4g", 0, ".", "0");
    row("-100 %6.5g", "%6.5g", -100, ".", "  -100");
    row("80 %6.5g", "%6.5g", 80, ".", "    80");
    row("1000 %6.5g", "%6.5g", 1000, ".", "  1000");
    row("-2 %.4g", "%.4g", -2, ".", "-2");
    row("1e20 %g", "%g", 1e20, ".", "1E020");
    // Validated edit boxes
    row("1.5 %.3f", "%.3f", 1.5, ".", "1.500");
    // The float 2e-5 times 1000 is not exactly 0.02, but three decimals round it to 0.020.
    row("0.02 %.3f", "%.3f", static_cast<double>(2e-5f) * 1000, ".", "0.020");
    row("comma %.3f", "%.3f", 1.5, ",", "1,500");
    row("comma %.4g", "%.4g", 10.5, ",", "10,5");
    row("comma sci", "%.4g", 12346, ",", "1,235E004");
    row("width on sci", "%10.3g", 1e-6, ".", "    1E-006");
}

void FormatTest::realFormats()
{
    QFETCH(QString, format);
    QFETCH(double, value);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    const std::string got = Format(format.toStdString(), {value}, separator.at(0).toLatin1());
    QCOMPARE(QString::fromStdString(got), expected);
}

// Floats, doubles, ints and strings mix in one argument list. A %d or %s with no argument left
// prints 0 or nothing, %% is a literal percent, and - pads on the right.
void FormatTest::mixedArguments()
{
    QCOMPARE(Format("[Na]=%3g, [K]=%3g mM", {120.0f, 5.0f}), std::string("[Na]=120, [K]=  5 mM"));
    QCOMPARE(Format("%.4g %s", {10.0, "mV"}), std::string("10 mV"));
    QCOMPARE(Format("MKPOINT%d=%d", {3, -12}), std::string("MKPOINT3=-12"));
    QCOMPARE(Format("%s= %.3g M", {std::string("TTX"), 1e-6}), std::string("TTX= 1E-006 M"));
    QCOMPARE(Format("100%% %d", {7}), std::string("100% 7"));
    QCOMPARE(Format("%d and %s", {}), std::string("0 and "));
    QCOMPARE(Format("%-5d|", {42}), std::string("42   |"));
}

// Fixed notation covers 1E-4 up to just below 1E15, and scientific covers the rest; the width pads
// on the left. A float such as 123456789012345 is written with its shortest digits, 12345679,
// followed by zeros up to its magnitude.
void FormatTest::shortestFloat_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");
    auto row = [](const char* name, float v, int w, const char* sep, const char* e) {
        QTest::newRow(name) << v << w << QString(sep) << QString(e);
    };
    row("12.7 as typed", 12.7f, 3, ".", "12.7");
    row("0.1 as typed", 0.1f, 0, ".", "0.1");
    row("padded to width", 5.0f, 3, ".", "  5");
    row("integer with zeros", 120.0f, 3, ".", "120");
    row("trailing zeros of a large integer", 1200.0f, 0, ".", "1200");
    row("quarter", 0.25f, 3, ".", "0.25");
    row("small fixed", 0.00015f, 0, ".", "0.00015");
    row("below 1E-4 goes scientific", 1.5e-7f, 0, ".", "1.5E-007");
    row("one digit scientific", 1e-6f, 0, ".", "1E-006");
    row("1E15 goes scientific", 1e15f, 0, ".", "1E015");
    row("below 1E15 stays fixed", 123456789012345.0f, 0, ".", "123456790000000");
    row("negative", -12.7f, 6, ".", " -12.7");
    row("zero", 0.0f, 3, ".", "  0");
    row("comma", 142.3f, 3, ",", "142,3");
    row("comma scientific", 2.5e-8f, 0, ",", "2,5E-008");
}

void FormatTest::shortestFloat()
{
    QFETCH(float, value);
    QFETCH(int, width);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    // Comma rows skip the read-back below, since strtof would stop at the comma.
    const std::string got = FormatShortest(value, width, separator.at(0).toLatin1());
    QCOMPARE(QString::fromStdString(got), expected);
    // The text reads back to the very same float.
    if (separator == ".")
        QCOMPARE(std::strtof(got.c_str(), nullptr), value);
}

// The one writer of the program's numbers. Its edges are the files': the response and protocol
// tables and summary lines (Program) and the class marks (Marks) must come out byte for byte as
// they always have, since stored files and replayed runs are compared with them.
void FormatTest::significant_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<bool>("marks");
    QTest::addColumn<QString>("expected");
    auto row = [](const char* name, double v, int d, const char* sep, bool marks, const char* e) {
        QTest::newRow(name) << v << d << QString(sep) << marks << QString(e);
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Program style drops trailing zeros and stays fixed from 1E-4 up to below 10 to the number of
    // digits. Its exponent has a capital E and no padding.
    row("plain", 4.38, 4, ".", false, "4.38");
    row("trailing zeros dropped", 1.5, 6, ".", false, "1.5");
    row("rounded", 4.38449, 3, ".", false, "4.38");
    row("fixed at 1E-4", 1e-4, 4, ".", false, "0.0001");
    row("exponent below 1E-4", 1e-8, 4, ".", false, "1E-8");
    row("exponent with digits", 1.02345678e-7, 6, ".", false, "1.02346E-7");
    row("fixed below 10^digits", 9999, 4, ".", false, "9999");
    // 9999.5 rounds to 10000 at four digits, which needs five, so the exponent form takes over.
    row("rounded up into an exponent", 9999.5, 4, ".", false, "1E4");
    row("positive exponent", 2.5e12, 4, ".", false, "2.5E12");
    row("three exponent digits", 1.5e-300, 4, ".", false, "1.5E-300");
    row("negative", -1.25e-5, 4, ".", false, "-1.25E-5");
    row("zero", 0.0, 4, ".", false, "0");
    row("minus zero has no sign", -0.0, 4, ".", false, "0");
    row("comma", 1.5e-7, 4, ",", false, "1,5E-7");
    row("comma fixed", 0.02, 6, ",", false, "0,02");
    // Program style rounds exact halves to even: 123456.5 keeps 123456, and 12345 at four digits
    // gives 1.234E4.
    row("half way to even", 123456.5, 6, ".", false, "123456");
    row("half way to even, exponent", 12345, 4, ".", false, "1.234E4");
    row("one digit", 0.25, 1, ".", false, "0.2");
    // Digits below 1 count as 1, and digits above 17 count as 17.
    row("digits at least one", 1.0 / 3, 0, ".", false, "0.3");
    row("digits at most 17", 1.0 / 3, 40, ".", false, "0.33333333333333331");
    row("not a number", nan, 4, ".", false, "nan");
    row("infinite", inf, 4, ".", false, "inf");
    row("minus infinite", -inf, 4, ".", false, "-inf");
    // Marks style follows Qt's 'g': a lower-case e, an exponent sign always, and at least two
    // exponent digits.
    row("marks: exponent", 1e-8, 6, ".", true, "1e-08");
    row("marks: exponent with digits", 1.02345678e-7, 6, ".", true, "1.02346e-07");
    row("marks: positive exponent", 2.5e12, 6, ".", true, "2.5e+12");
    row("marks: three exponent digits", 1e100, 6, ".", true, "1e+100");
    row("marks: fixed", 4.3812, 6, ".", true, "4.3812");
    // Marks style rounds exact halves away from zero, so 123456.5 becomes 123457 where Program
    // gives 123456.
    row("marks: half way away from zero", 123456.5, 6, ".", true, "123457");
    row("marks: half way, exponent", 12345, 4, ".", true, "1.235e+04");
    // 0.5078125 is 65/128, exact in binary, so at six digits it is a true half; the next double
    // below it rounds down instead.
    row("marks: half way, fraction", 0.5078125, 6, ".", true, "0.507813");
    row("marks: half way, negative", -2.5, 1, ".", true, "-3");
    // 999999.5 rounds up to 1000000, which has seven digits, so the carry pushes it into the
    // exponent form.
    row("marks: half way, carried", 999999.5, 6, ".", true, "1e+06");
    // At three digits 1205 lies half way between 1200 and 1210. Rounding away from zero gives
    // 1.21e+03, where rounding to even would keep the 0.
    row("marks: half way, trailing zero", 1205, 3, ".", true, "1.21e+03");
    row("marks: just below half way", std::nextafter(0.5078125, 0.0), 6, ".", true, "0.507812");
    row("marks: minus zero", -0.0, 6, ".", true, "0");
}

void FormatTest::significant()
{
    QFETCH(double, value);
    QFETCH(int, digits);
    QFETCH(QString, separator);
    QFETCH(bool, marks);
    QFETCH(QString, expected);
    const std::string got = FormatSignificant(value, digits, separator.at(0).toLatin1(),
                                              marks ? TNumberStyle::Marks : TNumberStyle::Program);
    QCOMPARE(QString::fromStdString(got), expected);
}

// The marks file was written by Qt's QString::number(v, 'g', 6): the marks' style must agree with
// it on every value, not only the ones above. Doubles of every size and pattern of bits, and
// values half way between two numbers of the digits asked for.
void FormatTest::marksAsTheyWereWritten()
{
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> decade(-12, 12);
    std::vector<std::pair<double, int>> cases; // value, digits
    for (int i = 0; i < 20000; ++i) {
        cases.emplace_back(std::pow(10.0, decade(random)), 1 + i % 8);
        // Random 64-bit patterns cover every size of double; NaNs and infinities are skipped, and
        // digits run from 1 to 17.
        const uint64_t bits = random();
        double any = 0;
        std::memcpy(&any, &bits, sizeof any);
        if (std::isfinite(any))
            cases.emplace_back(any, 1 + i % 17);
    }
    for (int shift = 0; shift < 30; ++shift)
        for (int odd = 1; odd < 200; odd += 2)
            for (int digits = 1; digits <= 8; ++digits) {
                // odd / 2^shift is exact in binary and ends in a 5, so many of these sit half way
                // at some digit count, for example 3/8 = 0.375 at two digits. The second kind
                // gives large negative integers such as -125000, which is half way at two digits.
                cases.emplace_back(std::ldexp(odd, -shift), digits);
                cases.emplace_back(-std::ldexp(odd * 1000.0, shift % 12), digits);
            }
    for (const auto& [value, digits] : cases) {
        const QString got =
            QString::fromStdString(FormatSignificant(value, digits, '.', TNumberStyle::Marks));
        const QString qt = QString::number(value, 'g', digits);
        QVERIFY2(got == qt, qPrintable(QString("%1 to %2 digits: %3, Qt %4")
                                           .arg(value, 0, 'g', 17)
                                           .arg(digits)
                                           .arg(got, qt)));
    }
}

QTEST_APPLESS_MAIN(FormatTest)
#include "FormatTest.moc"
