"""Quick presses that each fail: with focal length 0, New Parabola fails
at once. The first press's report waits for the event loop, and the
presses that came with it must not be taken while it waits, as none are
while the box is up. Each would otherwise run its failing handler and open
a box of its own over the first, and the boxes under the newest take no
keys. One box opens, Return closes it, and the window then takes input
again."""
import pytest

WINDOW_MANAGERS = pytest.mark.parametrize("window_manager", ["none", "openbox"], indirect=True)
ZERO_DIVIDE = "Floating point division by zero."


@WINDOW_MANAGERS
def test_quick_presses_on_a_failing_drawing_open_one_box(tovanel, window_manager):
    tovanel.type_focal("0")
    tovanel.click_control("push button", "New Parabola")
    tovanel.expect_report("New Parabola with focal length 0", ZERO_DIVIDE)
    x, y = tovanel.centre("push button", "New Parabola")
    for count in (2, 3, 2, 3):
        tovanel.screen.click(x, y, count=count)
        tovanel.expect_report(f"{count} quick clicks on New Parabola", ZERO_DIVIDE)
        tovanel.screen.key(*["space"] * count)
        tovanel.expect_report(f"{count} quick presses of Space on New Parabola", ZERO_DIVIDE)
        tovanel.click_drawing(300, 100, count=count)
        tovanel.expect_report(f"{count} quick clicks on the drawing", ZERO_DIVIDE)
    tovanel.expect_quiet("the boxes closed")
    tovanel.type_focal("100")
    tovanel.click_control("push button", "New Parabola")
    tovanel.wait_drawn(focal=100, rays=0, what="the mirror of focal length 100 after the boxes")
