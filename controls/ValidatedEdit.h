// The validated numeric edit box TValidatedEdit. Its reading and writing of numbers are the pure
// functions of NumberEntry.h in text/. Depends on text/ and Qt Widgets.
#pragma once

#include <QLineEdit>
#include <QList>
#include <QString>

#include <optional>

#include "NumberEntry.h"

namespace tavrel {

// A unit the user may type after a number, with how many of the box's own units it is worth
// (for a box in M: "mM" 1e-3).
struct TUnitSuffix {
    QString Suffix;
    double Factor;
};

// The factor of the suffix that follows the first number in `text` (after optional spaces), or
// nothing when none of `suffixes` does. A suffix must end there: "1 mMx" has none. Matching is
// exact, so "mM" and "MM" differ; list longer suffixes that begin like shorter ones first.
std::optional<double> UnitSuffixFactor(const QString& text, const QList<TUnitSuffix>& suffixes);

// The suffixes of a concentration box shown in M: nM, µM (also typed uM), mM and M.
QList<TUnitSuffix> MolarSuffixes();

// Single-line box for one number in base (SI) units, shown multiplied by Scale with Units,
// e.g. 6e-9 A with Scale 1e9 and Units "nA" shows " 6 nA". Enter reads the typed text back,
// clamps it and reformats it; leaving the box without Enter changes nothing.
class TValidatedEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TValidatedEdit(QWidget* AOwner = nullptr);

    // Reading parses the typed text first (without rewriting it).
    float Value();
    void SetValue(float value);
    float Scale() const { return FScale; }
    void SetScale(float scale);
    QString Units() const { return FUnits; }
    void SetUnits(const QString& units);
    QString NumberFormat() const { return FFormatString; }
    void SetNumberFormat(const QString& format);
    // Setting a limit does not re-clamp the present value.
    float LoLimit() const { return FLimits.lo; }
    void SetLoLimit(float limit);
    float HiLimit() const { return FLimits.hi; }
    void SetHiLimit(float limit);

    // Units that may be typed after the number in place of the box's own; none at first.
    void SetUnitSuffixes(const QList<TUnitSuffix>& suffixes) { FSuffixes = suffixes; }

    // Taken from the system locale at construction; '.' or ',' are understood either way.
    char DecimalSeparator() const { return FDecimalSeparator; }
    void SetDecimalSeparator(char separator);

signals:
    // A typed number lay beyond a limit and was set to it; `shown` is the limit as the box
    // shows it (" 200 nA"). Sent on Enter, and when the value is read, once per typed text.
    void ValueLimited(const QString& shown);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void UpdateText();
    // Reads the typed text into FValue; true when a typed number had to be limited.
    bool UpdateValue();
    QString LimitText() const;

    QList<TUnitSuffix> FSuffixes;
    QString FLimitReported; // the typed text whose limiting was last reported

    float FValue = 0.0f;
    text::EditLimits FLimits;
    QString FUnits;
    QString FFormatString = QStringLiteral("%.4g");
    float FScale = 1.0f;
    char FDecimalSeparator = '.';
};

} // namespace tavrel
