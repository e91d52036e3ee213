#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

// A fixed background colour with the text colour drawn on it.
//
// The window's controls take their colours from the desktop's palette, each
// background with the desktop's text colour for it, so that a light or a
// dark theme keeps its own readable pairs. A control with a fixed background
// gets a fixed text colour as well: the desktop's text colour belongs to the
// desktop's background and may be as light as the fixed one.
class ColourPair {
public:
    ColourPair(const QColor& background, const QColor& text);

    const QColor& background() const { return back; }
    const QColor& text() const { return fore; }

    // Sets the pair in every colour group of the widget's palette: the
    // background on backgroundRole (Window for a label, Base for an edit),
    // the text on textRole. A label also needs autoFillBackground to show it.
    void applyTo(QWidget* widget, QPalette::ColorRole backgroundRole, QPalette::ColorRole textRole) const;

private:
    QColor back;
    QColor fore;
};
