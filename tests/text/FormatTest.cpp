#include <QtTest>

#include "Format.h"

#include <cstdlib>

using tavrel::text::Format;
using tavrel::text::FormatShortest;

class FormatTest : public QObject {
    Q_OBJECT
private slots:
    void realFormats_data();
    void realFormats();
    void mixedArguments();
    void shortestFloat_data();
    void shortestFloat();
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
    row("999 %.3g fixed", "%.3g", 999, ".", "999");
    row("1000 %.3g sci", "%.3g", 1000, ".", "1E003");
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
    const std::string got = FormatShortest(value, width, separator.at(0).toLatin1());
    QCOMPARE(QString::fromStdString(got), expected);
    // The text reads back to the very same float.
    if (separator == ".")
        QCOMPARE(std::strtof(got.c_str(), nullptr), value);
}

QTEST_APPLESS_MAIN(FormatTest)
#include "FormatTest.moc"
