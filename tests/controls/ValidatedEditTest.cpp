#include <QtTest>

#include <cmath>
#include <limits>

#include "ValidatedEdit.h"

using tavrel::TValidatedEdit;
using tavrel::controls::ApplyLimits;
using tavrel::controls::EditLimits;
using tavrel::controls::EditText;
using tavrel::controls::ExtractFloat;

class ValidatedEditTest : public QObject {
    Q_OBJECT
private slots:
    void shownText_data();
    void shownText();
    void extract_data();
    void extract();
    void limits_data();
    void limits();
    void typedEntry_data();
    void typedEntry();
    void readingValueDoesNotRewriteText();
    void leavingWithoutEnterChangesNothing();
    void limitSetLaterDoesNotReclamp();
    void commaLocaleBox();
    void zeroScaleKeepsValue();
};

namespace {

// Types over the whole box as a user would.
void TypeOver(TValidatedEdit& ed, const QString& typed) {
    ed.selectAll();
    QTest::keyClicks(&ed, typed);
}

// Configures a box in the order a window's design assigns properties.
void Configure(TValidatedEdit& ed, float value, float scale, const char* units, const char* format,
               float lo, float hi) {
    ed.SetValue(value);
    ed.SetScale(scale);
    ed.SetUnits(units);
    ed.SetNumberFormat(format);
    ed.SetLoLimit(lo);
    ed.SetHiLimit(hi);
}

} // namespace

void ValidatedEditTest::shownText_data() {
    QTest::addColumn<float>("value");
    QTest::addColumn<float>("scale");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("units");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");
    QTest::newRow("current nA") << 6e-9f << 1e9f << "%.4g"
                                << "nA"
                                << "."
                                << " 6 nA";
    QTest::newRow("duration ms") << 0.0015f << 1000.0f << "%.3f"
                                 << "ms"
                                 << "."
                                 << " 1.500 ms";
    QTest::newRow("drug M") << 1e-6f << 1.0f << "%.3g"
                            << "M"
                            << "."
                            << " 1E-006 M";
    QTest::newRow("sodium mM") << 120.0f << 1.0f << "%.3g"
                               << "mM"
                               << "."
                               << " 120 mM";
    QTest::newRow("potassium mM") << 5.0f << 1.0f << "%.3g"
                                  << "mM"
                                  << "."
                                  << " 5 mM";
    QTest::newRow("rate Hz") << 100.0f << 1.0f << "%.4g"
                             << "Hz"
                             << "."
                             << " 100 Hz";
    QTest::newRow("no units, trailing space") << 2.5f << 1.0f << "%.4g"
                                              << ""
                                              << "."
                                              << " 2.5 ";
    QTest::newRow("comma locale") << 0.0015f << 1000.0f << "%.3f"
                                  << "ms"
                                  << ","
                                  << " 1,500 ms";
}

void ValidatedEditTest::shownText() {
    QFETCH(float, value);
    QFETCH(float, scale);
    QFETCH(QString, format);
    QFETCH(QString, units);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    const char sep = separator.at(0).toLatin1();
    QCOMPARE(QString::fromStdString(
                 EditText(value, scale, format.toStdString(), units.toStdString(), sep)),
             expected);

    // The widget shows the same once configured.
    TValidatedEdit ed;
    ed.SetDecimalSeparator(sep);
    ed.SetValue(value);
    ed.SetScale(scale);
    ed.SetUnits(units);
    ed.SetNumberFormat(format);
    QCOMPARE(ed.text(), expected);
}

