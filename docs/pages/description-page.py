#!/usr/bin/env python3
"""Writes the description page from tovanel-render's log of the worked session.

  description-page.py --scripts DIR --out DIR --version V -- [EMULATOR...] TOVANEL-RENDER

Runs the worked session (worked.script) and the edge cases (axis.script,
zero.script) through tovanel-render and writes description.html, with the
drawing of the worked session inline, and home.html into --out. Every number on the page is read from those logs, and
every log line of the worked session is quoted on the page in its order; a
log whose lines do not read as expected stops the build.
"""

import argparse
import base64
import hashlib
import re
import subprocess
import sys
import tempfile
from fractions import Fraction
from html import escape
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from mathml import frac, math, mi, mn, mo, paren, row, sqrt, sup, symbols  # noqa: E402

MODEL = [
    r"Parabola opening left \(with Y increasing downward\)",
    r"     Vertex at \(h=(?P<h>-?\d+),k=(?P<k>-?\d+)\)",
    r"     Focal length = focus = (?P<focus>\d+)",
    r"     X = \(-1/\(4\*focus\)Y\^2 \+ \(k/\(2\*focus\)Y\+ \(h-k\*k/\(4\*f\)",
    r"     X = \(-1/(?P<four_f>\d+)\)Y\^2 \+ \((?P<k2>-?\d+)/(?P<two_f>\d+)\)Y \+ (?P<c>-?[\d.]+)",
]
NUMBER = r"-?[\d.]+(?:E-?\d+)?"
RAY = [
    r"",
    r"Ray at y=(?P<y>-?\d+) intersects parabola at \((?P<x>-?\d+),(?P=y)\)",
    r"Tangent line at \((?P=x),(?P=y)\)",
    rf"     Slope is (?P<slope>{NUMBER}), angle from vertical is (?P<angle>{NUMBER})°",
    rf"     Equation is X=(?P=slope)Y\+(?P<intercept>{NUMBER})",
    r"    Delta Y at 80 pixels from intercept is (?P<dy>\d+)",
    r"    Endpoints at \+- dy are \((?P<x1>-?\d+),(?P<y1>-?\d+)\) and \((?P<x2>-?\d+),(?P<y2>-?\d+)\)",
    r"Normal line",
    rf"    Slope of normal line is (?P<nslope>{NUMBER})",
    rf"    Angle from vertical is (?P<nangle>{NUMBER})°",
    rf"    Equation of normal line is X=(?P=nslope)Y\+(?P<nintercept>{NUMBER})",
    r"     Endpoint at length 40 pixels is \((?P<nx>-?\d+),(?P<ny>-?\d+)\)",
    rf"Ray angle of incidence \(to normal\) is (?P<incidence>{NUMBER})\)°",
    r"Reflected ray",
    rf"     Angle of reflection \(from normal\) is (?P=incidence)\)°",
    rf"     Total angle from vertical is (?P<total>{NUMBER})\)°",
    rf"     Slope = tan\(90° \+ 2\*angle of incidence\) = (?P<rslope>{NUMBER})",
    r"     Crosses X axis at \((?P<cx>-?\d+),(?P=k)\)",
    r"     (?P<distance>-?\d+) pixels from the vertex",
]


class LogMismatch(Exception):
    pass


def read_lines(lines, patterns, known):
    """Matches lines against patterns in order, adding the named numbers to known."""
    values = dict(known)
    if len(lines) < len(patterns):
        raise LogMismatch(f"the log ends early: {lines!r}")
    for line, pattern in zip(lines, patterns):
        for name, value in values.items():
            pattern = pattern.replace(f"(?P={name})", re.escape(str(value)))
        found = re.fullmatch(pattern, line)
        if not found:
            raise LogMismatch(f"log line {line!r} does not read as {pattern!r}")
        values.update(found.groupdict())
    return values


def render(tool, script, work, svg=False):
    log = work / (script.stem + ".log")
    command = [*tool, "--script", str(script), "--log", str(log)]
    if svg:
        command += ["--svg", str(work / "mirror.svg")]
    result = subprocess.run(command, capture_output=True, text=True)
    reports = [line.removeprefix("tovanel-render: ") for line in result.stderr.splitlines()]
    if result.returncode not in (0, 1) or (result.returncode == 1) != bool(reports):
        raise SystemExit(f"{tool} failed on {script}: {result.stderr}")
    return log.read_text(encoding="utf-8").split("\n"), reports


