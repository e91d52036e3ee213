"""The left button pressed in the description's selection and the pointer
just outside its text, when a failing paint opens the error box: the
description's scrolling timer, which follows the pointer while the button
is held, must not start a drag of the text once the pointer has moved away,
for that drag would take every input the box gets. The box closes with
Return as always."""
import time

import pytest

from test_desktop_expose import cover_and_uncover

WINDOW_MANAGERS = pytest.mark.parametrize("window_manager", ["none", "openbox"], indirect=True)
ZERO_DIVIDE = "Floating point division by zero."


@WINDOW_MANAGERS
def test_an_error_box_over_a_held_press_still_closes(tovanel, window_manager):
    screen = tovanel.screen
    tovanel.type_focal("0")
    x, y, w, h = tovanel.extents("text", "Description")
    screen.click(x + 40, y + 40)
    screen.key("ctrl+a")
    tovanel.sync()
    # The press lies in the selection, a few pixels from the right edge; the
    # move leaves the text by less than the drag distance. The release comes
    # while the box is up, which keeps the window from hearing it.
    screen.move(x + w - 5, y + 10)
    screen.press()
    screen.move(x + w + 1, y + 10)
    tovanel.sync()
    cover_and_uncover(tovanel)
    tovanel.wait(tovanel.boxes, what="the error box of the failing paint")
    screen.release()
    screen.move(x - 400, y + 300)
    time.sleep(1.0)
    boxes = tovanel.boxes()
    assert len(boxes) == 1 and ZERO_DIVIDE in boxes[0][1], f"the boxes open: {boxes}"
    window = tovanel.wait(tovanel.other_windows, what="the error box on the screen")
    screen.focus(window[0])
    screen.key("Return")
    tovanel.wait(lambda: not tovanel.boxes() and not tovanel.other_windows(), timeout=10,
                 what="the error box closing on Return")
