"""The program under abuse in a real X server, without and with a window
manager: it survives, keeps answering, draws what the reference model says
and reports every failing paint by exactly one error box.

TOVANEL_ABUSE_SEED replaces the fixed seed of the random clicks."""
import os
import random

import pytest

import expected
from selection import SelectionOwner
from tovanel import BLACK, BLUE, RED, WHITE
import form

WINDOW_MANAGERS = pytest.mark.parametrize("window_manager", ["none", "openbox"], indirect=True)
# A tall screen, so that the cursor can stand far above and below the drawing.
TALL = pytest.mark.screen(1280, 4000)
SEED = int(os.environ.get("TOVANEL_ABUSE_SEED", "4711"))

W, H, K, VERTEX = expected.WIDTH, expected.HEIGHT, expected.AXIS, expected.VERTEX
TANGENTS, CALCULATIONS = "Show tangent and normal lines", "Show calculations"
INCOMING, REFLECTED = "Incoming Ray", "Ray + Reflected"
NEW = ("push button", "New Parabola")
# A pixel of the tangent of a ray on the axis row: the vertical line X = VERTEX.
AXIS_TANGENT = (VERTEX, 150)
ZERO_DIVIDE = expected.fault_message(0, [])


def moved_click(tovanel, x, y, screen_row):
    """A click inside the drawing at (x, y) that the program handles only
    after the cursor has moved to `screen_row`, as when the mouse moves on
    while the program is busy: the program is stopped meanwhile."""
    screen = tovanel.screen
    ox, oy, _, _ = tovanel.drawing_rect()
    tovanel.pause()
    try:
        screen.move(ox + x, oy + y)
        screen.press()
        screen.release()
        # Only once the pointer moves again did the buttons go through at
        # this place; a window manager that focuses on click holds it until
        # it has seen the press.
        screen.thaw(ox + x, oy + y)
        screen.move(ox + x, screen_row)
    finally:
        tovanel.resume()


def log_matches(tovanel, text):
    """A predicate for waiting until the log reads `text`, and a message
    that shows the first line where it does not."""
    def matches():
        return tovanel.log() == text

    def differs():
        have, want = tovanel.log().split("\n"), text.split("\n")
        for i, (a, b) in enumerate(zip(have, want)):
            if a != b:
                return f"log line {i + 1} is {a!r}, expected {b!r}"
        return f"the log has {len(have)} lines, expected {len(want)}"
    return matches, differs


def expect_log(tovanel, text, what):
    matches, differs = log_matches(tovanel, text)
    tovanel.wait(matches, what=lambda: f"{what}: {differs()}")


# --- clicks far outside -------------------------------------------------------

@TALL
@WINDOW_MANAGERS
def test_click_handled_with_the_cursor_far_away_takes_the_cursor_row(tovanel):
    # Without the tangents a ray far outside shows only as its reflected
    # ray, which runs from the mirror point outside to the axis and crosses
    # the drawing. The row where the button went down and up stays empty.
    assert tovanel.toggle(TANGENTS) is False
    _, oy, _, _ = tovanel.drawing_rect()
    rows = []
    for press_row, far_row in [(100, -600), (300, 1000)]:
        moved_click(tovanel, 300, press_row, oy + far_row)
        rows.append(far_row)
        tovanel.wait_drawn(rays=len(rows), what=f"the click handled on row {far_row}")
        column = expected.reflected_column(100, far_row, press_row)

        def crossed():
            image = tovanel.capture_drawing()
            return image if any(image.hex(column + dx, press_row) == RED for dx in range(-2, 3)) else None
        image = tovanel.wait(crossed, what=f"the reflected ray of row {far_row} crossing row {press_row} "
                             f"near column {column}")
        assert image.hex(200, press_row) == WHITE, f"the ray lies on the row of the press, {press_row}"
    expect_log(tovanel, expected.log_text(100, rows, tangent=False), "the log of the far rays")
    tovanel.toggle(TANGENTS)
    expect_log(tovanel, expected.log_text(100, rows), "the log with the tangents")
    tovanel.expect_quiet("far rays with the tangents")


# --- focal lengths through the clipboard --------------------------------------

