/*
 * Tests TValidatedEdit, a line edit that shows a stored float times a scale through a printf-style
 * format followed by units, and EditText, the free function that builds the same string. The
 * data-driven cases pin down the shown text: its leading space, the decimal separator, and the
 * trailing space left when units are empty. The other cases drive the widget with simulated keys.
 * Typed text stays as typed until Return or keypad Enter, which parse it back in shown units,
 * clamp it to the limits and rewrite the text. Reading Value() also parses and clamps but leaves
 * the text alone.
 */
#include <QtTest>

#include <cmath>
#include <limits>

#include "ValidatedEdit.h"

using tavrel::TValidatedEdit;
using tavrel::text::EditText;

class ValidatedEditTest : public QObject {
    Q_OBJECT
private slots:
    void shownText_data();
    void shownText();
    void typedEntry_data();
    void typedEntry();
    void readingValueDoesNotRewriteText();
    void leavingWithoutEnterChangesNothing();
    void limitSetLaterDoesNotReclamp();
    void commaLocaleBox();
};

namespace {

// Types over the whole box as a user would.
void TypeOver(TValidatedEdit& ed, const QString& typed) {
    // Selecting first makes the key clicks replace the old text rather than add to it, so the text
    // equals exactly what was typed.
    ed.selectAll();
    QTest::keyClicks(&ed, typed);
}

// Configures a box in the order a window's design assigns properties.
void Configure(TValidatedEdit& ed, float value, float scale, const char* units, const char* format,
               float lo, float hi) {
    // The limits come last, so the value set first is shown unclamped until it is read or set
    // again.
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
    // Worked: 6e-9 times 1e9 is 6, and "%.4g" prints it as "6", giving " 6 nA".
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
    // This is the duration row with ',' as the separator, so only the decimal mark changes.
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
    // The separator column holds a single character, and only its first is used.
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

void ValidatedEditTest::typedEntry_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("shown");
    // 500 is above the high limit of 200, so Return stores 200.
    QTest::newRow("sodium above limit") << "Na"
                                        << "500" << 200.0f << " 200 mM";
    // Unparseable text keeps the old value of 120 and shows it again.
    QTest::newRow("sodium letters only") << "Na"
                                         << "lots" << 120.0f << " 120 mM";
    // A comma is read as the decimal mark even in a '.' box, and the rewritten text uses '.'.
    QTest::newRow("sodium comma") << "Na"
                                  << "12,5" << 12.5f << " 12.5 mM";
    // Worked: 0.001 ms divided by the scale of 1000 is 1e-6 s, which is below the low limit of
    // 2e-5, so 2e-5 is stored and shown as 0.020 ms.
    QTest::newRow("duration below limit") << "Dur"
                                          << "0.001" << 2e-5f << " 0.020 ms";
    // 250 / 1000 = 0.25 s, which is above the high limit of 0.1, so the box shows 100.000 ms.
    QTest::newRow("duration above limit") << "Dur"
                                          << "250" << 0.1f << " 100.000 ms";
    // Typed units after the number are accepted.
    QTest::newRow("duration in ms") << "Dur"
                                    << "2.5 ms" << 0.0025f << " 2.500 ms";
    // -12.5 / 1e9 = -1.25e-8, which lies inside the ±2e-7 limits.
    QTest::newRow("current negative") << "I"
                                      << "-12.5" << -1.25e-8f << " -12.5 nA";
    // 1e50 is not clamped to the high limit; the old value of 6e-9 is kept.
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
    // Any box name other than Na or Dur gets the current configuration.
    if (box == "Na")
        Configure(ed, 120.0f, 1.0f, "mM", "%.3g", 0.25f, 200.0f);
    else if (box == "Dur")
        Configure(ed, 0.0015f, 1000.0f, "ms", "%.3f", 2e-5f, 0.1f);
    else
        Configure(ed, 6e-9f, 1e9f, "nA", "%.4g", -2e-7f, 2e-7f);
    TypeOver(ed, typed);
    // Before Return, the widget has not reformatted the typed text.
    QCOMPARE(ed.text(), typed);
    QTest::keyClick(&ed, Qt::Key_Return);
    QCOMPARE(ed.text(), shown);
    // QCOMPARE compares floats fuzzily, so a parsed 0.0025f matches.
    QCOMPARE(ed.Value(), value);
}

void ValidatedEditTest::readingValueDoesNotRewriteText() {
    TValidatedEdit ed;
    Configure(ed, 120.0f, 1.0f, "mM", "%.3g", 0.25f, 200.0f);
    TypeOver(ed, "500");
    // Value() clamps 500 to 200 but does not touch the shown text.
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
    // The window must be shown and exposed so that the focus changes below really move focus.
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    ed.setFocus();
    TypeOver(ed, "17x");
    // Focus leaves the box without Enter, and the text is not parsed or rewritten.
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
    // -4 is below the low limit of 3, so SetValue clamps it and redraws.
    ed.SetValue(-4.0f);
    QCOMPARE(ed.text(), QString(" 3 "));
}

void ValidatedEditTest::commaLocaleBox() {
    TValidatedEdit ed;
    ed.SetDecimalSeparator(',');
    Configure(ed, 0.0015f, 1000.0f, "ms", "%.3f", 2e-5f, 0.1f);
    QCOMPARE(ed.text(), QString(" 1,500 ms"));
    // A '.' typed in a comma box is still read as the decimal mark: 2.25 ms is stored as 0.00225 s
    // and shown with ','.
    TypeOver(ed, "2.25");
    QTest::keyClick(&ed, Qt::Key_Return);
    QCOMPARE(ed.text(), QString(" 2,250 ms"));
    QCOMPARE(ed.Value(), 0.00225f);
}

// QTEST_MAIN creates the full application object that the widget tests need.
QTEST_MAIN(ValidatedEditTest)
#include "ValidatedEditTest.moc"
