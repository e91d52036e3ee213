/*
 * Tests the modifiers first, then requires printable text, so Alt with an arrow or function key
 * yields false.
 */
#include "AltKey.h"

#include <QKeyEvent>

bool AltKey::isAccessKey(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (!(modifiers & Qt::AltModifier) || (modifiers & Qt::ControlModifier))
        return false;
    const QString text = event->text();
    return !text.isEmpty() && text.front().isPrint();
}
