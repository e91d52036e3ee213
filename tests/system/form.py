"""The window's design as the program builds it, from the one file that
holds it (ui/form/window.json): the window's size and the drawing's."""
import json
import pathlib

_FORM = json.loads((pathlib.Path(__file__).resolve().parents[2] / "ui" / "form" / "window.json").read_text())

DESIGN = tuple(_FORM["window"]["size"])
DRAWING = tuple(next(c for c in _FORM["controls"] if c["name"] == "PaintBox1")["rect"][2:])