void ValidatedEditTest::extract_data() {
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

void ValidatedEditTest::extract() {
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(bool, read);
    QFETCH(float, expected);
    const float before = 42.0f;
    float value = before;
    QCOMPARE(ExtractFloat(text.toStdString(), value, separator.at(0).toLatin1()), read);
    QCOMPARE(value, read ? expected : before);
}

void ValidatedEditTest::limits_data() {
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

void ValidatedEditTest::limits() {
    QFETCH(float, x);
    QFETCH(bool, loSet);
    QFETCH(float, lo);
    QFETCH(bool, hiSet);
    QFETCH(float, hi);
    QFETCH(float, expected);
    QCOMPARE(ApplyLimits(x, EditLimits{loSet, lo, hiSet, hi}), expected);
}

void ValidatedEditTest::typedEntry_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("sodium above limit") << "Na"
                                        << "500" << 200.0f << " 200 mM";
    QTest::newRow("sodium letters only") << "Na"
                                         << "lots" << 120.0f << " 120 mM";
    QTest::newRow("sodium comma") << "Na"
                                  << "12,5" << 12.5f << " 12.5 mM";
    QTest::newRow("duration below limit") << "Dur"
                                          << "0.001" << 2e-5f << " 0.020 ms";
    QTest::newRow("duration above limit") << "Dur"
                                          << "250" << 0.1f << " 100.000 ms";
    QTest::newRow("duration in ms") << "Dur"
                                    << "2.5 ms" << 0.0025f << " 2.500 ms";
    QTest::newRow("current negative") << "I"
                                      << "-12.5" << -1.25e-8f << " -12.5 nA";
    QTest::newRow("current huge") << "I"
                                  << "1e50" << 6e-9f << " 6 nA";
}

void ValidatedEditTest::typedEntry() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(float, value);
    QFETCH(QString, shown);
    TValidatedEdit ed;
    ed.SetDecimalSeparator('.');
    if (box == "Na")
        Configure(ed, 120.0f, 1.0f, "mM", "%.3g", 0.25f, 200.0f);
    else if (box == "Dur")
        Configure(ed, 0.0015f, 1000.0f, "ms", "%.3f", 2e-5f, 0.1f);
    else
        Configure(ed, 6e-9f, 1e9f, "nA", "%.4g", -2e-7f, 2e-7f);
    TypeOver(ed, typed);
    QCOMPARE(ed.text(), typed);
    QTest::keyClick(&ed, Qt::Key_Return);
    QCOMPARE(ed.text(), shown);
    QCOMPARE(ed.Value(), value);
}

void ValidatedEditTest::readingValueDoesNotRewriteText() {
    TValidatedEdit ed;
    Configure(ed, 120.0f, 1.0f, "mM", "%.3g", 0.25f, 200.0f);
    TypeOver(ed, "500");
    QCOMPARE(ed.Value(), 200.0f);
    QCOMPARE(ed.text(), QString("500"));
    // The keypad's Enter works like Return.
    QTest::keyClick(&ed, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(ed.text(), QString(" 200 mM"));
}

void ValidatedEditTest::leavingWithoutEnterChangesNothing() {
    QWidget parent;
    TValidatedEdit ed(&parent);
    QLineEdit other(&parent);
    Configure(ed, 5.0f, 1.0f, "mM", "%.3g", 0.25f, 200.0f);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    ed.setFocus();
    TypeOver(ed, "17x");
    other.setFocus();
    QCOMPARE(ed.text(), QString("17x"));
    // The value still is the old one until the text is read.
    ed.SetUnits("mM");
    QCOMPARE(ed.text(), QString(" 5 mM"));
}

void ValidatedEditTest::limitSetLaterDoesNotReclamp() {
    TValidatedEdit ed;
    ed.SetValue(1.0f);
    ed.SetLoLimit(3.0f);
    QCOMPARE(ed.text(), QString(" 1 "));
    QCOMPARE(ed.Value(), 3.0f); // reading applies the limits
    QCOMPARE(ed.text(), QString(" 1 "));
    ed.SetValue(-4.0f);
    QCOMPARE(ed.text(), QString(" 3 "));
}

void ValidatedEditTest::commaLocaleBox() {
    TValidatedEdit ed;
    ed.SetDecimalSeparator(',');
    Configure(ed, 0.0015f, 1000.0f, "ms", "%.3f", 2e-5f, 0.1f);
    QCOMPARE(ed.text(), QString(" 1,500 ms"));
    TypeOver(ed, "2.25");
    QTest::keyClick(&ed, Qt::Key_Return);
    QCOMPARE(ed.text(), QString(" 2,250 ms"));
    QCOMPARE(ed.Value(), 0.00225f);
}

void ValidatedEditTest::zeroScaleKeepsValue() {
    // The typed number cannot be converted back; the value stays instead of becoming infinite.
    const EditLimits none;
    QCOMPARE(tavrel::controls::ValueFromText("5", 2.0f, 0.0f, none, '.'), 2.0f);
    QCOMPARE(
        tavrel::controls::ValueFromText("5", 2.0f, 0.0f, EditLimits{true, 3.0f, false, 0.0f}, '.'),
        3.0f);
}

QTEST_MAIN(ValidatedEditTest)
#include "ValidatedEditTest.moc"
