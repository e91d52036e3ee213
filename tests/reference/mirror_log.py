#!/usr/bin/env python3
"""Independent reference for the calculation log of the paint pass.

Evaluates every formula with exact rationals, rounding each operation to the
80-bit extended format (64-bit significand, ties to even) and each stored
value to a double, and formats the log numbers from the exact values. The
transcendental functions are computed with mpmath at 256 bits and rounded
once. Writes one expected log per option state, one for another drawing size
and focal length, and one per session of EXTREMES (focal lengths, drawing
sizes and rows at the ends of their ranges; a pass that ends in a fault
keeps the lines logged before it):

    python3 tests/reference/mirror_log.py tests/data
"""
import sys
from fractions import Fraction
from pathlib import Path

import mpmath

mpmath.mp.prec = 256


def round_to_bits(v: Fraction, bits: int) -> Fraction:
    if v == 0:
        return Fraction(0)
    sign = -1 if v < 0 else 1
    v = abs(v)
    e = v.numerator.bit_length() - v.denominator.bit_length()
    if Fraction(2) ** e > v:
        e -= 1
    # v in [2^e, 2^(e+1)); keep `bits` significant bits
    scale = Fraction(2) ** (bits - 1 - e)
    scaled = v * scale
    q, r = divmod(scaled.numerator, scaled.denominator)
    twice = 2 * r
    if twice > scaled.denominator or (twice == scaled.denominator and q % 2 == 1):
        q += 1
    return sign * Fraction(q) / scale


def X(v):
    return round_to_bits(Fraction(v), 64)


def D(v):
    return round_to_bits(Fraction(v), 53)


def add(a, b): return X(Fraction(a) + Fraction(b))
def sub(a, b): return X(Fraction(a) - Fraction(b))
def mul(a, b): return X(Fraction(a) * Fraction(b))


class FloatError(Exception):
    """A trapped fault, with the message the program shows. Exact rationals
    never leave the extended range, so overflow is not modelled: the
    sessions here stay far inside it."""


class ZeroDivide(FloatError):
    def __init__(self):
        super().__init__("Floating point division by zero")


class InvalidOp(FloatError):
    def __init__(self):
        super().__init__("Invalid floating point operation")


def div(a, b):
    if b == 0:
        if a == 0:
            raise InvalidOp()
        raise ZeroDivide()
    return X(Fraction(a) / Fraction(b))


def to_mp(v: Fraction):
    return mpmath.mpf(v.numerator) / v.denominator


def from_mp(m) -> Fraction:
    sign, man, exp, _ = mpmath.mpf(m)._mpf_
    value = Fraction(int(man)) * Fraction(2) ** int(exp)
    return -value if sign else value


def xsqrt(v): return X(from_mp(mpmath.sqrt(to_mp(v))))
def xatan(v): return X(from_mp(mpmath.atan(to_mp(v))))
def xtan(v): return X(from_mp(mpmath.tan(to_mp(v))))


PI = Fraction(0xC90FDAA22168C235, 2 ** 62)
HALF_PI = PI / 2


def rnd(v: Fraction) -> int:
    if abs(v) >= 2 ** 63:
        raise InvalidOp()
    q = v.numerator // v.denominator
    frac = v - q
    if frac > Fraction(1, 2) or (frac == Fraction(1, 2) and q % 2 == 1):
        q += 1
    if q >= 2 ** 63:
        raise InvalidOp()
    q &= 0xFFFFFFFF
    return q - (1 << 32) if q >= 1 << 31 else q


def wrap(n: int) -> int:
    n &= 0xFFFFFFFF
    return n - (1 << 32) if n >= 1 << 31 else n


def digits18(v: Fraction):
    """(negative, digit string of 18 digits, exponent E) with v ~ 0.d1d2.. x 10^E."""
    neg = v < 0
    v = abs(v)
    if v == 0:
        return neg, "0" * 18, 1
    e = 0
    while Fraction(10) ** e <= v:
        e += 1
    while Fraction(10) ** (e - 1) > v:
        e -= 1
    scaled = v * Fraction(10) ** (18 - e)
    q, r = divmod(scaled.numerator, scaled.denominator)
    if 2 * r > scaled.denominator or (2 * r == scaled.denominator and q % 2 == 1):
        q += 1
    if q == 10 ** 18:
        q //= 10
        e += 1
    return neg, str(q), e


