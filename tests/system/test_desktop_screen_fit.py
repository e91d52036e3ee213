"""The window opens inside the screen's available area at any scale: at
QT_SCALE_FACTOR=2 on a 1280 x 1024 screen it is no larger than that area
and the form's scroll bars show the rest; at scale 1 it keeps its design
size of 992 x 578."""
import pytest

import a11y
import form

WINDOW_MANAGERS = pytest.mark.parametrize("window_manager", ["none", "openbox"], indirect=True)


def outer_rect(tovanel):
    """The window with the frame a window manager put around it."""
    x, y, w, h = tovanel.geometry()
    left, right, top, bottom = tovanel.screen.frame_extents(tovanel.window)
    return x - left, y - top, w + left + right, h + top + bottom


def form_scroll_bars(tovanel):
    """The orientations of the form's scroll bars that show (those of the
    two memos apart)."""
    shown = set()
    for bar in a11y.find_all(tovanel.frame, "scroll bar"):
        if _inside_memo(tovanel, bar):
            continue
        _, _, w, h = a11y.extents(bar)
        if a11y.has_state(bar, a11y.STATE_SHOWING) and w > 0 and h > 0:
            shown.add("horizontal" if w > h else "vertical")
    return shown


def _inside_memo(tovanel, node):
    parent = node.parent
    while parent is not None and parent != tovanel.frame:
        if parent.getRoleName() == "text":
            return True
        parent = parent.parent
    return False


@pytest.mark.screen(1280, 1024)
@WINDOW_MANAGERS
def test_window_at_scale_2_fits_the_available_area_and_scrolls(launch, screen):
    tovanel = launch(scale=2)
    tovanel.sync()
    x, y, w, h = outer_rect(tovanel)
    ax, ay, aw, ah = screen.work_area()
    print(f"scale 2: window {tovanel.geometry()}, with its frame {x},{y} {w}x{h}, available {ax},{ay} {aw}x{ah}")
    assert ax <= x and ay <= y and x + w <= ax + aw and y + h <= ay + ah, \
        f"the window {w}x{h} at {x},{y} leaves the available area {aw}x{ah} at {ax},{ay}"
    assert form_scroll_bars(tovanel) == {"horizontal", "vertical"}


@pytest.mark.screen(1280, 1024)
@WINDOW_MANAGERS
def test_window_at_scale_1_keeps_its_design_size(tovanel):
    tovanel.sync()
    print(f"scale 1: window {tovanel.geometry()}")
    assert tovanel.geometry()[2:] == form.DESIGN
    assert form_scroll_bars(tovanel) == set()
    # Smaller than its contents the form scrolls.
    tovanel.resize(600, 400)
    tovanel.wait(lambda: form_scroll_bars(tovanel) == {"horizontal", "vertical"},
                 what=lambda: f"both scroll bars at 600 x 400 (showing: {form_scroll_bars(tovanel)})")
