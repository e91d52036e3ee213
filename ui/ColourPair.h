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

    // The contrast of the text to the background as the WCAG define it:
    // (L1 + 0.05) / (L2 + 0.05) of the lighter and the darker colour's
    // relative luminance, from 1 (no contrast) to 21 (black on white).
    double contrast() const;

    // The pair with its text moved towards black or white, whichever stands
    // out more from the background, as little as it takes to reach the ratio
    // (in steps of 1/255 of the way); a text that already reaches it stays.
    // Any background has at least 4.58:1 to black or to white, so that ratios
    // up to that are always reached; above it the text may end at the end
    // colour short of the ratio.
    ColourPair raisedTo(double minimum) const;

    // Sets the pair in every colour group of the widget's palette: the
    // background on backgroundRole (Window for a label, Base for an edit),
    // the text on textRole. A label also needs autoFillBackground to show it.
    void applyTo(QWidget* widget, QPalette::ColorRole backgroundRole, QPalette::ColorRole textRole) const;

private:
    QColor back;
    QColor fore;
};