def fixed(v, decimals: int, sep: str = ".") -> str:
    neg, ds, e = digits18(Fraction(v))
    if ds != "0" * 18 and e > 18:
        body = ds.rstrip("0")
        text = body[0] + (sep + body[1:] if len(body) > 1 else "") + "E" + str(e - 1)
        return ("-" if neg else "") + text
    n = int(ds) * Fraction(10) ** (e - 18)  # the 18-digit value, exact
    scaled = n * 10 ** decimals
    q, r = divmod(scaled.numerator, scaled.denominator)
    if 2 * r >= scaled.denominator:
        q += 1
    s = str(q).rjust(decimals + 1, "0")
    text = s[:-decimals] + sep + s[-decimals:] if decimals else s
    return ("-" if neg and q != 0 else "") + text


DEG = "\u00b0"


def mirror_lines(width, height, focus):
    h = wrap(width - 10)
    k = height // 2
    four = mul(4, focus)
    two = mul(2, focus)
    a = D(div(-1, four))
    b = D(div(k, two))
    c = D(sub(h, div(wrap(k * k), four)))
    log = [
        "Parabola opening left (with Y increasing downward)",
        f"     Vertex at (h={h},k={k})",
        f"     Focal length = focus = {focus}",
        "     X = (-1/(4*focus)Y^2 + (k/(2*focus)Y+ (h-k*k/(4*f)",
        # The true products, also where 4 * focus leaves the 32-bit range.
        f"     X = (-1/{4 * focus})Y^2 + ({k}/{2 * focus})Y + {fixed(c, 2)}",
    ]
    return (h, k, a, b, c), log


def column(model, y):
    h, k, a, b, c = model
    return rnd(add(add(mul(mul(y, a), y), mul(y, b)), c))


def ray_lines(model, x, y, show_lines, tangent, log=None):
    """Appends the lines of one ray to log (a new list if None) and returns it;
    a fault leaves the lines appended before it in log."""
    h, k, a, b, c = model
    log = [] if log is None else log
    log += ["", f"Ray at y={y} intersects parabola at ({x},{y})"]
    slope = D(add(mul(mul(2, a), y), b))
    if tangent:
        ti = D(sub(x, mul(y, slope)))
        log.append(f"Tangent line at ({x},{y})")
        log.append(f"     Slope is {fixed(slope, 2)}, angle from vertical is "
                   f"{fixed(mul(div(xatan(slope), PI), 180), 1)}{DEG}")
        log.append(f"     Equation is X={fixed(slope, 2)}Y+{fixed(ti, 2)}")
        dy = rnd(xsqrt(div(6400, add(mul(slope, slope), 1))))
        y1 = wrap(y - dy)
        x1 = rnd(add(mul(y1, slope), ti))
        y2 = wrap(y + dy)
        x2 = rnd(add(mul(y2, slope), ti))
        log.append(f"    Delta Y at 80 pixels from intercept is {dy}")
        log.append(f"    Endpoints at +- dy are ({x1},{y1}) and ({x2},{y2})")
        ns = D(div(-1, slope))
        ni = D(sub(x, mul(y, ns)))
        log.append("Normal line")
        log.append(f"    Slope of normal line is {fixed(ns, 2)}")
        log.append(f"    Angle from vertical is {fixed(mul(div(xatan(ns), PI), 180), 1)}{DEG}")
        log.append(f"    Equation of normal line is X={fixed(ns, 2)}Y+{fixed(ni, 2)}")
        ndy = rnd(xsqrt(div(1600, add(mul(ns, ns), 1))))
        ny = wrap(y + ndy) if y <= k else wrap(y - ndy)
        nx = rnd(add(mul(ny, ns), ni))
        log.append(f"     Endpoint at length 40 pixels is ({nx},{ny})")
    if show_lines > 0:
        incidence = div(mul(xatan(slope), 180), PI)
        log.append(f"Ray angle of incidence (to normal) is {fixed(incidence, 1)}){DEG}")
        rs = D(xtan(add(mul(xatan(slope), 2), HALF_PI)))
        ri = D(sub(x, mul(y, rs)))
        cx = rnd(add(mul(k, rs), ri))
        log.append("Reflected ray")
        log.append(f"     Angle of reflection (from normal) is {fixed(incidence, 1)}){DEG}")
        log.append(f"     Total angle from vertical is {fixed(div(mul(xatan(rs), 180), PI), 1)}){DEG}")
        log.append(f"     Slope = tan(90{DEG} + 2*angle of incidence) = {fixed(rs, 2)}")
        log.append(f"     Crosses X axis at ({cx},{k})")
        log.append(f"     {wrap(h - cx)} pixels from the vertex")
    return log


