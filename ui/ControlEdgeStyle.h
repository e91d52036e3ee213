#pragma once

#include <QProxyStyle>

// Fusion with the edges of the controls drawn to be seen.
//
// Fusion draws a control's border in the window colour made darker and the
// box of a check box or radio button in the base colour: on a dark face
// (Adwaita's #323232) an unticked box is #242424 on it, 1.2:1, and on the
// light face the borders reach 1.3:1 to 2:1. This style draws the check and
// radio indicators, the borders of push buttons, spin boxes, frames and
// group boxes in an edge colour of at least 3:1 to the window colour (the
// WCAG's contrast for parts of controls): Fusion's own edge moved towards
// black or white as little as that takes. With the keyboard focus, and on
// the default button, the edge is Fusion's focus edge raised in the same
// way. The indicators are filled flat with the base colour and marked in
// the text colour; sizes, arrows and everything else are Fusion's.
class ControlEdgeStyle : public QProxyStyle {
    Q_OBJECT

public:
    ControlEdgeStyle();

    // Where the application's style is Fusion (Qt's own, which a desktop
    // gets unless it brings a style of its own), makes this one the
    // application's style. Another style keeps its own edges.
    static void install();

    // 3:1 with a margin: where a circle meets the sides its pixels are
    // anti-aliased and take a little of the face.
    static constexpr double edgeContrast = 3.2;
    static QColor edge(const QPalette& palette);
    static QColor focusEdge(const QPalette& palette);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

private:
    void drawIndicator(const QStyleOption* option, QPainter* painter, bool round) const;
    void drawGroupFrame(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
    void drawButtonEdge(const QStyleOption* option, QPainter* painter) const;
    void drawSpinBoxEdge(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const;
};
