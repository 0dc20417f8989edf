#include <QtTest>

#include <cmath>
#include <limits>

#include "NumberEntry.h"

using tavrel::text::ApplyLimits;
using tavrel::text::EditLimits;
using tavrel::text::ExtractFloat;
using tavrel::text::ValueFromText;

class NumberEntryTest : public QObject {
    Q_OBJECT
private slots:
    void extract_data();
    void extract();
    void limits_data();
    void limits();
    void zeroScaleKeepsValue();
};

void NumberEntryTest::extract_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<bool>("read");
    QTest::addColumn<float>("expected");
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
    QTest::newRow("beyond float range") << "1e39"
                                        << "." << false << 0.0f;
    QTest::newRow("beyond double range") << "-1e400"
                                         << "." << false << 0.0f;
    QTest::newRow("other separator") << "1.5"
                                     << "\xb7" << false << 0.0f;
}

void NumberEntryTest::extract() {
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(bool, read);
    QFETCH(float, expected);
    const float before = 42.0f;
    float value = before;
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
    QTest::newRow("only upper, NaN") << nan << false << 0.0f << true << 7.0f << 7.0f;
    QTest::newRow("NaN takes lower first") << nan << true << 1.0f << true << 7.0f << 1.0f;
    QTest::newRow("crossed limits end high") << 3.0f << true << 10.0f << true << 5.0f << 5.0f;
}

void NumberEntryTest::limits() {
    QFETCH(float, x);
    QFETCH(bool, loSet);
    QFETCH(float, lo);
    QFETCH(bool, hiSet);
    QFETCH(float, hi);
    QFETCH(float, expected);
    QCOMPARE(ApplyLimits(x, EditLimits{loSet, lo, hiSet, hi}), expected);
}

void NumberEntryTest::zeroScaleKeepsValue() {
    // The typed number cannot be converted back; the value stays instead of becoming infinite.
    const EditLimits none;
    QCOMPARE(ValueFromText("5", 2.0f, 0.0f, none, '.'), 2.0f);
    QCOMPARE(ValueFromText("5", 2.0f, 0.0f, EditLimits{true, 3.0f, false, 0.0f}, '.'), 3.0f);
}

QTEST_GUILESS_MAIN(NumberEntryTest)
#include "NumberEntryTest.moc"
