/*
 * Data-driven Qt tests for the number-entry helpers: reading the first number in typed text,
 * clamping to optional limits, converting typed text with a zero scale, and reading a whole list
 * of numbers. Each `_data` slot adds named columns and rows, and the matching slot fetches them
 * with `QFETCH`, so the column names and types in the two must agree. A refused read is checked
 * two ways: the output value stays untouched, or the returned optional is empty.
 */
#include <QtTest>

#include <cmath>
#include <limits>

#include "NumberEntry.h"

using tavrel::text::ApplyLimits;
using tavrel::text::EditLimits;
using tavrel::text::ExtractFloat;
using tavrel::text::ReadNumberList;
using tavrel::text::ValueFromText;

// QTest runs each private slot as a test, and a slot ending in `_data` supplies the rows for the
// slot of the same name without it.
class NumberEntryTest : public QObject {
    Q_OBJECT
private slots:
    void extract_data();
    void extract();
    void limits_data();
    void limits();
    void zeroScaleKeepsValue();
    void numberList_data();
    void numberList();
};

void NumberEntryTest::extract_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<bool>("read");
    QTest::addColumn<float>("expected");
    // The leading space and the unit are skipped; only the run "120" is read.
    QTest::newRow("shown text") << " 120 mM"
                                << "." << true << 120.0f;
    QTest::newRow("letters around") << "abc12def"
                                    << "." << true << 12.0f;
    QTest::newRow("first run only") << "3 and 4"
                                    << "." << true << 3.0f;
    QTest::newRow("exponent") << "-2.5e-3"
                              << "." << true << -2.5e-3f;
    QTest::newRow("capital E") << " 1E-006 M"
                               << "." << true << 1e-6f;
    // Together with the next row, these expect either a point or a comma to be accepted as the
    // decimal mark, whatever separator is passed.
    QTest::newRow("comma typed, point locale") << "1,5"
                                               << "." << true << 1.5f;
    QTest::newRow("point typed, comma locale") << "1.5"
                                               << "," << true << 1.5f;
    QTest::newRow("leading e") << "e12"
                               << "." << false << 0.0f;
    QTest::newRow("lone minus") << "-"
                                << "." << false << 0.0f;
    QTest::newRow("two separators") << "1.2.3"
                                    << "." << false << 0.0f;
    QTest::newRow("bare exponent") << "5E"
                                   << "." << false << 0.0f;
    QTest::newRow("two signs") << "+-5"
                               << "." << false << 0.0f;
    QTest::newRow("letters only") << "mM"
                                  << "." << false << 0.0f;
    QTest::newRow("empty") << ""
                           << "." << false << 0.0f;
    // 1e39 fits in a double but not in a float, whose maximum is about 3.4e38, so the read is
    // refused.
    QTest::newRow("beyond float range") << "1e39"
                                        << "." << false << 0.0f;
    QTest::newRow("beyond double range") << "-1e400"
                                         << "." << false << 0.0f;
    // This separator is neither a point nor a comma, and the row expects even "1.5" to be refused.
    QTest::newRow("other separator") << "1.5"
                                     << "\xb7" << false << 0.0f;
}

void NumberEntryTest::extract() {
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(bool, read);
    QFETCH(float, expected);
    // Starting from 42 lets a refused read be shown to leave the value unchanged.
    const float before = 42.0f;
    float value = before;
    // Only the first character of the separator column is passed, as a Latin-1 byte.
    QCOMPARE(ExtractFloat(text.toStdString(), value, separator.at(0).toLatin1()), read);
    QCOMPARE(value, read ? expected : before);
}

void NumberEntryTest::limits_data() {
    QTest::addColumn<float>("x");
    QTest::addColumn<bool>("loSet");
    QTest::addColumn<float>("lo");
    QTest::addColumn<bool>("hiSet");
    QTest::addColumn<float>("hi");
    QTest::addColumn<float>("expected");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("inside") << 5.0f << true << 0.25f << true << 200.0f << 5.0f;
    QTest::newRow("below") << 0.1f << true << 0.25f << true << 200.0f << 0.25f;
    QTest::newRow("above") << 500.0f << true << 0.25f << true << 200.0f << 200.0f;
    QTest::newRow("no limits set") << -1e35f << false << 0.25f << false << 200.0f << -1e35f;
    // A NaN input is expected to become the lower limit when one is set, and otherwise the upper
    // one.
    QTest::newRow("only upper, NaN") << nan << false << 0.0f << true << 7.0f << 7.0f;
    QTest::newRow("NaN takes lower first") << nan << true << 1.0f << true << 7.0f << 1.0f;
    // With the limits crossed (10 above 5), the expected result for 3 is 5, so the upper limit
    // decides.
    QTest::newRow("crossed limits end high") << 3.0f << true << 10.0f << true << 5.0f << 5.0f;
}

