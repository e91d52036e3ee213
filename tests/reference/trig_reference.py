#!/usr/bin/python3
"""Arguments of arctan and tan with their correctly rounded extended values,
computed with mpmath at 300 bits and rounded once (ties to even):

    /usr/bin/python3 tests/reference/trig_reference.py OUT [COUNT] [SEED]

Each line is "atan ARG RESULT" or "tan ARG RESULT", a value written as the
sign-and-exponent and significand fields in hexadecimal, SSSS:MMMMMMMMMMMMMMMM.
COUNT (default 20000) random arguments of each function come from the
program's ranges: slopes (doubles of any magnitude and extended values) for
arctan; 2 arctan(s) + pi/2 over (-pi/2, 3pi/2) for tan, with arguments next
to the multiples of pi/2 and extended values of every size. Then the hard
cases: where x^3/3, the distance of both functions from x, crosses a
midpoint between extended values (a few 2^-64 units in the last place from
it), the arguments where the one-step table reductions reach furthest, and
the arguments that a random search found closest to a midpoint
(tests/data/trig_hard_cases.txt).
"""
import random
import sys
from pathlib import Path

import mpmath

mpmath.mp.prec = 300
BIAS = 16383


def encode(sign, man, exp):
    """sign, 64-bit man (top bit set) and exp with value man * 2^exp."""
    biased = exp + 63 + BIAS
    assert 0 < biased < 0x7FFF and man >> 63 == 1
    return f"{(sign << 15) | biased:04X}:{man:016X}"


def nearest(value):
    """The nearest extended value to an mpf, ties to even (normal range)."""
    sign, man, exp, bc = value._mpf_
    man = int(man)
    if bc > 64:
        drop = bc - 64
        rest = man & ((1 << drop) - 1)
        man >>= drop
        exp += drop
        half = 1 << (drop - 1)
        if rest > half or (rest == half and man & 1):
            man += 1
            if man >> 64:
                man >>= 1
                exp += 1
    else:
        exp -= 64 - bc
        man <<= 64 - bc
    return sign, man, exp


def to_mpf(sign, man, exp):
    return mpmath.mpf((-1) ** sign * man) * mpmath.mpf(2) ** exp


def line(name, arg):
    x = to_mpf(*arg)
    value = mpmath.atan(x) if name == "atan" else mpmath.tan(x)
    return f"{name} {encode(*arg)} {encode(*nearest(value))}"


def extended(x):
    return nearest(mpmath.mpf(x))


def random_extended(rnd, low_exp, high_exp):
    sign = rnd.getrandbits(1)
    return sign, rnd.getrandbits(63) | (1 << 63), rnd.randint(low_exp, high_exp) - 63


def random_double(rnd, low_exp, high_exp):
    sign = rnd.getrandbits(1)
    return sign, (rnd.getrandbits(52) | (1 << 52)) << 11, rnd.randint(low_exp, high_exp) - 63


HALF_PI = (0, 0xC90FDAA22168C235, -63)  # the extended pi/2


def add_extended(a, b):
    return nearest(to_mpf(*a) + to_mpf(*b))


def reflected_argument(slope):
    """2 arctan(s) + pi/2 rounded as the program rounds it."""
    angle = nearest(mpmath.atan(to_mpf(*slope)))
    doubled = (angle[0], angle[1], angle[2] + 1)
    return add_extended(doubled, HALF_PI)


def near_right_angles(rnd):
    k = rnd.randint(-1, 3)
    base = nearest(k * mpmath.pi / 2) if k != 0 else None
    if base is None:
        return random_extended(rnd, -33, -1)
    sign, man, exp = base
    offset = rnd.choice([rnd.randint(-40, 40), rnd.randint(-2 ** 20, 2 ** 20)])
    man += offset
    return sign, man, exp


def cubic_crossings(name):
    """Arguments where |f(x) - x| / ulp(x) passes n + 1/2, and neighbours."""
    cases = []
    for k in range(-33, -27):
        ulp = mpmath.mpf(2) ** (k - 63)
        low, high = mpmath.mpf(2) ** k, mpmath.mpf(2) ** (k + 1)

        def distance(x):
            return abs((mpmath.atan(x) if name == "atan" else mpmath.tan(x)) - x) / ulp

        first = int(mpmath.floor(distance(low) - 0.5)) + 1
        last = int(mpmath.floor(distance(high) - 0.5))
        for n in range(first, last + 1)[:12]:
            x0 = mpmath.findroot(lambda x: distance(x) - (n + mpmath.mpf(0.5)), (low + high) / 2 if n == first else low * 1.5)
            if not (low <= x0 < high):
                continue
            sign, man, exp = extended(x0)
            for d in range(-3, 4):
                cases.append((0, man + d, exp))
                cases.append((1, man + d, exp))
    return cases