# Each text and the focal length it reads as. A text that is no whole number
# in the signed 32-bit range reads as 0, after optional leading blanks, one
# sign, and "$" or "0x" for hexadecimal. Texts reading as 0 alternate with
# others, so that a paste that got lost shows as a wrong outcome.
PASTED = [
    ("abc", 0), ("2147483647", 2147483647),
    ("99999999999999999999", 0), ("-2147483648", -2147483648),
    ("0", 0), ("$7FFFFFFF", 2147483647),
    ("1e9", 0), ("  12", 12),
    ("2147483648", 0), ("0x40", 64),
    ("12 ", 0), ("+7", 7),
    ("-2147483649", 0), ("  -100", -100),
    ("\uff11\uff12", 0), ("1073741824", 1073741824),
    ("9" * 5000, 0), ("536870912", 536870912),
    ("-", 0), ("-1", -1),
    ("1.5", 0), ("100", 100),
]


def paste_focal(tovanel, text):
    """Pastes the text over the whole focal length with Ctrl+V."""
    offers = {"UTF8_STRING": text.encode(), "text/plain;charset=utf-8": text.encode()}
    with SelectionOwner(tovanel.screen.d.get_display_name(), offers):
        tovanel.focus_spin()
        tovanel.screen.key("ctrl+a", "ctrl+v")
        tovanel.wait(lambda: tovanel.spin_text() == text,
                     what=lambda: f"the pasted text in the focal length (it reads {tovanel.spin_text()[:40]!r})")


def shown(text):
    return repr(text) if len(text) <= 24 else f"{text[:12]!r}... ({len(text)} characters)"


def expect_failed_paint(tovanel, what):
    image = tovanel.capture_drawing()
    assert image.hex(300, K) == WHITE, f"{what}: the axis was drawn"
    assert image.hex(300, 0) == BLACK, f"{what}: no frame"


def expect_mirror(tovanel, focal, what, colour=BLACK):
    """The mirror for the focal length, its axis and its focus dot."""
    point = expected.curve_point(focal)
    assert point is not None, f"no row of the mirror for focal length {focal} lies in the drawing"
    image = tovanel.await_pixel(*point, colour, f"{what}: the mirror for focal length {focal}")
    assert image.hex(300, K) == BLACK, f"{what}: no axis"
    dot = expected.focus_dot(focal)
    if dot is not None:
        assert image.hex(*dot) == RED, f"{what}: no focus dot"
    return image


@WINDOW_MANAGERS
def test_pasted_and_typed_focal_lengths_draw_their_mirror_or_fail_once(tovanel):
    for text, focal in PASTED:
        what = f"pasted {shown(text)} (reads as {focal}), New Parabola"
        paste_focal(tovanel, text)
        tovanel.click_control(*NEW)
        if focal == 0:
            tovanel.expect_report(what, ZERO_DIVIDE)
            expect_failed_paint(tovanel, what)
            tovanel.expect_quiet(f"{what}, after its box was closed")
        else:
            tovanel.wait_drawn(focal=focal, rays=0, what=what)
            expect_mirror(tovanel, focal, what)
            expect_log(tovanel, expected.log_text(focal, []), what)
            tovanel.expect_quiet(what)

    # Typed, only digits and signs get through the keyboard.
    tovanel.focus_spin()
    tovanel.screen.key("ctrl+a")
    tovanel.screen.type("12abc")
    tovanel.wait(lambda: tovanel.spin_text() == "12", what=lambda: f"typed '12abc' reading '12', not "
                 f"{tovanel.spin_text()!r}")
    tovanel.click_control(*NEW)
    tovanel.wait_drawn(focal=12, rays=0, what="typed '12abc'")
    expect_mirror(tovanel, 12, "typed '12abc'")
    tovanel.expect_quiet("typed '12abc'")

    # An empty field reads as 0.
    tovanel.type_focal("")
    tovanel.click_control(*NEW)
    tovanel.expect_report("erased focal length, New Parabola", ZERO_DIVIDE)


# --- a thousand clicks ---------------------------------------------------------

