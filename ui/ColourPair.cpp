#include "ColourPair.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

// sRGB channels made linear, weighted by the eye's sensitivity.
double relativeLuminance(const QColor& colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double ratio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour `step` 255ths of the way from `from` to `to`.
QColor towards(const QColor& from, const QColor& to, int step)
{
    const auto channel = [step](int a, int b) { return a + (b - a) * step / 255; };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}

}  // namespace

ColourPair::ColourPair(const QColor& background, const QColor& text) : back(background), fore(text) { }

double ColourPair::contrast() const { return ratio(back, fore); }

// Past the background's luminance the contrast grows with every step towards
// the end colour; before it (a text on the other side of the background) it
// falls first. Either way the steps that reach the ratio come after all that
// do not, so that a bisection finds the first.
ColourPair ColourPair::raisedTo(double minimum) const
{
    if (contrast() >= minimum)
        return *this;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    const QColor end = ratio(back, black) >= ratio(back, white) ? black : white;
    int low = 0;
    int high = 255;
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        (ratio(back, towards(fore, end, middle)) >= minimum ? high : low) = middle;
    }
    return ColourPair(back, towards(fore, end, high));
}

void ColourPair::applyTo(QWidget* widget, QPalette::ColorRole backgroundRole, QPalette::ColorRole textRole) const
{
    QPalette palette = widget->palette();
    palette.setColor(backgroundRole, back);
    palette.setColor(textRole, fore);
    widget->setPalette(palette);
}
