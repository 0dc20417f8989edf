// The C library's way of writing and reading floating-point numbers (used where the C++ library
// lacks floating-point to_chars/from_chars, as in the WebAssembly build) gives the very text the
// C++ library gives, also under a locale whose decimal point is a comma.
#include <QtTest>

#include "CharConv.h"

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace text = tavrel::text;
namespace fallback = tavrel::text::fallback;

// Each slot gives the routines in tavrel::text and those in its fallback namespace the same input
// and demands the same result. The numeric locale is chosen once before the first slot and
// restored after the last.
class CharConvTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void withPrecision_data();
    void withPrecision();
    void shortestOfManyFloats();
    void reading_data();
    void reading();

private:
    // Copied into a std::string because the text setlocale returns may be overwritten by the next
    // call to it.
    std::string savedLocale_;
};

// For a name the system lacks, setlocale returns null and changes nothing, so if no name can be
// set the tests run in the locale they started in.
void CharConvTest::initTestCase() {
    savedLocale_ = std::setlocale(LC_NUMERIC, nullptr);
    // A comma locale where the machine has one: the C library would write "1,5" in it.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "C.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name))
            break;
}

void CharConvTest::cleanupTestCase() {
    std::setlocale(LC_NUMERIC, savedLocale_.c_str());
}

void CharConvTest::withPrecision_data() {
    QTest::addColumn<double>("value");
    // Signed zeros, a subnormal, extreme magnitudes and exact binary ties such as 2.5 at precision
    // 0 and 0.125 at precision 2, where both writers must round the same way.
    const double values[] = {0.0,
                             -0.0,
                             1.5,
                             -1.5,
                             0.12,
                             1e-6,
                             6e-9,
                             2.5,
                             0.125,
                             1234567.891,
                             1e21,
                             1e-310,
                             1e300,
                             -78.46,
                             999.995,
                             0.000499,
                             12.6999998092651,
                             1.0 / 3.0};
    // Each row is named by its value at 17 significant digits, enough to tell any two doubles
    // apart.
    for (double v : values)
        QTest::addRow("%.17g", v) << v;
}

void CharConvTest::withPrecision() {
    QFETCH(double, value);
    for (const auto format :
         {std::chars_format::fixed, std::chars_format::scientific, std::chars_format::general})
        for (int precision : {0, 1, 2, 3, 4, 6, 15, 17, 40}) {
            const std::string expected = text::FloatToChars(value, format, precision);
            QCOMPARE(QString::fromStdString(fallback::FloatToChars(value, format, precision)),
                     QString::fromStdString(expected));
        }
}

void CharConvTest::shortestOfManyFloats() {
    // Every power of two (where the floats that read back lie unevenly), the edges of the
    // range, and random bit patterns.
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 std::numeric_limits<float>::min(),
                                 std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::denorm_min(),
                                 12.7f,
                                 6e-9f};
    // Powers of two from 2^-149, the smallest subnormal, up to 2^127: 277 values.
    for (int e = -149; e <= 127; ++e)
        values.push_back(std::ldexp(1.0f, e));
    std::mt19937 random(7);
    while (values.size() < 200000) {
        // Random bit patterns are copied into a float with memcpy. Infinities and NaNs are
        // skipped, and values are gathered until there are 200000.
        const uint32_t bits = random();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        if (std::isfinite(f))
            values.push_back(f);
    }
    for (float v : values) {
        const std::string expected = text::ShortestFloatToChars(v);
        const std::string got = fallback::ShortestFloatToChars(v);
        // Nine significant digits are enough to single out any float in the failure message.
        if (got != expected)
            QFAIL(qPrintable(
                QString("%1: %2, not %3")
                    .arg(double(v), 0, 'g', 9)
                    .arg(QString::fromStdString(got), QString::fromStdString(expected))));
    }
}

// A row marked false must be refused by both readers. The hex and 5e rows begin with a number yet
// fail, so a reader must take the whole text. Out-of-range magnitudes fail, while a subnormal
// passes.
void CharConvTest::reading_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::newRow("plain") << "1.5" << true;
    QTest::newRow("negative exponent") << "-6e-9" << true;
    QTest::newRow("capital E") << "2.5E+3" << true;
    QTest::newRow("point first") << ".25" << true;
    QTest::newRow("point last") << "7." << true;
    QTest::newRow("subnormal") << "1e-310" << true;
    QTest::newRow("too large") << "1e400" << false;
    QTest::newRow("too small") << "1e-400" << false;
    QTest::newRow("comma") << "1,5" << false;
    QTest::newRow("plus sign") << "+1" << false;
    QTest::newRow("space") << " 1" << false;
    QTest::newRow("hex") << "0x10" << false;
    QTest::newRow("infinity") << "inf" << false;
    QTest::newRow("no exponent digits") << "5e" << false;
    QTest::newRow("lone point") << "." << false;
}

void CharConvTest::reading() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    const std::string s = text.toStdString();
    // Results are compared only on success, so whatever a reader leaves in its output after
    // failing is not checked.
    double primary = -1, fromC = -1;
    QCOMPARE(text::FloatFromChars(s, primary), ok);
    QCOMPARE(fallback::FloatFromChars(s, fromC), ok);
    if (ok)
        QCOMPARE(fromC, primary);
}

QTEST_APPLESS_MAIN(CharConvTest)
#include "CharConvTest.moc"
