#pragma once

#include <QAbstractSpinBox>
#include <QString>
#include <QStringView>
#include <cstdint>

// An integer edit with up/down arrows whose text is the only state.
//
// Value() converts the current text at every call (textToValue) and reads 0
// for anything that is not a whole number; the text itself is never
// validated, corrected or clamped. The arrows and the Up/Down keys set the
// text to Value() plus or minus 1, wrapping around at the ends of the 32-bit
// range, and so does the mouse wheel, one step a notch (120 units of a
// high-resolution wheel). Typed characters other than digits, the two signs
// and the decimal separator are refused with a beep, and so is Alt with a
// character key (AltKey); control keys and pasted text pass.
class SpinEdit : public QAbstractSpinBox {
    Q_OBJECT

public:
    explicit SpinEdit(QWidget* parent = nullptr);

    std::int32_t Value() const;
    void setValue(std::int32_t value);
    // Replaces the text as it stands, like typing it.
    void setText(const QString& text);

    // The separator that may be typed besides digits and signs.
    void setDecimalSeparator(const QString& separator);

    // Optional leading spaces, one optional sign, then decimal digits or
    // hexadecimal digits after "$", "0x" or "0X"; the signed value must lie in
    // the 32-bit range. Any other text reads as 0.
    static std::int32_t textToValue(QStringView text);
    // value + steps in 32-bit two's complement.
    static std::int32_t stepped(std::int32_t value, int steps);

    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool typable(const QString& typed) const;

    QString decimalSeparator = QStringLiteral(".");
    // Wheel units not yet worth a step, of the direction last turned.
    int wheelRemainder = 0;
};
