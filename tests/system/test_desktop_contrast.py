"""Every control stays readable under the desktop's theme, light or dark,
measured on the rendered pixels with WCAG's relative-luminance ratio: its
text at least 4.5:1 to its own background; the edges of the check and radio
indicators, buttons, spin box, memos and radio group, the mark of a ticked or
selected indicator and the spin box's arrows at least 3:1 to what lies
beside them. The drawing keeps its white background and black mirror under
either theme."""
import pytest

import a11y
import expected
from tovanel import BLACK, WHITE

THEMES = {
    "light": {},
    "dark": {"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark"},
}


def luminance(colour):
    def channel(c):
        c /= 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b)


def ratio(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def contrast(image):
    """(ratio, background, text): the background is the most common colour,
    the text the colour of greatest contrast to it among the others; 1.0
    when every pixel has the background's colour."""
    colours = image.colours()
    background = colours.most_common(1)[0][0]
    best = max(colours, key=lambda c: ratio(c, background))
    return ratio(best, background), background, best


# Where each control draws its text, as a rectangle inside its extents:
# clear of frames, the check and radio indicators, the spin arrows, the log's
# scroll bar, and the link that lies on the description.
def inside(left=0, top=0, right=0, bottom=0):
    def region(tovanel, rect):
        x, y, w, h = rect
        return x + left, y + top, w - left - right, h - top - bottom
    return region


def group_title(tovanel, rect):
    # The caption line above the items.
    x, y, w, _ = rect
    first = tovanel.extents("radio button", "Incoming Ray")
    return x, y, w, first[1] - y


def description(tovanel, rect):
    x, y, w, _ = rect
    link = tovanel.extents("link", "this Kestrova web page")
    return x + 3, y + 3, w - 6, link[1] - y - 6


def calculation_log(tovanel, rect):
    x, y, w, h = rect
    bar = [tovanel.to_screen(a11y.extents(n)) for n in a11y.find_all(tovanel.control("text", "Calculation log"),
                                                                      "scroll bar")]
    right = min((b[0] for b in bar if b[2] > 0), default=x + w)
    return x + 3, y + 3, right - x - 6, h - 6


CONTROLS = [
    ("label", "Click to display a ray at that vertical offset", inside()),
    ("label", "Focal length", inside()),
    ("push button", "New Parabola", inside(4, 4, 4, 4)),
    ("check box", "Show tangent and normal lines", inside(left=20)),
    ("check box", "Show calculations", inside(left=20)),
    ("radio button", "Incoming Ray", inside(left=20)),
    ("radio button", "Ray + Reflected", inside(left=20)),
    ("panel", "Lines to draw when image is clicked", group_title),
    ("text", "Description", description),
    ("text", "Calculation log", calculation_log),
    ("spin button", "Focal length", inside(3, 3, 18, 3)),
    ("link", "Tovanel by the Tovanel developers - visit the home page", inside()),
    ("link", "this Kestrova web page", inside()),
]


@pytest.fixture(params=list(THEMES))
def themed(request, launch):
    return launch(env=THEMES[request.param])


@pytest.mark.parametrize("role,name,region", CONTROLS, ids=[f"{r}:{n}" for r, n, _ in CONTROLS])
def test_control_text_has_contrast_to_its_background(themed, role, name, region):
    themed.sync()
    x, y, w, h = region(themed, themed.extents(role, name))
    assert w > 0 and h > 0, f"no room for the text of {role} {name!r}: {w}x{h}"
    value, background, text = contrast(themed.screen.capture(x, y, w, h))
    print(f"{role} {name!r}: #{text:06X} on #{background:06X}, {value:.2f}:1")
    assert value >= 4.5, f"{role} {name!r}: text #{text:06X} on #{background:06X} has a contrast of {value:.2f}:1"


def test_drawing_keeps_white_background_and_black_mirror(themed):
    image = themed.await_pixel(expected.mirror_column(100, 50), 50, BLACK, "the mirror")
    colours = image.image.colours()
    assert colours.most_common(1)[0][0] == 0xFFFFFF, "the drawing's background is not white"
    assert image.hex(200, 100) == WHITE
    assert image.hex(300, expected.AXIS) == BLACK


# --- the edges and marks of the controls -------------------------------------

def pixel(image, x, y):
    r, g, b = image.rgb(x, y)
    return (r << 16) | (g << 8) | b


def crossing(screen, start, end):
    """(ratio, background, edge) along a row or column of the screen from a
    pixel of the background at `start` to `end`: the edge is the colour of
    greatest contrast to the background that the line meets."""
    (x0, y0), (x1, y1) = start, end
    image = screen.capture(min(x0, x1), min(y0, y1), abs(x1 - x0) + 1, abs(y1 - y0) + 1)
    line = [pixel(image, x - image.x, y - image.y)
            for x, y in zip(_steps(x0, x1, y0, y1, 0), _steps(x0, x1, y0, y1, 1))]
    background = line[0]
    edge = max(line[1:], key=lambda c: ratio(c, background))
    return ratio(edge, background), background, edge


def _steps(x0, x1, y0, y1, axis):
    a0, a1 = (x0, x1) if axis == 0 else (y0, y1)
    n = max(abs(x1 - x0), abs(y1 - y0))
    step = (a1 > a0) - (a1 < a0)
    return [a0 + i * step for i in range(n + 1)]


def side_crossings(rect, gap=3, depth=2):
    """Into a rectangle at the middles of its sides, from `gap` pixels
    outside to `depth` inside."""
    x, y, w, h = rect
    cx, cy, right, bottom = x + w // 2, y + h // 2, x + w - 1, y + h - 1
    return [((x - gap, cy), (x + depth, cy)), ((right + gap, cy), (right - depth, cy)),
            ((cx, y - gap), (cx, y + depth)), ((cx, bottom + gap), (cx, bottom - depth))]


def weakest(screen, crossings):
    return min((crossing(screen, a, b) for a, b in crossings), key=lambda m: m[0])


def mark(image, strokes=4):
    """(ratio, background, mark) in an image: the background is the most
    common colour, the mark the one of greatest contrast to it in at least
    `strokes` pixels, so that an anti-aliased pixel or two do not count."""
    colours = image.colours()
    background = colours.most_common(1)[0][0]
    seen = 0
    for colour in sorted(colours, key=lambda c: ratio(c, background), reverse=True):
        seen += colours[colour]
        if seen >= strokes:
            return ratio(colour, background), background, colour
    return 1.0, background, background


def indicator_box(tovanel, role, name):
    """The check or radio indicator of a control on the screen, as (x, y, w,
    h): the pixels unlike the face across the control's middle row from its
    left edge, and up and down the middle column of those. An anti-aliased
    pixel of the mark may have the face's colour: the box ends only where two
    pixels in a row have it."""
    x, y, w, h = tovanel.extents(role, name)
    image = tovanel.screen.capture(x - 3, y - 3, 26, h + 6)
    face = image.colours().most_common(1)[0][0]

    def run(cx, cy, dx, dy):
        last, faces = (cx, cy), 0
        while faces < 2 and 0 <= cx + dx < image.width and 0 <= cy + dy < image.height:
            cx, cy = cx + dx, cy + dy
            faces = faces + 1 if pixel(image, cx, cy) == face else 0
            if not faces:
                last = cx, cy
        return last

    row = image.height // 2
    left = next((c for c in range(image.width) if pixel(image, c, row) != face), None)
    assert left is not None, f"{role} {name!r}: no indicator unlike the face #{face:06X}"
    right = run(left, row, 1, 0)[0]
    middle = (left + right) // 2
    top, bottom = run(middle, row, 0, -1)[1], run(middle, row, 0, 1)[1]
    return image.x + left, image.y + top, right - left + 1, bottom - top + 1


INDICATORS = [
    ("check box", "Show tangent and normal lines"),
    ("check box", "Show calculations"),
    ("radio button", "Incoming Ray"),
    ("radio button", "Ray + Reflected"),
]


def set_state(tovanel, role, name, on):
    if tovanel.checked(role, name) == on:
        return
    if role == "check box":
        tovanel.toggle(name)
    else:
        other = next(n for r, n in INDICATORS if r == role and n != name)
        tovanel.select(name if on else other)
    assert tovanel.checked(role, name) == on


@pytest.mark.parametrize("state", ["on", "off"])
@pytest.mark.parametrize("role,name", INDICATORS, ids=[f"{r}:{n}" for r, n in INDICATORS])
def test_indicator_edge_and_state_have_contrast(themed, role, name, state):
    set_state(themed, role, name, state == "on")
    themed.sync()

    def shown():
        # The box, once its inside shows the state: a mark when on, none off.
        box = indicator_box(themed, role, name)
        x, y, w, h = box
        inset = 2 if role == "check box" else w * 3 // 10
        inside = mark(themed.screen.capture(x + inset, y + inset, w - 2 * inset, h - 2 * inset))
        return (box, inside) if (inside[0] >= 3) == (state == "on") else None

    box, (value, fill, colour) = themed.wait(shown, what=f"{role} {name!r} showing {state}")
    print(f"{role} {name!r} {state}: box {box[2]}x{box[3]}, mark #{colour:06X} on #{fill:06X}, {value:.2f}:1")
    if state == "off":
        assert value < 1.5, f"{role} {name!r} off: the empty box shows #{colour:06X} on #{fill:06X}"
    # The pixel beside the box is the face; further out may lie a focus frame.
    value, face, edge = weakest(themed.screen, side_crossings(box, gap=1))
    print(f"{role} {name!r} {state}: edge #{edge:06X} on #{face:06X}, {value:.2f}:1")
    assert value >= 3, f"{role} {name!r} {state}: the edge #{edge:06X} on #{face:06X} has {value:.2f}:1"


def group_crossings(tovanel, rect):
    """Into the radio group's frame: at the left, right and bottom edges
    beside the second item, and down the column between the title's end and
    the right edge, from the face above the frame to the second item."""
    x, y, w, h = rect
    second = tovanel.extents("radio button", "Ray + Reflected")[1]
    middle, right, bottom = (second + y + h - 1) // 2, x + w - 1, y + h - 1
    return [((x - 3, middle), (x + 2, middle)), ((right + 3, middle), (right - 2, middle)),
            ((x + w // 2, bottom + 3), (x + w // 2, bottom - 2)), ((right - 16, y), (right - 16, second))]


FRAMES = [
    ("push button", "New Parabola", side_crossings),
    ("spin button", "Focal length", side_crossings),
    ("text", "Description", side_crossings),
    ("text", "Calculation log", side_crossings),
    ("panel", "Lines to draw when image is clicked", None),
]


@pytest.mark.parametrize("role,name,crossings", FRAMES, ids=[f"{r}:{n}" for r, n, _ in FRAMES])
def test_control_edge_has_contrast_to_the_face(themed, role, name, crossings):
    themed.sync()
    rect = themed.extents(role, name)
    lines = crossings(rect) if crossings else group_crossings(themed, rect)
    value, face, edge = weakest(themed.screen, lines)
    print(f"{role} {name!r}: edge #{edge:06X} on #{face:06X}, {value:.2f}:1")
    assert value >= 3, f"{role} {name!r}: the edge #{edge:06X} on #{face:06X} has {value:.2f}:1"


def test_spin_arrows_have_contrast_to_their_buttons(themed):
    themed.sync()
    x, y, w, h = themed.extents("spin button", "Focal length")
    # Inside the frame and the line before the buttons: the up button's
    # face over the middle, the down button's below it.
    for which, top, bottom in (("up", y + 4, y + h // 2), ("down", y + h // 2 + 1, y + h - 4)):
        value, face, arrow = mark(themed.screen.capture(x + w - 14, top, 12, bottom - top))
        print(f"{which} arrow #{arrow:06X} on #{face:06X}, {value:.2f}:1")
        assert value >= 3, f"the {which} arrow #{arrow:06X} on #{face:06X} has {value:.2f}:1"
