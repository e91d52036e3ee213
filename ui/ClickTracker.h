#pragma once

#include <Qt>

// The click rule of a control: a click is a left press inside the control
// followed by a left release inside it. The press that ends a double click
// arrives as a double-click event; the release after it is no click, so a
// double click counts once.
class ClickTracker {
public:
    void press(Qt::MouseButton button, bool inside);
    void doubleClick(Qt::MouseButton button);
    // True when this release completes a click.
    bool release(Qt::MouseButton button, bool inside);

private:
    bool armed = false;
};
