/*
 * Recolours a link label from its parent's palette, once at construction and again whenever the
 * parent's palette changes.
 */
#include "ReadableLink.h"

#include <QEvent>
#include <QLabel>

ReadableLink::ReadableLink(QLabel* label, const ColourPair& colours) : QObject(label), link(label), pair(colours)
{
    // The parent supplies the face, so its events are watched; the link must already have a parent
    // widget here.
    link->parentWidget()->installEventFilter(this);
    update();
}

bool ReadableLink::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    return QObject::eventFilter(watched, event);
}

void ReadableLink::update()
{
    const QPalette& desktop = link->parentWidget()->palette();
    const QColor face = desktop.color(QPalette::Window);
    const ColourPair shown = ColourPair(face, pair.text()).contrast() >= textContrast
        ? pair
        : ColourPair(face, desktop.color(QPalette::Link)).raisedTo(textContrast);
    shown.applyTo(link, QPalette::Window, QPalette::WindowText);
}
