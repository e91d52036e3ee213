/*
 * Feeds a label's mouse events to a click tracker and emits clicked() when it accepts a release;
 * activate() emits the same signal without the mouse.
 */
#include "StaticText.h"

#include <QMouseEvent>

StaticText::StaticText(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    // Keeps QLabel from detecting and rendering markup in the text.
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::NoFocus);
}

void StaticText::activate() { emit clicked(); }

void StaticText::mousePressEvent(QMouseEvent* event)
{
    clickTracker.press(event->button(), rect().contains(event->position().toPoint()));
}

void StaticText::mouseDoubleClickEvent(QMouseEvent* event) { clickTracker.doubleClick(event->button()); }

void StaticText::mouseReleaseEvent(QMouseEvent* event)
{
    if (clickTracker.release(event->button(), rect().contains(event->position().toPoint())))
        emit clicked();
}
