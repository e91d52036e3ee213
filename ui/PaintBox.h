#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>
#include <optional>

#include "ClickTracker.h"
#include "Failure.h"
#include "RasterCanvas.h"

// The drawing area: a widget that shows a RasterCanvas 1:1. The canvas, with
// its pen, brush and current position, lives as long as the box and always
// has the box's size in device-independent pixels; at a device pixel ratio
// above 1 each canvas pixel is shown as a block of screen pixels.
//
// Every paint event emits paint() so that its handler draws the picture into
// canvas() (the session's paint pass, which starts with the box's white
// brush), and then puts the canvas on the screen, clipped to the region Qt
// asks for. An exception ends the paint event there and is handed on as
// paintFailed().
//
// Qt shows an uncovered or restored window from its backing store without
// painting it again. The box asks for a paint itself whenever the window
// system exposes any part of it and whenever its window is restored from
// the minimised state, so that the picture always follows the current state.
class PaintBox : public QWidget {
    Q_OBJECT

public:
    PaintBox(int width, int height, QWidget* parent = nullptr);

    mirror::RasterCanvas& canvas() { return surface; }
    const mirror::RasterCanvas& canvas() const { return surface; }

    // The canvas's pixels as an image that shares the buffer.
    QImage image() const;

    // The canvas pixel under the mouse cursor, in the box's coordinates; it
    // may lie outside the box.
    QPoint cursorPixel() const;

signals:
    // A left press and release inside the box.
    void clicked();
    // Emitted inside paintEvent, before the canvas is shown.
    void paint();
    // A paint event that ended on an exception (its handler's own, or Qt's
    // allocation for showing the canvas), with the report Failure gives it.
    void paintFailed(const mirror::Failure& failure);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Keeps where a button event happened and returns its canvas pixel.
    QPoint recordButtonEvent(const QMouseEvent* event);

    mirror::RasterCanvas surface;
    ClickTracker clickTracker;
    // Where the last button event happened, on the screen, unrounded.
    // The last button event: where the pointer was on the screen, as the
    // window system reported it, and its exact place in the box.
    struct ButtonPlace {
        QPointF global;
        QPointF local;
    };
    std::optional<ButtonPlace> lastButton;
};
