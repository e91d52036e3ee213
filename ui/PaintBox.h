#pragma once

#include <QImage>
#include <QWidget>

#include "ClickTracker.h"
#include "RasterCanvas.h"

// The drawing area: a widget that shows a RasterCanvas 1:1. The canvas, with
// its pen, brush and current position, lives as long as the box and always
// has the box's size.
//
// Every paint event resets the brush to the box's colour, emits paint() so
// that its handler draws the whole picture into canvas(), and then puts the
// canvas on the screen, clipped to the region Qt asks for.
class PaintBox : public QWidget {
    Q_OBJECT

public:
    PaintBox(int width, int height, QWidget* parent = nullptr);

    mirror::RasterCanvas& canvas() { return surface; }
    const mirror::RasterCanvas& canvas() const { return surface; }

    // The canvas's pixels as an image that shares the buffer.
    QImage image() const;

signals:
    // A left press and release inside the box.
    void clicked();
    // Emitted inside paintEvent, before the canvas is shown.
    void paint();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    mirror::RasterCanvas surface;
    ClickTracker clickTracker;
};