class Clicker:
    """About 1,000 clicks of every kind from a fixed seed, with the rays they
    must add: inside the drawing, handled with the cursor far outside or
    just outside it, double clicks, clicks on the form beside it, drags
    that are no click, and an option changed every 97 clicks."""

    def __init__(self, tovanel, seed):
        self.t = tovanel
        self.screen = tovanel.screen
        self.random = random.Random(seed)
        self.rows = []      # every ray, in order
        self.inside = []    # rows of the clicks inside the drawing
        self.counts = dict(inside=0, moved=0, double=0, form=0, drag=0, options=0)
        self.options = dict(tangent=True, verbose=True, show_lines=1)
        self.last_press = None
        self.ox, self.oy, _, _ = tovanel.drawing_rect()
        self.top = tovanel.geometry()[1]

    def press_at(self, row):
        """A column and a row drawn (by `row`) until the place is not next
        to the last press: two presses close together within the
        double-click time would make a double click."""
        r = self.random
        while True:
            x = 1 + r.randrange(W - 2)
            y = row()
            if self.last_press is None or abs(x - self.last_press[0]) > 8 or abs(y - self.last_press[1]) > 8:
                self.last_press = (x, y)
                return x, y

    def ray(self, row):
        self.rows.append(row)
        self.t.wait_drawn(rays=len(self.rows), what=f"click {sum(self.counts.values())}: a ray on row {row}")

    def step(self, n):
        r = self.random
        kind = r.randrange(100)
        if kind < 55:
            x, y = self.press_at(lambda: r.randrange(H))
            self.t.click_drawing(x, y)
            self.inside.append(y)
            self.counts["inside"] += 1
            self.ray(y)
        elif kind < 84:
            x, y = self.press_at(lambda: r.randrange(H))
            if kind < 80:
                # Anywhere on the screen's rows outside the drawing.
                while True:
                    screen_row = r.randrange(self.screen.height)
                    if not self.oy <= screen_row < self.oy + H:
                        break
            else:
                screen_row = self.oy + r.choice([-3, -2, -1, H, H + 1, H + 2])
            moved_click(self.t, x, y, screen_row)
            self.counts["moved"] += 1
            self.ray(screen_row - self.oy)
        elif kind < 92:
            x, y = self.press_at(lambda: r.randrange(H))
            self.t.click_drawing(x, y, count=2)
            self.inside.append(y)
            self.counts["double"] += 1
            self.ray(y)
        elif kind < 96:
            # On the form just above or below the drawing: no ray.
            x, y = self.press_at(lambda: -1 - r.randrange(6) if r.randrange(2) else H + r.randrange(10))
            self.t.click_drawing(x, y)
            self.counts["form"] += 1
        else:
            # Pressed inside and released above the window, or pressed
            # outside and released inside: no click.
            inside = r.randrange(H)
            if r.randrange(2):
                x, _ = self.press_at(lambda: inside)
                start, end = (self.ox + x, self.oy + inside), (self.ox + x, self.top - 40)
            else:
                x, _ = self.press_at(lambda: -3)
                start, end = (self.ox + x, self.oy - 3), (self.ox + x, self.oy + inside)
            self.screen.move(*start)
            self.screen.press()
            self.screen.move(*end)
            self.screen.release()
            self.screen.thaw(*end)
            self.counts["drag"] += 1
        if n % 97 == 96:
            self.change_option()
        if n % 50 == 49:
            assert not self.t.boxes(), f"an error box after {n + 1} clicks at focal length 100"

    def change_option(self):
        which = self.counts["options"] % 4
        if which == 0:
            self.options["tangent"] = self.t.toggle(TANGENTS)
        elif which == 1:
            self.options["verbose"] = self.t.toggle(CALCULATIONS)
        else:
            self.t.select(INCOMING if which == 2 else REFLECTED)
            self.options["show_lines"] = 0 if which == 2 else 1
        self.counts["options"] += 1

    def restore_options(self):
        if not self.options["tangent"]:
            self.t.toggle(TANGENTS)
        if not self.options["verbose"]:
            self.t.toggle(CALCULATIONS)
        if self.options["show_lines"] != 1:
            self.t.select(REFLECTED)


