/*
 * Puts a fixed background and its text colour on a widget together, by changing a copy of its
 * palette and setting that.
 */
#include "ColourPair.h"

#include <QWidget>

ColourPair::ColourPair(const QColor& background, const QColor& text) : back(background), fore(text) { }

void ColourPair::applyTo(QWidget* widget, QPalette::ColorRole backgroundRole, QPalette::ColorRole textRole) const
{
    QPalette palette = widget->palette();
    palette.setColor(backgroundRole, back);
    palette.setColor(textRole, fore);
    widget->setPalette(palette);
}
