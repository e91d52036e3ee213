#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a window opens: at the size it has when it is first shown, its
// design size, wherever that fits into the screen's available area together
// with the window frame, otherwise as large as fits (the window's own scroll
// bars show the rest); centred on the screen and kept inside the available
// area. Later showings leave size and place alone.
//
// A window manager frames a window only once it is mapped. When the frame
// becomes known after the first showing, the window is placed once more with
// it, unless the user has pressed a key or a button in the window by then.
class WindowPlacement : public QObject {
    Q_OBJECT

public:
    explicit WindowPlacement(QWidget* window);

    // The client size: the design size, made smaller on an axis where it
    // and the frame do not fit into the available area.
    static QSize fittedSize(const QRect& available, const QMargins& frame, const QSize& design);
    // Top left corner of a window frame of the given size centred on the
    // screen, moved to 0 on an axis where the frame is larger.
    static QPoint centredPosition(const QRect& screen, const QSize& frame);
    // The centred position, moved into the available area on an axis where
    // the frame would reach outside it.
    static QPoint openingPosition(const QRect& screen, const QRect& available, const QSize& frame);
    // No margin of a frame is negative.
    static bool plausibleFrame(const QMargins& frame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place(const QMargins& frame);

    QWidget* window;
    QSize design;
    // The frame the window was last placed with.
    QMargins placedFrame;
    bool shown = false;
    // From the first showing until the frame is known or the user acts.
    bool opening = false;
};