def resize_round(tovanel, window_manager):
    """Down to 100 x 100 and through a few sizes back to the design size;
    returns once the drawing has been painted at the design size."""
    before = tovanel.geometry()
    for width, height in [(100, 100), (300, 150), (100, 100), (1200, 900)]:
        tovanel.resize(width, height)
    mark = tovanel.paint_mark()
    tovanel.resize(*form.DESIGN)
    tovanel.wait_painted(mark, "back at the design size")
    after = tovanel.geometry()
    # A window manager may move a window that grows past the screen's edge.
    if window_manager is None:
        assert after == before, f"after resizing the window is at {after}, before it was at {before}"


@TALL
@WINDOW_MANAGERS
def test_a_thousand_clicks_every_option_and_resizing(tovanel, window_manager):
    expect_mirror(tovanel, 100, "start-up")
    tovanel.expect_quiet("start-up")
    clicker = Clicker(tovanel, SEED)
    for n in range(1000):
        clicker.step(n)
    clicker.restore_options()
    print(f"seed {SEED}: {clicker.counts}, {len(clicker.rows)} rays")
    tovanel.wait_drawn(focal=100, rays=len(clicker.rows), what="after the clicks")
    expect_log(tovanel, expected.log_text(100, clicker.rows), "after 1,000 clicks")
    tovanel.expect_quiet("1,000 clicks at focal length 100")

    # Every click inside the drawing shows its incoming ray from the left
    # edge; the log above has every ray, from wherever it was handled.
    image = tovanel.capture_drawing()
    missing = sorted({y for y in clicker.inside if image.hex(5, y) != RED})
    assert not missing, f"no incoming ray on the rows {missing} clicked inside the drawing"

    resize_round(tovanel, window_manager)
    after = tovanel.capture_drawing()
    assert after.image.data == image.image.data, "the drawing differs after resizing down to 100 x 100 and back"
    tovanel.expect_quiet("resized to 100 x 100 and back with all rays")


# --- failing paints ------------------------------------------------------------

