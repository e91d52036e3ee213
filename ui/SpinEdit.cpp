/*
 * Treats the line edit's text as the number itself: reading parses it and writing replaces it, so
 * no second copy can disagree with the display. Up, Down and the wheel all end in stepBy(), which
 * reads, adds with wraparound and writes back. Other keys are filtered before the base class sees
 * them. Only the wheel's leftover units and the permitted separator are kept besides the text.
 */
#include "SpinEdit.h"

#include <string_view>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

#include "AltKey.h"
#include "FocalLengthText.h"

SpinEdit::SpinEdit(QWidget* parent) : QAbstractSpinBox(parent) { }

std::int32_t SpinEdit::Value() const { return textToValue(text()); }

void SpinEdit::setValue(std::int32_t value) { setText(QString::number(value)); }

void SpinEdit::setText(const QString& text) { lineEdit()->setText(text); }

void SpinEdit::setDecimalSeparator(const QString& separator) { decimalSeparator = separator; }

// The control's text rule lives in the core, shared with every front end.
std::int32_t SpinEdit::textToValue(QStringView text)
{
    // The view below points into this array, so it must stay alive until the conversion returns.
    const QByteArray utf8 = text.toUtf8();
    return mirror::focalLengthFromText(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

std::int32_t SpinEdit::stepped(std::int32_t value, int steps)
{
    // Unsigned arithmetic wraps by definition, and the conversion back to a
    // signed value is modular.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + static_cast<std::uint32_t>(steps));
}

// Accepting every text keeps the base class from rejecting or altering unfinished input such as a
// lone "-".
QValidator::State SpinEdit::validate(QString&, int&) const { return QValidator::Acceptable; }

void SpinEdit::fixup(QString&) const { }

// Text that reads as 0 steps from 0, so "abc" becomes "1" after one step up.
void SpinEdit::stepBy(int steps) { setValue(stepped(Value(), steps)); }

// Both directions stay enabled because stepping wraps and so has no end.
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
    // Shortcuts skip the character check, since their text is not meant for insertion.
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
    // With 120 units a notch, two turns of 90 give no step with 90 left, then one step with 60
    // left.
    const std::int64_t total = std::int64_t{wheelRemainder} + delta;
    const int steps = static_cast<int>(total / notch);
    wheelRemainder = static_cast<int>(total - std::int64_t{steps} * notch);
    if (steps != 0)
        stepBy(steps);
    event->accept();
}

// Empty text passes, so keys that produce no character still reach the base class.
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
