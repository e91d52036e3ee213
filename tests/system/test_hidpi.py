"""At a device pixel ratio of 2 (QT_SCALE_FACTOR=2): the window twice its
size in screen pixels, every drawing pixel a sharp 2 x 2 block, and a click
on either screen row of a drawing row puts the ray on that drawing row."""
import pytest

import expected
from tovanel import BLACK, RED, WHITE
import form

SCALE = 2


@pytest.fixture
def scaled(launch):
    return launch(scale=SCALE)


@pytest.mark.screen(2560, 1600)
@pytest.mark.parametrize("window_manager", ["none", "openbox"], indirect=True)
def test_drawing_pixels_are_sharp_blocks_and_clicks_hit_their_row(scaled):
    assert scaled.geometry()[2:] == (form.DESIGN[0] * SCALE, form.DESIGN[1] * SCALE)

    image = scaled.await_pixel(expected.mirror_column(100, 50), 50, BLACK, "the mirror at start")
    assert image.hex(*expected.focus_dot(100)) == RED
    assert image.hex(300, expected.AXIS) == BLACK
    assert image.hex(200, 100) == WHITE
    assert image.blurred_block() is None

    ox, oy, _, _ = scaled.drawing_rect()
    column = ox + 300 * SCALE
    # The screen row just above the drawing, which QCursor::pos() reads as
    # drawing row 0, is no click on the drawing.
    scaled.screen.click(column, oy - 1)
    # (drawing row, which of its screen rows): the lower one reads as the
    # next row through QCursor::pos().
    clicks = [(101, SCALE - 1), (407, SCALE - 1), (250, 0)]
    for n, (row, sub) in enumerate(clicks, 1):
        scaled.screen.click(column, oy + row * SCALE + sub)
        scaled.wait_drawn(rays=n, what=f"a click on screen row {sub} of drawing row {row}")
    image = scaled.await_pixel(200, 250, RED, "the ray of drawing row 250")
    for row, _ in clicks:
        assert image.hex(200, row) == RED, f"no ray on drawing row {row}"
        for neighbour in (row - 1, row + 1):
            assert image.hex(200, neighbour) != RED, f"a ray on drawing row {neighbour}"
    assert image.hex(200, 0) == BLACK, "the frame's top row is covered"
    assert image.blurred_block() is None
    assert scaled.log() == expected.log_text(100, [row for row, _ in clicks])
