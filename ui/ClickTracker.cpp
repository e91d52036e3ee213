/*
 * Keeps one armed flag from left press to left release; every left release clears it, so a press
 * counts at most once.
 */
#include "ClickTracker.h"

void ClickTracker::press(Qt::MouseButton button, bool inside)
{
    if (button == Qt::LeftButton)
        armed = inside;
}

void ClickTracker::doubleClick(Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        armed = false;
}

bool ClickTracker::release(Qt::MouseButton button, bool inside)
{
    if (button != Qt::LeftButton)
        return false;
    const bool click = armed && inside;
    armed = false;
    return click;
}