def quote(line):
    return f'<samp class="log">{escape(line)}</samp>'


def step(lines, formula, why):
    """One explained step: the quoted log lines, the formula, the reason."""
    quoted = "<br>".join(quote(line) for line in lines)
    return f'<div class="step"><p class="quoted">{quoted}</p>\n{formula}\n<p>{why}</p></div>\n'


def explain_model(m):
    h, k, f = int(m["h"]), int(m["k"]), int(m["focus"])
    c = Fraction(h) - Fraction(k * k, 4 * f)
    vertex = math(mi("X"), mo("="), mi("h"), mo("−"),
                  frac(sup(paren(symbols("Y − k")), mn(2)), row(mn(4), mi("f"))),
                  label="X equals h minus (Y minus k) squared over 4 f")
    expanded = math(mi("X"), mo("="), mo("−"), frac(mn(1), mn(4 * f)), sup(mi("Y"), mn(2)), mo("+"),
                    frac(mn(k), mn(2 * f)), mi("Y"), mo("+"), paren(symbols(f"{h} −"), frac(mn(k * k), mn(4 * f))),
                    label=f"X equals minus Y squared over {4 * f} plus {k} Y over {2 * f} plus {h} minus {k * k} over {4 * f}")
    return (
        step(m["lines"][:3], vertex,
             f"The mirror opens to the left, with its vertex at column h = {h}, row k = {k}, and rows counted "
             f"downwards as on the screen. A parabola in vertex form keeps every point as far from its focus, "
             f"f = {f} pixels left of the vertex at ({h - f}, {k}), as from the line f pixels right of the "
             "vertex; that is the property the rays will show.")
        + step(m["lines"][3:5], expanded,
               f"Multiplied out, the vertex form is X = aY² + bY + c with a = −1/(4f), b = k/(2f) and "
               f"c = h − k²/(4f) = {h} − {k * k}/{4 * f} = {float(c):.4f}…, printed with two decimals as "
               f"{m['c']}. The log's general line prints the formula as the program has always printed it, "
               "with its brackets unclosed."))


