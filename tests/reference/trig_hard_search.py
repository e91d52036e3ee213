#!/usr/bin/python3
"""Searches random arguments from the program's ranges for those whose
arctan or tangent lies closest to a midpoint between two extended values,
and writes the closest to tests/data/trig_hard_cases.txt:

    /usr/bin/python3 tests/reference/trig_hard_search.py [TRIALS] [KEEP]
"""
import random
import sys
from pathlib import Path

import mpmath

sys.path.insert(0, str(Path(__file__).resolve().parent))
from trig_reference import HALF_PI, encode, nearest, random_double, random_extended, reflected_argument, to_mpf  # noqa: E402

mpmath.mp.prec = 200


def midpoint_distance(value):
    """Distance of |value| to the nearest midpoint, in units in the last place."""
    sign, man, exp, bc = value._mpf_
    scaled = mpmath.mpf(abs(value)) / mpmath.mpf(2) ** (exp + bc - 64)
    fraction = scaled - mpmath.floor(scaled)
    return abs(fraction - mpmath.mpf(0.5))


def main():
    trials = int(sys.argv[1]) if len(sys.argv) > 1 else 200000
    keep = int(sys.argv[2]) if len(sys.argv) > 2 else 60
    rnd = random.Random(4242)
    found = []
    seen = set()
    for i in range(trials):
        if i % 2 == 0:
            name = "atan"
            arg = random_double(rnd, -33, 68) if i % 4 == 0 else random_extended(rnd, -33, 68)
            value = mpmath.atan(to_mpf(*arg))
        else:
            name = "tan"
            arg = reflected_argument(random_double(rnd, -40, 80)) if i % 4 == 1 else random_extended(rnd, -33, 2)
            if arg[1] == 0:
                continue
            value = mpmath.tan(to_mpf(*arg))
        if (name, arg) in seen:
            continue
        seen.add((name, arg))
        found.append((midpoint_distance(value), name, arg))
        if len(found) > 4 * keep:
            found.sort(key=lambda f: f[0])
            del found[keep:]
    found.sort(key=lambda f: f[0])
    lines = ["# Arguments a random search (tests/reference/trig_hard_search.py) found closest to a midpoint",
             "# between extended values; the distance in units in the last place follows each."]
    for distance, name, arg in found[:keep]:
        lines.append(f"{name} {encode(*arg)}  # {mpmath.nstr(distance, 3)}")
    out = Path(__file__).resolve().parent.parent / "data" / "trig_hard_cases.txt"
    out.write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
