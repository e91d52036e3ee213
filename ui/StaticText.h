#pragma once

#include <QLabel>

#include "ClickTracker.h"

// A text label that reports a left click on it, used for the two links.
// It takes no keyboard focus.
class StaticText : public QLabel {
    Q_OBJECT

public:
    explicit StaticText(const QString& text, QWidget* parent = nullptr);

    // Follows the link as a click does, for a screen reader's press action.
    void activate();

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ClickTracker clickTracker;
};