def explain_ray(r, m):
    h, k, f = int(m["h"]), int(m["k"]), int(m["focus"])
    y, x = int(r["y"]), int(r["x"])
    exact_x = Fraction(h) - Fraction((y - k) ** 2, 4 * f)
    exact_slope = Fraction(k - y, 2 * f)
    lines = r["lines"]
    out = [
        step(lines[1:2], math(mi("x"), mo("="), mi("round"),
                              paren(mi("a"), sup(mi("y"), mn(2)), mo("+"), mi("b"), mi("y"), mo("+"), mi("c")),
                              label="x equals round of a y squared plus b y plus c"),
             f"A click on row y = {y} sends a horizontal ray from the left edge. It meets the mirror in the "
             f"column the row table holds for that row: the exact value is {h} − {(y - k) ** 2}/{4 * f} = "
             f"{float(exact_x):.4f}…, rounded to the whole pixel {x}."),
        step(lines[2:5], math(mi("s"), mo("="), frac(row(mi("d"), mi("X")), row(mi("d"), mi("Y"))), mo("="),
                              mn(2), mi("a"), mi("y"), mo("+"), mi("b"), mo("="), frac(mn(k - y), mn(2 * f)),
                              mo(","), mi("θ"), mo("="), mi("arctan"), mi("s"),
                              label=f"s equals dX over dY equals 2 a y plus b equals {k - y} over {2 * f}; theta equals arctan s"),
             f"The derivative of X = aY² + bY + c gives the tangent's slope in columns per row: "
             f"{k - y}/{2 * f} = {float(exact_slope)}, printed as {r['slope']}. Because the slope is dX/dY, "
             f"its arctangent is the tangent's angle from the vertical, {r['angle']}°. The tangent passes "
             f"through ({x}, {y}), so X = sY + ({x} − {y}s), whose intercept the log prints as {r['intercept']}."),
        step(lines[5:7], math(mi("Δ"), mi("y"), mo("="), mi("round"),
                              sqrt(frac(sup(mn(80), mn(2)), row(mn(1), mo("+"), sup(mi("s"), mn(2))))),
                              label="delta y equals round of the square root of 80 squared over 1 plus s squared"),
             f"The tangent is drawn about 80 pixels to each side. A step of Δy rows along it is Δy·√(1 + s²) "
             f"long, so Δy = {r['dy']} rows, and its end points are ({r['x1']}, {r['y1']}) and "
             f"({r['x2']}, {r['y2']}): the rows y ∓ Δy, and their columns from the tangent's equation, rounded."),
        step(lines[7:12], math(mi("n"), mo("="), mo("−"), frac(mn(1), mi("s")), mo(","), mi("X"), mo("="),
                               mi("n"), mi("Y"), mo("+"), paren(mi("x"), mo("−"), mi("y"), mi("n")),
                               label="n equals minus 1 over s; X equals n Y plus x minus y n"),
              f"The normal is at right angles to the tangent, so its slope is −1/s = {r['nslope']}, and its "
              f"angle from the vertical, arctan n = {r['nangle']}°, is the tangent's less 90°. It is drawn about "
              f"40 pixels from the point towards the axis (rows √(40²/(1 + n²)) away), ending at "
              f"({r['nx']}, {r['ny']})."),
        step(lines[12:15], math(mi("i"), mo("="), mi("r"), mo("="), mi("θ"),
                                label="the angle of incidence equals the angle of reflection equals theta"),
              f"The incoming ray is horizontal and the normal leans θ from the horizontal, so the ray meets "
              f"the normal at the angle θ = {r['incidence']}°: the angle of incidence. The law of reflection "
              "makes the angle of reflection the same, on the other side of the normal. (The log closes a "
              "bracket it never opened on these lines.)"),
        step(lines[15:17], math(mi("m"), mo("="), mi("tan"), paren(mn("90°"), mo("+"), mn(2), mi("θ")), mo("="),
                                mo("−"), frac(row(mn(1), mo("−"), sup(mi("s"), mn(2))), row(mn(2), mi("s"))),
                                label="m equals tan of 90 degrees plus 2 theta equals minus (1 minus s squared) over 2 s"),
              f"Turned by twice the angle of incidence from the incoming ray, the reflected ray's direction is "
              f"90° + 2θ from the vertical, so its slope dX/dY is m = {r['rslope']}; its arctangent, the angle "
              f"the log calls the total angle from vertical, is {r['total']}°."),
        step(lines[17:19], math(mi("X"), mo("="), mi("x"), mo("+"), paren(mi("k"), mo("−"), mi("y")), mi("m"),
                                mo("="), mi("h"), mo("−"), mi("f"),
                                label="X equals x plus (k minus y) m equals h minus f"),
              f"The reflected ray is followed down to the axis row k = {k}, where it crosses at column "
              f"{r['cx']}: {r['distance']} pixels from the vertex, which is the focal length {f}."),
    ]
    return "".join(out)


def why_focus(m):
    h, k, f = int(m["h"]), int(m["k"]), int(m["focus"])
    proof = math(mi("X"), mo("="), mi("x"), mo("+"), mn(2), mi("f"), mi("s"), mo("·"),
                 paren(mo("−"), frac(row(mn(1), mo("−"), sup(mi("s"), mn(2))), row(mn(2), mi("s")))), mo("="),
                 mi("h"), mo("−"), mi("f"),
                 sup(mi("s"), mn(2)), mo("−"), mi("f"), mo("+"), mi("f"), sup(mi("s"), mn(2)), mo("="),
                 mi("h"), mo("−"), mi("f"),
                 label="X equals x plus 2 f s times minus (1 minus s squared) over 2 s, which is h minus f")
    return (
        "<p>On the mirror, k − y = 2fs and x = h − (y − k)²/(4f) = h − fs². Put into the crossing:</p>\n"
        f"{proof}\n"
        f"<p>The slope cancels: every ray crosses the axis at h − f = {h - f}, the focus, whatever its row. "
        "The program starts from the point rounded to a whole pixel, which moves x by at most half a pixel; "
        "the reflected ray moves with it, so the crossing is the focus within that rounding and the log's "
        f"distance is {f}, or one pixel more or less where the rounding tips it.</p>\n")


