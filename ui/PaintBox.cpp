#include "PaintBox.h"

#include <QMouseEvent>
#include <QPainter>

#include "Color.h"

PaintBox::PaintBox(int width, int height, QWidget* parent)
    : QWidget(parent), surface(width, height)
{
    resize(width, height);
}

QImage PaintBox::image() const
{
    return QImage(reinterpret_cast<const uchar*>(surface.pixels()), surface.width(), surface.height(),
                  surface.width() * int(sizeof(std::uint32_t)), QImage::Format_RGB32);
}

void PaintBox::paintEvent(QPaintEvent*)
{
    surface.setBrushColor(mirror::clWhite);
    emit paint();
    QPainter painter(this);
    painter.drawImage(0, 0, image());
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
    clickTracker.press(event->button(), rect().contains(event->position().toPoint()));
}

void PaintBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    clickTracker.doubleClick(event->button());
}

void PaintBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (clickTracker.release(event->button(), rect().contains(event->position().toPoint())))
        emit clicked();
}