@WINDOW_MANAGERS
def test_failing_paints_are_reported_once_until_the_next_input(tovanel, window_manager):
    t = tovanel
    reports = []

    def report(what, focal, rays, show_lines=1):
        reports.append(what)
        t.expect_report(what, expected.fault_message(focal, points=rays, show_lines=show_lines))
        t.expect_quiet(f"{what}, after its box was closed")

    # Rays above and below the axis, then one on the axis row: at focal
    # length 100 its slope is not exactly 0.
    rays = [expected.ray(row, 100) for row in (30, 330, K)]
    for n, (_, row) in enumerate(rays, 1):
        t.click_drawing(300, row)
        t.wait_drawn(rays=n)
    expect_log(t, expected.log_text(100, points=rays), "rays at focal length 100")
    t.expect_quiet("a ray on the axis row at focal length 100")

    mark = t.paint_mark()
    t.type_focal("0")
    t.expect_quiet("focal length 0 typed")
    assert not t.screen.damaged_since(t.window, mark, t.drawing_in_window()), "typing painted the drawing"
    t.toggle(CALCULATIONS)
    report("focal length 0, Show calculations unticked", 0, rays)
    expect_failed_paint(t, "focal length 0")
    assert t.log() == "", "the log of a pass that failed at once, without the calculations"

    resize_round(t, window_manager)
    t.expect_quiet("resized after the report: the paints fail silently")

    # A mouse press that paints nothing makes the next failure worth
    # reporting; so does a key press.
    t.screen.click(*_blank_form(t))
    t.expect_quiet("a click on the blank form")
    resize_round(t, window_manager)
    report("resized after a click on the form", 0, rays)

    t.screen.focus(t.window)
    t.screen.key("End")
    t.expect_quiet("a key press in the window")
    resize_round(t, window_manager)
    report("resized after a key press", 0, rays)

    # Return on the box is no input to the window.
    resize_round(t, window_manager)
    t.expect_quiet("resized after the box was closed with Return")

    t.type_focal("64")
    t.expect_quiet("focal length 64 typed")
    t.toggle(CALCULATIONS)
    # Exactly zero slope on the axis row: the normal's slope divides by it.
    report("focal length 64 with a ray on the axis row, Show calculations ticked", 64, rays)
    expect_log(t, expected.log_text(64, points=rays), "the log up to the fault at focal length 64")
    resize_round(t, window_manager)
    t.expect_quiet("resized after the report at focal length 64")
    t.select(INCOMING)
    report("focal length 64, Incoming Ray", 64, rays, show_lines=0)
    expect_log(t, expected.log_text(64, points=rays, show_lines=0), "the log up to the fault, Incoming Ray")
    t.select(REFLECTED)
    report("focal length 64, Ray + Reflected", 64, rays)
    # The selected item again: no change, no paint; the press still counts.
    # Away from where it was selected: a second press there within the
    # double-click time reaches the program as a double click, no press.
    x, y, w, h = t.extents("radio button", REFLECTED)
    t.screen.click(x + w - 8, y + h // 2)
    t.expect_quiet("the selected radio item clicked again")
    resize_round(t, window_manager)
    report("resized after clicking the selected radio item", 64, rays)
    t.click_drawing(300, K, count=2)
    rays.append(expected.ray(K, 64))
    t.wait_drawn(rays=len(rays), what="a double click on the axis row")
    report("focal length 64, double click on the axis row", 64, rays)

    # Without the tangents the pass completes; their blue lines go.
    t.toggle(TANGENTS)
    t.await_pixel(*AXIS_TANGENT, WHITE, "the pass without tangents removing the tangent")
    expect_log(t, expected.log_text(64, points=rays, tangent=False), "the completed pass without tangents")
    t.expect_quiet("focal length 64, tangents off")
    t.toggle(TANGENTS)
    report("focal length 64, tangents on again", 64, rays)
    assert t.capture_drawing().hex(*AXIS_TANGENT) == BLUE, "no tangent of the axis row ray"

    t.type_focal("0")
    t.select(INCOMING)
    report("focal length 0 with rays, Incoming Ray", 0, rays, show_lines=0)
    t.select(REFLECTED)
    report("focal length 0 with rays, Ray + Reflected", 0, rays)

    # Focal length 64 from a clean start.
    t.click_control(*NEW)
    report("focal length 0, New Parabola", 0, [])
    t.type_focal("64")
    t.click_control(*NEW)
    t.wait_drawn(focal=64, rays=0, what="focal length 64, New Parabola")
    # The failed pass before left the pen as it was; white it is not.
    point = expected.curve_point(64)
    image = t.await_pixel(*point, WHITE, "the mirror for focal length 64", negate=True)
    assert image.hex(300, K) != WHITE, "no axis at focal length 64"
    t.expect_quiet("focal length 64, New Parabola, no ray")
    t.click_drawing(300, K)
    t.wait_drawn(rays=1, what="one ray on the axis row")
    report("focal length 64, one ray on the axis row", 64, [expected.ray(K, 64)])
    image = t.capture_drawing()
    assert image.hex(300, K) == RED, "no incoming ray on the axis row"
    assert image.hex(*AXIS_TANGENT) == BLUE, "no tangent of the axis row ray"

    # A completed pass with a ray leaves the pen black; the next pass draws
    # the mirror black.
    t.type_focal("100")
    t.click_drawing(300, 300)
    t.wait_drawn(focal=100, rays=2, what="a ray on row 300 at focal length 100")
    t.await_pixel(200, 300, RED, "the ray on row 300")
    t.click_control(*NEW)
    t.wait_drawn(focal=100, rays=0, what="New Parabola at focal length 100")
    t.await_pixel(200, 300, WHITE, "New Parabola clearing the drawing")
    image = t.await_pixel(expected.mirror_column(100, 50), 50, BLACK, "the mirror for focal length 100")
    assert image.hex(*expected.focus_dot(100)) == RED
    assert image.hex(200, 100) == WHITE
    t.expect_quiet("focal length 100, New Parabola")
    assert t._main_window() is not None, "the window can no longer be found"
    print(f"{len(reports)} failing paints reported, each by exactly one box")


def _blank_form(t):
    """A point of the form between the drawing and the log, where a click
    reaches no control."""
    dx, dy, dw, dh = t.drawing_rect()
    mx, my, mw, mh = t.extents("text", "Calculation log")
    return (dx + dw + mx) // 2, my + mh // 2