def ray_rows(worked, m):
    rows = []
    lines = worked[5:]
    while lines and any(lines):
        ray = read_lines(lines, RAY, {"k": m["k"]})
        rows.append(ray | {"lines": lines[:len(RAY)]})
        lines = lines[len(RAY):]
    return rows


def styled(template, out_name, out, replacements):
    """Writes a page from its template with the shared style sheet inline,
    allowed by its hash in the page's Content-Security-Policy."""
    here = Path(__file__).resolve().parent
    style = (here / "page.css").read_text(encoding="utf-8")
    # The style element holds a line break, then the sheet.
    digest = base64.b64encode(hashlib.sha256(("\n" + style).encode("utf-8")).digest()).decode("ascii")
    page = (here / template).read_text(encoding="utf-8")
    for key, value in replacements.items():
        page = page.replace(f"@{key}@", value)
    page = page.replace("@STYLE_HASH@", f"sha256-{digest}").replace("@STYLE@", style)
    out.mkdir(parents=True, exist_ok=True)
    (out / out_name).write_text(page, encoding="utf-8")


def inline_svg(svg):
    """The figure as markup of the page: no XML declaration, an image role."""
    body = re.sub(r"^<\?xml[^>]*>\s*", "", svg)
    return body.replace("<svg ", '<svg role="img" aria-label="The mirror drawing of the worked session" ', 1)


def build(tool, scripts, out, version):
    with tempfile.TemporaryDirectory() as scratch:
        work = Path(scratch)
        worked, worked_reports = render(tool, scripts / "worked.script", work, svg=True)
        axis, _ = render(tool, scripts / "axis.script", work)
        zero, zero_reports = render(tool, scripts / "zero.script", work)
        svg = (work / "mirror.svg").read_text(encoding="utf-8")
    if worked_reports:
        raise SystemExit(f"the worked session failed: {worked_reports}")
    m = read_lines(worked, MODEL, {}) | {"lines": worked[:5]}
    rays = ray_rows(worked, m)
    if not rays:
        raise LogMismatch("the worked session has no ray")
    first = rays[0]
    axis_model = read_lines(axis, MODEL, {})
    axis_ray = read_lines(axis[5:], RAY, {"k": axis_model["k"]})
    others = "\n".join(escape(line) for ray in rays[1:] for line in ray["lines"])
    table = "".join(
        f"<tr><td>{r['y']}</td><td>{r['x']}</td><td>{r['slope']}</td><td>{r['incidence']}°</td>"
        f"<td>{r['rslope']}</td><td>{r['cx']}</td><td>{r['distance']}</td></tr>\n" for r in rays)
    styled("description.html.in", "description.html", out, {
        "MODEL": explain_model(m), "RAY": explain_ray(first, m), "RAY_Y": first["y"], "FOCUS": why_focus(m),
        "OTHER_RAYS": others, "RAY_TABLE": table, "ROWS": ", ".join(r["y"] for r in rays),
        "K": m["k"], "H": m["h"], "F": m["focus"], "SVG": inline_svg(svg),
        "AXIS_SLOPE": axis_ray["slope"], "AXIS_NSLOPE": axis_ray["nslope"],
        "AXIS_CX": axis_ray["cx"], "AXIS_DISTANCE": axis_ray["distance"],
        "AXIS_LINES": "\n".join(escape(line) for line in axis[6:]),
        "ZERO_REPORT": escape(" ".join(zero_reports)), "ZERO_LOG_LINES": str(len([line for line in zero if line])),
    })
    styled("home.html.in", "home.html", out, {"VERSION": escape(version)})


def main():
    parser = argparse.ArgumentParser(description="The description page from the program's own logs.")
    parser.add_argument("--scripts", required=True, type=Path, help="folder of the session scripts")
    parser.add_argument("--out", required=True, type=Path, help="folder the page is written to")
    parser.add_argument("--version", required=True, help="the program's version")
    parser.add_argument("render", nargs="+", help="tovanel-render, after the emulator that runs it if any")
    args = parser.parse_args()
    try:
        build(args.render, args.scripts, args.out, args.version)
    except LogMismatch as error:
        raise SystemExit(f"description-page: {error}")


if __name__ == "__main__":
    main()