ROWS = [100, 154, 29, 0, 408, 200, 202, 204]
WIDE_ROWS = [-300, -1, 1, 50, 99, 149, 151, 260, 299, 300, 1000]


def session_log(show_lines, tangent, width=601, height=409, focus=100, rows=ROWS):
    model, log = mirror_lines(width, height, focus)
    for y in rows:
        log += ray_lines(model, column(model, y), y, show_lines, tangent)
    return log


INT_MIN = -2 ** 31
INT_MAX = 2 ** 31 - 1


def extreme_rows(height):
    k = height // 2
    return [INT_MIN, -1, 0, k, 2 * k, INT_MAX]


# (width, height, focus, tangent): sessions at the extremes of every input,
# with the reflected rays and the calculations shown.
EXTREMES = [
    (601, 409, 100, True),
    (601, 409, 536870911, True),
    (601, 409, 536870912, True),
    (601, 409, 536870912, False),
    (601, 409, INT_MAX, True),
    (601, 409, INT_MIN, True),
    (601, 409, INT_MIN, False),
    (601, 409, 1, True),
    (601, 409, 1, False),
    (601, 409, -1, False),
    (2, 1, 100, True),
    (2, 1, 100, False),
    (1, 1, -1, False),
    (0, 0, INT_MAX, False),
    (10000, 10000, 100, True),
    (10000, 10000, INT_MAX, True),
]


def extreme_name(width, height, focus, tangent):
    return f"extreme_{width}x{height}_focus{focus}_tangent{int(tangent)}.txt"


def session_until_fault(width, height, focus, rows, show_lines, tangent, points=None):
    """The log of one paint pass after clicks on rows, with the mirror of the
    same size and focal length; (lines, fault) where fault is None or the
    FloatError that ended the pass, the lines being those logged before it
    (none when the mirror's own coefficients fail, as for focal length 0).
    A ray keeps the point where it met the mirror when it was clicked:
    points gives the (x, y) of rays clicked at another focal length, in
    place of rows."""
    log = []
    try:
        model, log = mirror_lines(width, height, focus)
        for x, y in points if points is not None else ((column(model, y), y) for y in rows):
            ray_lines(model, x, y, show_lines, tangent, log)
    except FloatError as fault:
        return log, fault
    return log, None


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    for width, height, focus, tangent in EXTREMES:
        lines, fault = session_until_fault(width, height, focus, extreme_rows(height), 1, tangent)
        name = extreme_name(width, height, focus, tangent)
        (out / name).write_text("\n".join(lines) + "\n", encoding="utf-8")
        print(f"{name}: {len(lines)} lines, " + (f"ends with {type(fault).__name__}" if fault else "completes"))
    for show_lines in (0, 1):
        for tangent in (False, True):
            name = f"log_reflected{show_lines}_tangent{int(tangent)}.txt"
            (out / name).write_text("\n".join(session_log(show_lines, tangent)) + "\n", encoding="utf-8")
    # A second window size and focal length, rows far outside the drawing included.
    wide = session_log(1, True, width=480, height=300, focus=37, rows=WIDE_ROWS)
    (out / "log_focus37_480x300.txt").write_text("\n".join(wide) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
