"""The SVG of tovanel-render as an XML parser reads it: one svg element of
the drawing's size, the white background first, then shapes whose
coordinates are pixel centres and whose colours are the canvas's."""

import os
import subprocess
import tempfile
import xml.etree.ElementTree as ET

import pytest

PROGRAM = os.environ["TOVANEL_RENDER"]
SVG = "{http://www.w3.org/2000/svg}"
COLOURS = {"#000000", "#ffffff", "#ff0000", "#0000ff"}


def render(*arguments):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "m.svg")
        run = subprocess.run([PROGRAM, *arguments, "--svg", path], capture_output=True, text=True)
        with open(path, encoding="utf-8") as svg:
            return run.returncode, ET.parse(svg).getroot()


def is_centre(text):
    return (float(text) * 2) % 2 == 1


@pytest.mark.parametrize(
    "arguments, width, height, status, mirror",
    [
        (["--focal", "100", "--rays", "50,100,150"], 601, 409, 0, True),
        (["--size", "240x160", "--focal", "25", "--rays", "-3,40,80,400", "--incoming-only"], 240, 160, 0, True),
        (["--focal", "64", "--rays", "10,204,300"], 601, 409, 1, True),
        # The paint fails after the frame, before the mirror.
        (["--focal", "0", "--rays", "10"], 601, 409, 1, False),
        (["--size", "0x0", "--focal", "100"], 0, 0, 0, False),
    ],
)
def test_svg_is_the_drawing_at_pixel_centres(arguments, width, height, status, mirror):
    code, root = render(*arguments)
    assert code == status
    assert root.tag == SVG + "svg"
    assert root.get("width") == str(width)
    assert root.get("height") == str(height)
    assert root.get("viewBox") == f"0 0 {width} {height}"

    background = root[0]
    assert background.tag == SVG + "rect"
    assert (background.get("x"), background.get("y")) == ("0", "0")
    assert (background.get("width"), background.get("height")) == (str(width), str(height))
    assert background.get("fill") == "#ffffff"

    shapes = [e for e in root.iter() if e.tag in (SVG + "line", SVG + "rect", SVG + "ellipse") and e is not background]
    for shape in shapes:
        assert shape.get("stroke") in COLOURS
        assert shape.get("fill", "#ffffff") in COLOURS
        if shape.tag == SVG + "line":
            assert all(is_centre(shape.get(a)) for a in ("x1", "y1", "x2", "y2"))
        elif shape.tag == SVG + "rect":
            assert is_centre(shape.get("x")) and is_centre(shape.get("y"))
    if width == 0:
        return
    # The frame: the whole drawing's outline through its outer pixels.
    frame = shapes[0]
    assert frame.tag == SVG + "rect"
    assert [frame.get(a) for a in ("x", "y", "width", "height")] == ["0.5", "0.5", str(width - 1), str(height - 1)]
    if mirror:
        # The focus dot: red, six pixels across, on the axis row.
        dots = [s for s in shapes if s.tag == SVG + "ellipse"]
        assert len(dots) == 1
        assert dots[0].get("fill") == "#ff0000"
        assert (dots[0].get("rx"), dots[0].get("ry")) == ("2.5", "2.5")
        lines = [s for s in shapes if s.tag == SVG + "line"]
        assert {line.get("stroke") for line in lines} == {"#000000", "#ff0000", "#0000ff"}
    else:
        assert len(shapes) == 1
