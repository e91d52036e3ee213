#include "ControlEdgeStyle.h"

#include <QApplication>
#include <QGroupBox>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>

#include "ColourPair.h"

namespace {

// Fusion's own edges: the window colour darker by 40 %, the highlight darker
// by 25 % for the focus.
QColor fusionEdge(const QPalette& palette) { return palette.color(QPalette::Window).darker(140); }

QColor fusionFocusEdge(const QPalette& palette) { return palette.color(QPalette::Highlight).darker(125); }

bool keyboardFocus(const QStyleOption* option)
{
    return (option->state & QStyle::State_HasFocus) && (option->state & QStyle::State_KeyboardFocusChange);
}

// A pen of one pixel runs along the middle of a rectangle's outermost pixels.
QRectF outerPixels(const QRect& rect) { return QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5); }

// Fusion's fill of a pressed box: the base colour with 15 % of the text.
QColor pressed(const QPalette& palette)
{
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::WindowText);
    const auto channel = [](int b, int t) { return (b * 85 + t * 15) / 100; };
    return QColor(channel(base.red(), text.red()), channel(base.green(), text.green()),
                  channel(base.blue(), text.blue()));
}

}  // namespace

ControlEdgeStyle::ControlEdgeStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) { }

void ControlEdgeStyle::install()
{
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0)
        QApplication::setStyle(new ControlEdgeStyle);
}

QColor ControlEdgeStyle::edge(const QPalette& palette)
{
    return ColourPair(palette.color(QPalette::Window), fusionEdge(palette)).raisedTo(edgeContrast).text();
}

QColor ControlEdgeStyle::focusEdge(const QPalette& palette)
{
    return ColourPair(palette.color(QPalette::Window), fusionFocusEdge(palette)).raisedTo(edgeContrast).text();
}

void ControlEdgeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const
{
    switch (element) {
    case PE_IndicatorCheckBox:
        drawIndicator(option, painter, false);
        break;
    case PE_IndicatorRadioButton:
        drawIndicator(option, painter, true);
        break;
    case PE_FrameGroupBox:
        drawGroupFrame(option, painter, widget);
        break;
    case PE_Frame:
        painter->save();
        painter->setPen(edge(option->palette));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        break;
    case PE_PanelButtonCommand:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        drawButtonEdge(option, painter);
        break;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        break;
    }
}

void ControlEdgeStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                          const QWidget* widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control == CC_SpinBox)
        drawSpinBoxEdge(option, painter, widget);
}

// The box or circle in the base colour (pressed: Fusion's pressed fill) with
// the edge around it; ticked, a check mark or a dot in the text colour, and
// a filled square for a partly ticked box.
void ControlEdgeStyle::drawIndicator(const QStyleOption* option, QPainter* painter, bool round) const
{
    const QPalette& palette = option->palette;
    const QColor edgeColour = keyboardFocus(option) ? focusEdge(palette) : edge(palette);
    const QColor fill = (option->state & State_Sunken) ? pressed(palette) : palette.color(QPalette::Base);
    QRectF box = outerPixels(option->rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (round) {
        // A ring filled between two circles of an odd number of pixels,
        // centred on a pixel, covers the pixels where it meets the sides
        // almost whole; a stroked circle leaves them a quarter light.
        const int size = std::min(option->rect.width(), option->rect.height());
        const QRectF disc(option->rect.topLeft(), QSizeF(size, size) - QSizeF(1 - size % 2, 1 - size % 2));
        painter->setPen(Qt::NoPen);
        painter->setBrush(edgeColour);
        painter->drawEllipse(disc);
        painter->setBrush(fill);
        painter->drawEllipse(disc.adjusted(1, 1, -1, -1));
        box = disc.adjusted(0.5, 0.5, -0.5, -0.5);
    } else {
        painter->setPen(QPen(edgeColour, 1));
        painter->setBrush(fill);
        painter->drawRect(box);
    }

    const QColor mark = palette.color(QPalette::Text);
    if (round && (option->state & State_On)) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(mark);
        const qreal radius = box.width() * 0.22;
        painter->drawEllipse(box.center(), radius, radius);
    } else if (!round && (option->state & State_NoChange)) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(mark);
        const qreal inset = box.width() * 0.25;
        painter->drawRect(box.adjusted(inset, inset, -inset, -inset));
    } else if (!round && (option->state & State_On)) {
        const qreal w = box.width();
        const qreal h = box.height();
        painter->setPen(QPen(mark, std::clamp(h * 0.15, 1.5, 4.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        QPainterPath tick(QPointF(box.left() + 0.22 * w, box.top() + 0.52 * h));
        tick.lineTo(box.left() + 0.42 * w, box.top() + 0.74 * h);
        tick.lineTo(box.left() + 0.78 * w, box.top() + 0.27 * h);
        painter->drawPath(tick);
    }
    painter->restore();
}

// Where Fusion's frame line runs: from 3 pixels under the taller of the
// title's line and an indicator (3 pixels under the top for a box without
// title or check box), one pixel in from the top and the left, along the
// right and bottom edges. Fusion's faint tint inside is left out, so that
// the items stand on the window colour that their edges are raised against.
void ControlEdgeStyle::drawGroupFrame(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    int top = 3;
    const auto* box = qobject_cast<const QGroupBox*>(widget);
    if (!box || box->isCheckable() || !box->title().isEmpty())
        top +=
            std::max(proxy()->pixelMetric(PM_ExclusiveIndicatorHeight, option, widget), option->fontMetrics.height());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(edge(option->palette), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(outerPixels(option->rect.adjusted(1, top + 1, 0, 0)), 2, 2);
    painter->restore();
}

// Over Fusion's own edge, which runs round the outermost pixels with corners
// of radius 2; a flat button keeps Fusion's drawing.
void ControlEdgeStyle::drawButtonEdge(const QStyleOption* option, QPainter* painter) const
{
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (button && (button->features & QStyleOptionButton::Flat))
        return;
    const bool isDefault =
        button && (button->features & QStyleOptionButton::DefaultButton) && (option->state & State_Enabled);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(isDefault || keyboardFocus(option) ? focusEdge(option->palette) : edge(option->palette), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(outerPixels(option->rect), 2, 2);
    painter->restore();
}

// Over Fusion's: its frame leaves the top and bottom rows free and takes the
// focus edge while the edit has the focus; a line in the plain edge parts the
// edit from the arrows.
void ControlEdgeStyle::drawSpinBoxEdge(const QStyleOptionComplex* option, QPainter* painter,
                                       const QWidget* widget) const
{
    const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
    if (!spin || !spin->frame)
        return;
    const QColor plain = edge(option->palette);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen((option->state & State_HasFocus) ? focusEdge(option->palette) : plain, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(outerPixels(option->rect.adjusted(0, 1, 0, -1)), 2, 2);

    const QRect up = proxy()->subControlRect(CC_SpinBox, spin, SC_SpinBoxUp, widget);
    const QRect down = proxy()->subControlRect(CC_SpinBox, spin, SC_SpinBoxDown, widget);
    const int x = spin->direction == Qt::RightToLeft ? up.right() : up.left();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(plain, 1));
    painter->drawLine(x, up.top() - 1, x, down.bottom() + 1);
    painter->restore();
}
