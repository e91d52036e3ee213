#pragma once

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QRadioButton>
#include <QRect>
#include <QRgb>
#include <QString>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

// Readability of text and of the parts of controls as the WCAG define it:
// the ratio of the relative luminances of two colours, each raised by 0.05,
// from 1 (no contrast) to 21 (black on white); measured on a window's image
// where the style draws a control's parts.
namespace contrast {

inline double relativeLuminance(const QColor& colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

inline double ratio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Text as it was drawn into a region of an image: the background is the
// region's most common colour, the text colour the one that stands out most
// from it in at least `strokes` pixels, so that a stray pixel does not count
// and anti-aliased edges do not lower the figure.
struct Measure {
    QColor background;
    QColor text;
    double ratio = 1;
};

inline Measure measureText(const QImage& image, const QRect& region, int strokes = 12)
{
    QHash<QRgb, int> counts;
    const QRect inside = region.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    Measure measure;
    if (counts.isEmpty())
        return measure;
    QRgb background = counts.begin().key();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > counts.value(background))
            background = it.key();
    measure.background = QColor::fromRgb(background);

    std::vector<std::pair<double, QRgb>> byContrast;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        byContrast.emplace_back(ratio(QColor::fromRgb(it.key()), measure.background), it.key());
    std::sort(byContrast.begin(), byContrast.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    int seen = 0;
    for (const auto& [value, colour] : byContrast) {
        seen += counts.value(colour);
        if (seen >= strokes) {
            measure.text = QColor::fromRgb(colour);
            measure.ratio = value;
            break;
        }
    }
    return measure;
}

// A row or column of pixels that runs from a pixel of the background across
// a control's edge: the background is the first pixel's colour, the edge
// the colour of greatest contrast to it along the rest.
struct Crossing {
    QPoint from;
    QPoint to;
};

inline Measure measureCrossing(const QImage& image, const Crossing& crossing)
{
    Measure measure;
    if (!image.rect().contains(crossing.from) || !image.rect().contains(crossing.to))
        return measure;
    measure.background = image.pixelColor(crossing.from);
    measure.text = measure.background;
    const QPoint delta = crossing.to - crossing.from;
    const int steps = std::max(std::abs(delta.x()), std::abs(delta.y()));
    const QPoint step(delta.x() > 0 ? 1 : delta.x() < 0 ? -1 : 0, delta.y() > 0 ? 1 : delta.y() < 0 ? -1 : 0);
    for (int i = 1; i <= steps; ++i) {
        const QColor colour = image.pixelColor(crossing.from + i * step);
        const double value = ratio(colour, measure.background);
        if (value > measure.ratio) {
            measure.text = colour;
            measure.ratio = value;
        }
    }
    return measure;
}

// The crossings into a rectangle at the middles of its four sides, from
// `gap` pixels outside to `depth` pixels inside.
inline std::vector<Crossing> sideCrossings(const QRect& rect, int gap = 3, int depth = 2)
{
    const QPoint centre = rect.center();
    return {
        {QPoint(rect.left() - gap, centre.y()), QPoint(rect.left() + depth, centre.y())},
        {QPoint(rect.right() + gap, centre.y()), QPoint(rect.right() - depth, centre.y())},
        {QPoint(centre.x(), rect.top() - gap), QPoint(centre.x(), rect.top() + depth)},
        {QPoint(centre.x(), rect.bottom() + gap), QPoint(centre.x(), rect.bottom() - depth)},
    };
}

// The weakest of the crossings: an edge is seen only where all of it is.
inline Measure measureEdge(const QImage& image, const std::vector<Crossing>& crossings)
{
    Measure weakest;
    for (std::size_t i = 0; i < crossings.size(); ++i) {
        const Measure measure = measureCrossing(image, crossings[i]);
        if (i == 0 || measure.ratio < weakest.ratio)
            weakest = measure;
    }
    return weakest;
}

inline QString describe(const Measure& measure)
{
    return QStringLiteral("%1 on %2, %3:1")
        .arg(measure.text.name(), measure.background.name())
        .arg(measure.ratio, 0, 'f', 2);
}

// A point and a rectangle of a control in the pixels of its window's image
// at the image's device pixel ratio.
inline QPoint pixelOf(const QWidget* window, const QWidget* control, QPoint point, qreal ratio)
{
    const QPoint inWindow = control->mapTo(window, point);
    return QPoint(qRound(inWindow.x() * ratio), qRound(inWindow.y() * ratio));
}

inline QRect pixelsOf(const QWidget* window, const QWidget* control, const QRect& rect, qreal ratio)
{
    return QRect(pixelOf(window, control, rect.topLeft(), ratio), rect.size() * ratio);
}

// Where the style puts a check box's or radio button's indicator, and a
// spin box's arrow buttons, in the control's coordinates.
inline QRect indicatorRect(QAbstractButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
    return button->style()->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator,
                                           &option, button);
}

inline QRect spinButtonRect(QAbstractSpinBox* spin, QStyle::SubControl button)
{
    QStyleOptionSpinBox option;
    option.initFrom(spin);
    option.frame = spin->hasFrame();
    option.buttonSymbols = spin->buttonSymbols();
    option.subControls =
        QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    return spin->style()->subControlRect(QStyle::CC_SpinBox, &option, button, spin);
}

}  // namespace contrast
