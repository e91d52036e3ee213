"""The program in a real X server: the window at its design size in the
middle of the screen, and a click on the drawing that draws the ray to the
mirror where the reference model puts it."""
import pytest

import expected
from tovanel import BLACK, RED, WHITE
import form

WINDOW_MANAGERS = pytest.mark.parametrize("window_manager", ["none", "openbox"], indirect=True)


def assert_centred(tovanel, screen, window_manager):
    x, y, width, height = tovanel.geometry()
    assert (width, height) == form.DESIGN
    centred = ((screen.width - width) // 2, (screen.height - height) // 2)
    if window_manager is None:
        assert (x, y) == centred
    else:
        # The program centres before the window manager has told it how
        # large its frame is; the frame may shift the window by its size.
        left, right, top, bottom = screen.frame_extents(tovanel.window)
        assert abs(x - centred[0]) <= left + right and abs(y - centred[1]) <= top + bottom, \
            f"window at {x},{y}, centred would be {centred}, frame {left, right, top, bottom}"


@WINDOW_MANAGERS
def test_window_opens_at_design_size_centred(tovanel, screen, window_manager):
    assert_centred(tovanel, screen, window_manager)
    assert tovanel.drawing_rect()[2:] == (expected.WIDTH, expected.HEIGHT)
    assert tovanel.drawing_name() == (100, 0)


@WINDOW_MANAGERS
def test_click_on_row_100_draws_ray_mirror_and_focus(tovanel, window_manager, pytestconfig):
    mirror50 = (expected.mirror_column(100, 50), 50)
    image = tovanel.await_pixel(*mirror50, BLACK, "the mirror at start")
    assert image.hex(*expected.focus_dot(100)) == RED
    assert image.hex(200, 100) == WHITE

    tovanel.click_drawing(300, 100)
    tovanel.wait_drawn(focal=100, rays=1, what="a click on row 100")
    image = tovanel.await_pixel(200, 100, RED, "the incoming ray of row 100")
    # The ray runs from the left edge to the mirror, on its row only.
    end = expected.mirror_column(100, 100)
    assert image.hex(end - 4, 100) == RED, "the ray stops short of the mirror"
    assert image.hex(200, 99) == WHITE
    assert image.hex(200, 101) == WHITE
    assert image.hex(*mirror50) == BLACK
    assert image.hex(*expected.focus_dot(100)) == RED
    assert tovanel.log() == expected.log_text(100, [100])

    rows = [100]
    for row in (30, 330):
        tovanel.click_drawing(300, row)
        rows.append(row)
        tovanel.wait_drawn(rays=len(rows), what=f"a click on row {row}")
        tovanel.await_pixel(200, row, RED, f"the incoming ray of row {row}")
    assert tovanel.log() == expected.log_text(100, rows)

    # Long after the window manager told the frame: still in place.
    assert_centred(tovanel, tovanel.screen, window_manager)

    path = pytestconfig.getoption("--screenshot")
    if path and window_manager is None:
        # Clear of the drawing, so that no cursor shows on the picture.
        x, y, width, height = tovanel.geometry()
        tovanel.screen.move(x + width - 5, y + 5)
        tovanel.screen.capture(x, y, width, height).save_png(path)
    tovanel.check()
