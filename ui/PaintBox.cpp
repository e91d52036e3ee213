#include "PaintBox.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <QtMath>

#include "Color.h"

namespace {

// The canvas pixel that contains a point given in fractions of a pixel.
QPoint pixelAt(const QPointF& point) { return {qFloor(point.x()), qFloor(point.y())}; }

}  // namespace

PaintBox::PaintBox(int width, int height, QWidget* parent) : QWidget(parent), surface(width, height)
{
    resize(width, height);
}

QImage PaintBox::image() const
{
    return QImage(reinterpret_cast<const uchar*>(surface.pixels()), surface.width(), surface.height(),
                  surface.width() * int(sizeof(std::uint32_t)), QImage::Format_RGB32);
}

// The window and its native window are watched from the first showing on;
// installing the filter again changes nothing.
void PaintBox::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    window()->installEventFilter(this);
    if (QWindow* handle = window()->windowHandle())
        handle->installEventFilter(this);
}

bool PaintBox::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* top = window();
    if (event->type() == QEvent::Expose && watched == top->windowHandle() && top->windowHandle()->isExposed()) {
        // The exposed region is what the window system reports (in the
        // window's coordinates); Qt keeps it only for compatibility.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        const QRegion exposed = static_cast<QExposeEvent*>(event)->region();
        QT_WARNING_POP
        if (exposed.intersects(visibleRegion().translated(mapTo(top, QPoint(0, 0)))))
            update();
    } else if (event->type() == QEvent::WindowStateChange && watched == top) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if ((change->oldState() & Qt::WindowMinimized) && !(top->windowState() & Qt::WindowMinimized))
            update();
    }
    return QWidget::eventFilter(watched, event);
}

void PaintBox::paintEvent(QPaintEvent*)
{
    try {
        emit paint();
        // At a device pixel ratio above 1 the painter scales the image;
        // without smoothing every canvas pixel becomes a sharp block of one
        // colour.
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(rect(), image());
    } catch (...) {
        if (const std::optional<mirror::Failure> failure = mirror::Failure::fromCurrentException())
            emit paintFailed(*failure);
    }
}

// The box's pixel under the cursor. QCursor::pos() has whole
// device-independent pixels, rounded from the screen's (at a device pixel
// ratio of 2 a cursor on the lower half of a canvas pixel reads as the row
// below), and mapping it through the window's position is only as exact as
// the toolkit's idea of where a window manager put the window (a 1-pixel
// frame border can shift it by a row). A button event carries both the
// pointer's screen position and its exact place in the box, so the cursor is
// taken relative to the last one: its travel since then, added to that place.
QPoint PaintBox::cursorPixel() const
{
    const QPoint cursor = QCursor::pos();
    if (!lastButton)
        return mapFromGlobal(cursor);
    if (lastButton->global.toPoint() == cursor)
        return pixelAt(lastButton->local);
    return pixelAt(lastButton->local + (QPointF(cursor) - lastButton->global));
}

// Qt rounds a widget's mouse positions to whole device-independent pixels;
// only the position in the window keeps the fraction that a device pixel
// ratio above 1 gives. An event made for the widget alone carries no window
// position of its own, and then the rounded one is all there is.
QPoint PaintBox::recordButtonEvent(const QMouseEvent* event)
{
    const QPointF inWindow = mapFrom(window(), event->scenePosition());
    const QPointF rounded = event->position();
    const bool agree = qAbs(inWindow.x() - rounded.x()) <= 0.5 && qAbs(inWindow.y() - rounded.y()) <= 0.5;
    const QPointF exact = agree ? inWindow : rounded;
    lastButton = ButtonPlace{event->globalPosition(), exact};
    return pixelAt(exact);
}

void PaintBox::resizeEvent(QResizeEvent* event)
{
    // Resizing clears the surface, so only a real change of size does it.
    if (surface.width() != width() || surface.height() != height())
        surface.resize(width(), height());
    QWidget::resizeEvent(event);
}

void PaintBox::mousePressEvent(QMouseEvent* event)
{
    clickTracker.press(event->button(), rect().contains(recordButtonEvent(event)));
}

void PaintBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    recordButtonEvent(event);
    clickTracker.doubleClick(event->button());
}

void PaintBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (clickTracker.release(event->button(), rect().contains(recordButtonEvent(event))))
        emit clicked();
}
