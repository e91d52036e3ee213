#include "SpinEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

#include "AltKey.h"

namespace {

int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int digit = -1;
    if (u >= u'0' && u <= u'9')
        digit = u - u'0';
    else if (u >= u'a' && u <= u'f')
        digit = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        digit = u - u'A' + 10;
    return digit < base ? digit : -1;
}

}  // namespace

SpinEdit::SpinEdit(QWidget* parent) : QAbstractSpinBox(parent) { }

std::int32_t SpinEdit::Value() const { return textToValue(text()); }

void SpinEdit::setValue(std::int32_t value) { setText(QString::number(value)); }

void SpinEdit::setText(const QString& text) { lineEdit()->setText(text); }

void SpinEdit::setDecimalSeparator(const QString& separator) { decimalSeparator = separator; }

std::int32_t SpinEdit::textToValue(QStringView text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i == n)
        return 0;

    // The magnitude may reach 2^31 only when it is negated.
    const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
    std::int64_t magnitude = 0;
    for (; i < n; ++i) {
        const int digit = digitValue(text[i], base);
        if (digit < 0)
            return 0;
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            return 0;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::int32_t SpinEdit::stepped(std::int32_t value, int steps)
{
    // Unsigned arithmetic wraps by definition, and the conversion back to a
    // signed value is modular.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + static_cast<std::uint32_t>(steps));
}

QValidator::State SpinEdit::validate(QString&, int&) const { return QValidator::Acceptable; }

void SpinEdit::fixup(QString&) const { }

void SpinEdit::stepBy(int steps) { setValue(stepped(Value(), steps)); }

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const { return StepUpEnabled | StepDownEnabled; }

void SpinEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        stepBy(1);
        return;
    case Qt::Key_Down:
        stepBy(-1);
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Only the single steps change the value.
        return;
    default:
        break;
    }
    if (AltKey::isAccessKey(event)) {
        QApplication::beep();
        return;
    }
    const bool shortcut = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!shortcut && !typable(event->text())) {
        QApplication::beep();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void SpinEdit::wheelEvent(QWheelEvent* event)
{
    constexpr int notch = QWheelEvent::DefaultDeltasPerStep;
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        event->ignore();
        return;
    }
    // A turn the other way starts afresh.
    if ((delta > 0) != (wheelRemainder > 0))
        wheelRemainder = 0;
    const std::int64_t total = std::int64_t{wheelRemainder} + delta;
    const int steps = static_cast<int>(total / notch);
    wheelRemainder = static_cast<int>(total - std::int64_t{steps} * notch);
    if (steps != 0)
        stepBy(steps);
    event->accept();
}

bool SpinEdit::typable(const QString& typed) const
{
    for (const QChar c : typed) {
        const bool control = c.unicode() < 0x20 || c.unicode() == 0x7f;
        const bool allowed = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || decimalSeparator.contains(c);
        if (!control && !allowed)
            return false;
    }
    return true;
}
