"""What the drawing and the log must show, asked of the project's exact
reference model (tests/reference/mirror_log.py); the mirror's arithmetic is
not repeated here."""
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "reference"))
import mirror_log as reference  # noqa: E402
import form  # noqa: E402

# The drawing's size at the window's design layout.
WIDTH, HEIGHT = form.DRAWING


def _model(focus):
    return reference.mirror_lines(WIDTH, HEIGHT, focus)[0]


# The vertex column and the axis row, which do not depend on the focal length.
VERTEX, AXIS = _model(1)[:2]


def mirror_column(focus, row):
    """The column the program puts the mirror (and a ray's end) at on a row."""
    return reference.column(_model(focus), row)


def curve_point(focus):
    """A pixel (column, row) of the mirror's upper half well inside the
    drawing and clear of the axis and the focus dot: the one farthest from
    the axis. None when no row of the upper half lies inside."""
    model = _model(focus)
    for row in range(1, AXIS - 4):
        column = reference.column(model, row)
        if 2 <= column <= WIDTH - 3:
            return column, row
    return None


def focus_dot(focus):
    """A pixel of the focus dot's red fill: the dot's lower half, below the
    axis that is drawn over its middle row. None when it lies off the
    drawing."""
    column = VERTEX - focus - 1
    return (column, AXIS + 1) if 2 <= column <= WIDTH - 3 else None


def ray(row, focus):
    """The point (x, y) of a ray clicked on a row while the mirror had this
    focal length: a ray keeps it when the focal length changes."""
    return mirror_column(focus, row), row


def session(focus, rows=(), show_lines=1, tangent=True, verbose=True, points=None):
    """(log lines, fault) of a paint pass with rays on these rows (or at
    these points): the lines the log shows afterwards and the fault that
    ended the pass, or None."""
    lines, fault = reference.session_until_fault(WIDTH, HEIGHT, focus, list(rows), show_lines, tangent,
                                                 points=points)
    return (lines if verbose else []), fault


def log_text(focus, rows=(), show_lines=1, tangent=True, verbose=True, points=None):
    return "\n".join(session(focus, rows, show_lines, tangent, verbose, points)[0])


def ray_block(focus, row):
    """The log lines of one ray clicked on a row, which do not depend on the
    other rays."""
    model = session(focus)[0]
    return session(focus, [row])[0][len(model):]


def fault_message(focus, rows=(), show_lines=1, tangent=True, points=None):
    """The text of the error box for a pass that fails; the box ends the
    model's message with a full stop."""
    fault = session(focus, rows, show_lines, tangent, points=points)[1]
    assert fault is not None, f"the pass at focal length {focus} with rays {rows or points} completes"
    return f"{fault}."


def crossing(focus, row):
    """(column, row) where the reflected ray of a ray on `row` meets the axis
    row, as the reference's log of that ray says."""
    model = _model(focus)
    lines = reference.ray_lines(model, reference.column(model, row), row, 1, False)
    for line in lines:
        m = re.fullmatch(r"\s*Crosses X axis at \((-?\d+),(-?\d+)\)", line)
        if m:
            return int(m.group(1)), int(m.group(2))
    raise AssertionError(f"no crossing in the reference log of a ray on row {row}")


def reflected_column(focus, ray_row, row):
    """The column at `row` of the straight reflected ray from the mirror
    point of `ray_row` to its crossing of the axis, rounded half away from
    zero; a drawn line lies within a pixel or two of it."""
    x0, y0 = mirror_column(focus, ray_row), ray_row
    x1, y1 = crossing(focus, ray_row)
    c = x0 + (row - y0) * (x1 - x0) / (y1 - y0)
    return int(c + 0.5) if c >= 0 else -int(-c + 0.5)