void NumberEntryTest::limits() {
    QFETCH(float, x);
    QFETCH(bool, loSet);
    QFETCH(float, lo);
    QFETCH(bool, hiSet);
    QFETCH(float, hi);
    QFETCH(float, expected);
    // The braces fill `EditLimits` in order: lower set, lower, upper set, upper.
    QCOMPARE(ApplyLimits(x, EditLimits{loSet, lo, hiSet, hi}), expected);
}

void NumberEntryTest::zeroScaleKeepsValue() {
    // The typed number cannot be converted back; the value stays instead of becoming infinite.
    const EditLimits none;
    // With a scale of 0 the typed "5" is not used, and the current value 2 comes back.
    QCOMPARE(ValueFromText("5", 2.0f, 0.0f, none, '.'), 2.0f);
    // Even when the typed text is ignored, the kept value 2 is still raised to the lower limit 3.
    QCOMPARE(ValueFromText("5", 2.0f, 0.0f, EditLimits{true, 3.0f, false, 0.0f}, '.'), 3.0f);
}

// The lists typed into the Protocols page's boxes. Every word is wholly a number or the list is
// refused: a stray word must not be skipped and the run go ahead with the rest.
void NumberEntryTest::numberList_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QList<double>>("values");
    // This helper turns the C strings into QStrings, so each row needs one call; the argument
    // order must follow the columns above.
    const auto row = [](const char* name, const char* text, const char* sep, bool read,
                        QList<double> values) {
        QTest::newRow(name) << QString(text) << QString(sep) << read << values;
    };
    row("points", "0.02 0.5;  100", ".", true, {0.02, 0.5, 100});
    row("German", "0,02 0,5 1E-7", ",", true, {0.02, 0.5, 1e-7});
    row("German typed with points", "0.5 1.5", ",", true, {0.5, 1.5});
    row("comma typed, point locale", "1,5", ".", true, {1.5});
    row("comma after a number", "1, 2", ".", true, {1, 2});
    // Plain integers with a comma separator read as whole numbers; no grouping marks are involved.
    row("thousands as the page writes them", "1000 2500", ",", true, {1000, 2500});
    row("tabs and line ends", "1\t2\r\n3", ".", true, {1, 2, 3});
    // Empty fields between or after semicolons add nothing to the list.
    row("semicolons", "1;2;;3;", ".", true, {1, 2, 3});
    row("signs and exponents", "+5 -80 1e3 2.5E-7 1e+02", ".", true, {5, -80, 1000, 2.5e-7, 100});
    row("as the page writes small numbers", "1.5E-8 2E-7", ".", true, {1.5e-8, 2e-7});
    row("leading and trailing point", ".5 5.", ".", true, {0.5, 5});
    // Empty text gives an empty list that is still read, which is different from a refused list.
    row("empty", "", ".", true, {});
    row("separators only", " ; \t", ".", true, {});
    row("word", "1 two 3", ".", false, {});
    row("unit glued on", "5ms", ".", false, {});
    row("two points", "1.2.3", ".", false, {});
    row("lone sign", "-", ".", false, {});
    row("exponent without digits", "5E", ".", false, {});
    row("exponent alone", "E5", ".", false, {});
    row("beyond the double range", "1e999", ".", false, {});
}

void NumberEntryTest::numberList() {
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(bool, read);
    QFETCH(QList<double>, values);
    // `has_value` separates a refused list from an empty one.
    const auto got = ReadNumberList(text.toStdString(), separator.at(0).toLatin1());
    QCOMPARE(got.has_value(), read);
    // The values are compared only when the list was read, because a refused list has nothing to
    // compare.
    if (read)
        QCOMPARE(QList<double>(got->begin(), got->end()), values);
}

// `QTEST_GUILESS_MAIN` runs the tests under a `QCoreApplication`, with no widgets needed.
QTEST_GUILESS_MAIN(NumberEntryTest)
#include "NumberEntryTest.moc"
