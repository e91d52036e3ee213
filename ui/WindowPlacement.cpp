/*
 * Sizes and positions a window by watching its events. The first Show event fixes the design size,
 * and place() resizes and moves the window using the static functions, which work from their
 * arguments alone. The filter then also watches the native window handle, where a move, resize or
 * expose can reveal a changed frame. The first plausible new frame causes one more placement and
 * ends the watch, as does a key or button press.
 */
#include "WindowPlacement.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

WindowPlacement::WindowPlacement(QWidget* window) : QObject(window), window(window)
{
    // The window is also this object's parent and so deletes it.
    window->installEventFilter(this);
}

QSize WindowPlacement::fittedSize(const QRect& available, const QMargins& frame, const QSize& design)
{
    const int width = available.width() - frame.left() - frame.right();
    const int height = available.height() - frame.top() - frame.bottom();
    // Neither side falls below 1 pixel. With 1024 by 768 available, a frame of 4 left, right and
    // below and 28 above, and a design of 800 by 800, the result is 800 by 736.
    return {std::max(1, std::min(design.width(), width)), std::max(1, std::min(design.height(), height))};
}

QPoint WindowPlacement::centredPosition(const QRect& screen, const QSize& frame)
{
    return {screen.left() + std::max(0, (screen.width() - frame.width()) / 2),
            screen.top() + std::max(0, (screen.height() - frame.height()) / 2)};
}

QPoint WindowPlacement::openingPosition(const QRect& screen, const QRect& available, const QSize& frame)
{
    const QPoint centred = centredPosition(screen, frame);
    // The start of the area is applied last, so it wins when the frame is too large: size 720 in
    // an area from 0 to 700 gives at most -20, then 0, keeping the top left corner visible.
    const auto inside = [](int at, int size, int start, int length) {
        return std::max(start, std::min(at, start + length - size));
    };
    return {inside(centred.x(), frame.width(), available.left(), available.width()),
            inside(centred.y(), frame.height(), available.top(), available.height())};
}

bool WindowPlacement::plausibleFrame(const QMargins& frame)
{
    return frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0 && frame.bottom() >= 0;
}

void WindowPlacement::place(const QMargins& frame)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    // eventFilter() compares later frames with this one, so an unchanged frame does not place the
    // window again.
    placedFrame = frame;
    // A window manager that has just started may not have published its
    // work area yet: an empty one is the whole screen.
    const QRect available = screen->availableGeometry().isEmpty() ? screen->geometry() : screen->availableGeometry();
    const QSize client = fittedSize(available, frame, design);
    window->resize(client);
    // The size is read back because the window's minimum size can make it larger than requested.
    const QSize outer = window->size().grownBy(frame);
    window->move(openingPosition(screen->geometry(), available, outer));
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window && event->type() == QEvent::Show && !shown) {
        shown = true;
        opening = true;
        // Must be read before place() changes the size, since a second placement starts from the
        // design size again.
        design = window->size();
        QWindow* handle = window->windowHandle();
        const QMargins frame = handle ? handle->frameMargins() : QMargins();
        place(plausibleFrame(frame) ? frame : QMargins());
        if (handle)
            handle->installEventFilter(this);
    } else if (opening && watched == window->windowHandle()) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
            opening = false;
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Expose:
            // While a window manager reparents the window, the frame can read
            // as negative for a moment; only a real frame places it again.
            if (const QMargins frame = window->windowHandle()->frameMargins();
                frame != placedFrame && plausibleFrame(frame)) {
                // Cleared first, so that events raised by this placement cannot start another.
                opening = false;
                place(frame);
            }
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
