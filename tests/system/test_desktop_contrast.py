"""Every control's text stays readable under the desktop's theme, light or
dark: a contrast of at least 4.5:1 (WCAG's relative-luminance ratio) to its
own background, measured on the rendered pixels. The drawing keeps its white
background and black mirror under either theme."""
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
