// The validated numeric edit box TValidatedEdit and the pure functions behind it (reading a
// typed number, clamping, writing the value with its units). Depends on text/ and Qt Widgets.
#pragma once

#include <QLineEdit>
#include <QString>

#include <string>
#include <string_view>

namespace tavrel::controls {

// Optional lower and upper limits; a limit applies only once it has been set.
struct EditLimits {
    bool loSet = false;
    float lo = -1e30f;
    bool hiSet = false;
    float hi = 1e30f;
};

// The text a box shows: a space, value * scale formatted with `format`, a space, the units.
// The product is formed in double precision.
std::string EditText(float value, float scale, std::string_view format, std::string_view units,
                     char decimalSeparator);

// Reads the first run of number characters (+ , - . digits E e) out of `text` and converts it,
// taking either '.' or ',' as the decimal separator when `decimalSeparator` is one of them.
// On success stores the number in `value` and returns true; on an empty text, an empty run, a
// malformed number or one beyond the single-precision range, leaves `value` alone and returns
// false.
bool ExtractFloat(std::string_view text, float& value, char decimalSeparator);

// Clamps `x` into the limits that are set, lower limit first. A NaN takes the limit.
float ApplyLimits(float x, const EditLimits& limits);

// What the box holds after its text is read: `value` (base units) if the text has no readable
// number, otherwise the typed number divided by `scale`; clamped either way. With a zero scale
// the typed number cannot be converted back, so the value is kept.
float ValueFromText(std::string_view text, float value, float scale, const EditLimits& limits,
                    char decimalSeparator);

} // namespace tavrel::controls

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
    controls::EditLimits FLimits;
    QString FUnits;
    QString FFormatString = QStringLiteral("%.4g");
    float FScale = 1.0f;
    char FDecimalSeparator = '.';
};

} // namespace tavrel