def edges():
    """Both ends of the ranges the code treats apart."""
    atan_args, tan_args = [], []
    for e in (-34, -33, -32, 0, 1, 67, 68, 69, 200, 16383):
        for man in (1 << 63, (1 << 64) - 1, 0xC90FDAA22168C235):
            atan_args.append((0, man, e - 63))
            atan_args.append((1, man, e - 63))
    for e in (-33, -32, -1, 0, 1, 2, 30, 62, 63, 64, 100, 1000, 16000, 16383):
        for man in (1 << 63, (1 << 64) - 1, 0xC90FDAA22168C235, 0xA2F9836E4E441529):
            tan_args.append((0, man, e - 63))
            tan_args.append((1, man, e - 63))
    return atan_args, tan_args


def step_edges():
    """Arguments of the one-step reductions at their widest: arctan midway
    between the steps j/256 (of x, and of 1/x above 1) and j/1024, at the
    edges and midpoints of the grid above 1 and next to 1, 2^10 and 2^31 to
    2^32; tan where |r| lies midway between its steps of 1/256 and 1/1024,
    next to pi/4, on both sides of the right angles, and next to 2^21 and
    the right angles there, where the reduction changes."""
    atan_args, tan_args = [], []

    def around(value, spread=3):
        sign, man, exp = nearest(mpmath.mpf(value))
        return [(sign, man + d, exp) for d in range(-spread, spread + 1) if (man + d) >> 63 == 1]

    for j in (0, 1, 2, 63, 127, 128, 200, 254, 255):
        middle = (j + mpmath.mpf(0.5)) / 256
        for arg in around(middle) + around(1 / middle):
            atan_args += [arg, (1 - arg[0],) + arg[1:]]
    for value in (1, mpmath.mpf(2) ** 31, mpmath.mpf(2) ** 32):
        atan_args += around(value)
    for j in (0, 1, 2, 511, 512, 1022, 1023):
        middle = (j + mpmath.mpf(0.5)) / 1024
        for arg in around(middle):
            atan_args += [arg, (1 - arg[0],) + arg[1:]]
    for g in range(11):
        bits = min(8, 9 - g) if g < 10 else 0
        for i in sorted({0, 1, 2 ** bits // 2, 2 ** bits - 1}):
            for k in (0, 1, 2):  # the interval's left edge, midpoint and right edge
                value = mpmath.mpf(2) ** g * (1 + mpmath.mpf(2 * i + k) / 2 ** (bits + 1))
                for arg in around(value, 2):
                    atan_args += [arg, (1 - arg[0],) + arg[1:]]
    for j in (0, 1, 100, 200):
        middle = (j + mpmath.mpf(0.5)) / 256
        for k in (0, 1, 2, -1):
            tan_args += around(k * mpmath.pi / 2 + middle) + around(k * mpmath.pi / 2 - middle)
    for k in (1, 3, 5):
        tan_args += around(k * mpmath.pi / 4)
    for j in (0, 1, 400, 803, 804):
        middle = (j + mpmath.mpf(0.5)) / 1024
        for k in (0, 1, 2, 3):
            tan_args += around(k * mpmath.pi / 2 + middle) + around(k * mpmath.pi / 2 - middle)
    tan_args += around(mpmath.mpf(2) ** 21) + around(-mpmath.mpf(2) ** 21)
    top = int(mpmath.floor(mpmath.mpf(2) ** 22 / mpmath.pi))  # the last right angle below 2^21
    for k in (top - 1, top, top + 1):
        tan_args += around(k * mpmath.pi / 2) + around(k * mpmath.pi / 2 + mpmath.pi / 4)
    return atan_args, tan_args


def main():
    out = Path(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
    rnd = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 20260101)
    lines = []
    for i in range(count):
        kind = i % 4
        if kind == 0:
            arg = random_double(rnd, -40, 80)
        elif kind == 1:
            arg = random_extended(rnd, -33, 70)
        elif kind == 2:
            arg = random_double(rnd, -12, 12)
        else:
            arg = random_extended(rnd, -40, 16383)
        lines.append(line("atan", arg))
    for i in range(count):
        kind = i % 4
        if kind == 0:
            arg = reflected_argument(random_double(rnd, -40, 80))
        elif kind == 1:
            arg = reflected_argument(random_double(rnd, -8, 8))
        elif kind == 2:
            arg = near_right_angles(rnd)
        else:
            arg = random_extended(rnd, -33, 16383) if i % 8 == 3 else random_extended(rnd, -33, 2)
        if arg[1] != 0:
            lines.append(line("tan", arg))
    atan_edges, tan_edges = edges()
    lines += [line("atan", a) for a in atan_edges + cubic_crossings("atan")]
    lines += [line("tan", a) for a in tan_edges + cubic_crossings("tan")]
    atan_steps, tan_steps = step_edges()
    lines += [line("atan", a) for a in atan_steps]
    lines += [line("tan", a) for a in tan_steps]
    hard = Path(__file__).resolve().parent.parent / "data" / "trig_hard_cases.txt"
    if hard.exists():
        for text in hard.read_text().split("\n"):
            if text and not text.startswith("#"):
                name, field = text.split()[:2]
                se, man = field.split(":")
                se, man = int(se, 16), int(man, 16)
                lines.append(line(name, (se >> 15, man, (se & 0x7FFF) - BIAS - 63)))
    out.write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
