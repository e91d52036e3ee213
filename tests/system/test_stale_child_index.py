"""A screen reader that counted the children of the window's scroll area
while its scroll bars showed, and asks for the last of them after the
window grew and the bars went: the program answers with no child and goes
on. Qt's own interface of the scroll area read past its list there, and
the program ended with SIGSEGV (found by the monkey under openbox, right
after a resize)."""
import pytest

import a11y

WINDOW_MANAGERS = pytest.mark.parametrize("window_manager", ["none", "openbox"], indirect=True)


def scroll_area(tovanel):
    """The frame's one child, a filler: the scroll area, whose children are
    its viewport and the scroll bars that show."""
    assert tovanel.frame.childCount == 1, f"the frame has {tovanel.frame.childCount} children"
    return tovanel.frame.getChildAtIndex(0)


@WINDOW_MANAGERS
def test_a_child_counted_before_the_scroll_bars_went(tovanel, window_manager):
    _, _, width, height = tovanel.geometry()
    area = scroll_area(tovanel)
    for _ in range(3):
        tovanel.resize(width // 2, height // 2)
        tovanel.wait(lambda: area.childCount == 3, what="the scroll area with both scroll bars")
        counted = area.childCount
        tovanel.resize(width, height)
        tovanel.wait(lambda: area.childCount == 1, what="the scroll area without scroll bars")
        for index in range(1, counted):
            try:
                child = area.getChildAtIndex(index)
            except a11y.GLib.GError:
                child = None
            tovanel.check()
            assert child is None, f"child {index} of {area.childCount}: {child}"
    tovanel.sync()
    tovanel.check()
