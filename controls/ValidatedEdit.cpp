/*
 * Implements the numeric edit box on top of the text:: number functions. Every setter stores its
 * property and rebuilds the shown text from FValue, so typing that was never read is replaced.
 * Enter parses the typed text, scaling it by a unit suffix after the number, then clamps,
 * reformats and reports a clamp. Value() parses the same way without rewriting, and FLimitReported
 * makes it report each clamped text once.
 */
#include "ValidatedEdit.h"

#include <QKeyEvent>

#include <cmath>

namespace tavrel {

namespace {

// The characters a number is made of, as the box reads them.
bool IsNumberChar(QChar c) {
    // Non-ASCII characters never count, so the narrowing cast only ever sees 7-bit values.
    return c.unicode() < 128 && text::IsNumberChar(static_cast<char>(c.unicode()), true);
}

} // namespace

// Skips to the first number character, past the number and any spaces, then tries each suffix in
// list order. For example, "20 nM" leaves the rest "nM", which matches and gives 1e-9.
std::optional<double> UnitSuffixFactor(const QString& text, const QList<TUnitSuffix>& suffixes) {
    qsizetype i = 0;
    while (i < text.size() && !IsNumberChar(text.at(i)))
        ++i;
    // Text with no number at all has no suffix.
    if (i == text.size())
        return std::nullopt;
    while (i < text.size() && IsNumberChar(text.at(i)))
        ++i;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    const QStringView rest = QStringView(text).mid(i);
    for (const TUnitSuffix& u : suffixes) {
        if (!rest.startsWith(u.Suffix))
            continue;
        const QStringView after = rest.mid(u.Suffix.size());
        // The suffix must end the text or be followed by a space; otherwise the next suffix in the
        // list is tried.
        if (after.isEmpty() || after.front().isSpace())
            return u.Factor;
    }
    return std::nullopt;
}

QList<TUnitSuffix> MolarSuffixes() {
    return {{QStringLiteral("nM"), 1e-9},      {QStringLiteral("\u00B5M"), 1e-6}, // micro sign
            {QStringLiteral("\u03BCM"), 1e-6}, // Greek mu, which some keyboards give
            {QStringLiteral("uM"), 1e-6},      {QStringLiteral("mM"), 1e-3},
            {QStringLiteral("M"), 1.0}};
}

TValidatedEdit::TValidatedEdit(QWidget* AOwner) : QLineEdit(AOwner) {}

void TValidatedEdit::SetValue(float value) {
    // Only SetValue clamps; the other setters keep FValue as it is.
    FValue = text::ApplyLimits(value, FLimits);
    UpdateText();
}

void TValidatedEdit::SetScale(float scale) {
    FScale = scale;
    UpdateText();
}

void TValidatedEdit::SetUnits(const QString& units) {
    FUnits = units;
    UpdateText();
}

void TValidatedEdit::SetNumberFormat(const QString& format) {
    FFormatString = format;
    UpdateText();
}

void TValidatedEdit::SetLoLimit(float limit) {
    FLimits.lo = limit;
    FLimits.loSet = true;
    UpdateText();
}

void TValidatedEdit::SetHiLimit(float limit) {
    FLimits.hi = limit;
    FLimits.hiSet = true;
    UpdateText();
}

void TValidatedEdit::SetDecimalSeparator(char separator) {
    FDecimalSeparator = separator;
    UpdateText();
}

void TValidatedEdit::UpdateText() {
    const std::string t = text::EditText(FValue, FScale, FFormatString.toStdString(),
                                         FUnits.toStdString(), FDecimalSeparator);
    setText(QString::fromStdString(t));
    update();
}

// Falls back to text::ValueFromText when the scale is zero or no number is read, and never reports
// a clamp then. Otherwise "6" in a box of Scale 1e9 gives 6e-9, and "20 uM" in a box of Scale 1
// gives 20 x 1e-6 / 1 = 2e-5.
bool TValidatedEdit::UpdateValue() {
    const std::string typed = text().toStdString();
    const std::optional<double> factor = UnitSuffixFactor(text(), FSuffixes);
    float number = 0.0f;
    const bool read = FScale != 0.0f && text::ExtractFloat(typed, number, FDecimalSeparator);
    if (!read) {
        FValue = text::ValueFromText(typed, FValue, FScale, FLimits, FDecimalSeparator);
        return false;
    }
    // The number in base units, as typed (a unit suffix scales it), then limited.
    const double asTyped =
        static_cast<double>(number) * factor.value_or(1.0) / static_cast<double>(FScale);
    const float unlimited = static_cast<float>(asTyped);
    FValue = text::ApplyLimits(unlimited, FLimits);
    // A clamp is reported only for a finite typed value that the limits changed.
    return std::isfinite(unlimited) && FValue != unlimited;
}

QString TValidatedEdit::LimitText() const {
    return QString::fromStdString(text::EditText(FValue, FScale, FFormatString.toStdString(),
                                                 FUnits.toStdString(), FDecimalSeparator));
}

float TValidatedEdit::Value() {
    const QString typed = text();
    // Repeated reads of unchanged text emit only once.
    if (UpdateValue() && typed != FLimitReported) {
        FLimitReported = typed;
        emit ValueLimited(LimitText());
    }
    return FValue;
}

void TValidatedEdit::keyPressEvent(QKeyEvent* event) {
    // Return is not passed on to QLineEdit. Clearing FLimitReported lets a later read of new text
    // report again. The signal carries the reformatted, clamped text.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Consumed here: the box reads, clamps and reformats what was typed.
        const bool limited = UpdateValue();
        UpdateText();
        FLimitReported.clear();
        if (limited)
            emit ValueLimited(text());
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace tavrel
