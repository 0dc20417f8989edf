// The validated numeric edit box TValidatedEdit. Its reading and writing of numbers are the pure
// functions of NumberEntry.h in text/. Depends on text/ and Qt Widgets.
#pragma once

#include <QLineEdit>
#include <QString>

#include "NumberEntry.h"

namespace tavrel {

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

    // Taken from the system locale at construction; '.' or ',' are understood either way.
    char DecimalSeparator() const { return FDecimalSeparator; }
    void SetDecimalSeparator(char separator);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void UpdateText();
    void UpdateValue();

    float FValue = 0.0f;
    text::EditLimits FLimits;
    QString FUnits;
    QString FFormatString = QStringLiteral("%.4g");
    float FScale = 1.0f;
    char FDecimalSeparator = '.';
};

} // namespace tavrel
