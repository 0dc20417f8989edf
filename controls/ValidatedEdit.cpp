#include "ValidatedEdit.h"

#include <QKeyEvent>
#include <QLocale>

namespace tavrel {

namespace {

char SystemDecimalSeparator() {
    const QString point = QLocale::system().decimalPoint();
    if (point.size() == 1 && point.at(0).unicode() < 128)
        return point.at(0).toLatin1();
    return '\0'; // neither '.' nor ',': typed separators are not translated
}

} // namespace

TValidatedEdit::TValidatedEdit(QWidget* AOwner)
    : QLineEdit(AOwner), FDecimalSeparator(SystemDecimalSeparator()) {}

float TValidatedEdit::Value() {
    UpdateValue();
    return FValue;
}

void TValidatedEdit::SetValue(float value) {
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

void TValidatedEdit::UpdateValue() {
    FValue = text::ValueFromText(text().toStdString(), FValue, FScale, FLimits, FDecimalSeparator);
}

void TValidatedEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Consumed here: the box reads, clamps and reformats what was typed.
        UpdateValue();
        UpdateText();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace tavrel
