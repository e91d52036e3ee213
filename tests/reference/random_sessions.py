#!/usr/bin/env python3
"""Seeded random sessions, the core against the exact reference model.

Writes COUNT random session scripts from SEED, replays each with the model of
session_replay.py, runs them all through the core (the session_batch program)
and compares the logs and the reports. Every mismatch is printed with its
script; the first is also written to FAILED, to replay by hand:

    random_sessions.py --seed 1 --count 300 --core build/tests/session_batch
    build/render/tovanel-render --script FAILED

Exits 1 on a mismatch, 77 (skipped) when mpmath is missing.
"""
import argparse
import random
import subprocess
import sys
from pathlib import Path

try:
    import mpmath  # noqa: F401  (the model needs it)
except ImportError:
    print("random_sessions: SKIP: mpmath is not installed", file=sys.stderr)
    sys.exit(77)

sys.path.insert(0, str(Path(__file__).resolve().parent))
import mirror_log  # noqa: E402
import session_replay  # noqa: E402

INT_MIN, INT_MAX = -2 ** 31, 2 ** 31 - 1


class CachedSession(session_replay.Session):
    """The reference session with each ray's lines (or fault) kept by its
    model, point and options: a later paint of the same ray reuses them."""

    rays_cache = {}

    def paint_pass(self):
        self.draw_parabola(self.focal)
        for x, y in self.rays:
            key = (self.model, x, y, self.show_lines, self.tangent)
            if key not in self.rays_cache:
                lines = []
                try:
                    mirror_log.ray_lines(self.model, x, y, self.show_lines, self.tangent, lines)
                    self.rays_cache[key] = (lines, None)
                except mirror_log.FloatError as fault:
                    self.rays_cache[key] = (lines, fault)
            lines, fault = self.rays_cache[key]
            if self.verbose:
                self.log += lines
            if fault:
                raise fault


def focal_length(rng):
    """Small and huge, of both signs, the 32-bit ends, and 0."""
    kind = rng.random()
    if kind < 0.45:
        value = rng.randint(1, 60)
    elif kind < 0.7:
        value = rng.randint(61, 2000)
    elif kind < 0.85:
        value = rng.randint(2001, INT_MAX)
    elif kind < 0.95:
        return str(rng.choice([INT_MIN, INT_MAX, 536870911, 536870912, -536870912, 0]))
    else:
        return rng.choice(["$1F", "0x20", "+7", "-0x40", "1a", "", "12 ", "$", "-2147483648", "2147483648"])
    return str(-value if rng.random() < 0.3 else value)


def drawing_size(rng):
    kind = rng.random()
    if kind < 0.5:
        return 601, 409
    if kind < 0.65:
        return rng.choice([(0, 0), (1, 1), (2, 1), (1, 2), (601, 0), (0, 409), (10000, 3), (3, 10000)])
    return rng.randint(3, 1400), rng.randint(3, 1000)


def row(rng, height):
    """Mostly on the drawing, its axis row among them, sometimes far off it."""
    kind = rng.random()
    k = height // 2
    if kind < 0.7:
        return rng.randint(0, max(height - 1, 0))
    if kind < 0.8:
        return k + rng.choice([-1, 0, 1])
    if kind < 0.93:
        return rng.randint(-2 * height - 50, 2 * height + 50)
    return rng.choice([INT_MIN, INT_MIN + 1, -1, INT_MAX, rng.randint(INT_MIN, INT_MAX)])


SEPARATORS = [",", ".", ";", "\u066b", "\u00b7", "'", "5", "0", "-", "+", "\u2212", "\u00a0", "\u202f", "\u3000"]


def session_script(rng):
    width, height = drawing_size(rng)
    lines = []
    if (width, height) != (601, 409):
        lines.append(f"size {width} {height}")
    if rng.random() < 0.3:
        lines.append(f"separator {rng.choice(SEPARATORS)}")
    lines.append(f"focal {focal_length(rng)}")
    for option, values in (("tangent", ("on", "off")), ("calculations", ("on", "off")),
                           ("lines", ("reflected", "incoming"))):
        if rng.random() < 0.3:
            lines.append(f"{option} {rng.choice(values)}")
    if rng.random() < 0.08:
        lines.append(f"click {row(rng, height)}")  # before the first drawing: column 0
    lines.append("activate")
    lines.append("paint")
    for _ in range(rng.randint(1, 6)):
        kind = rng.random()
        if kind < 0.5:
            for _ in range(rng.randint(1, 8)):
                lines.append(f"click {row(rng, height)}")
        elif kind < 0.62:
            # A click after a new focal length, before the paint: it meets the
            # mirror last drawn.
            lines.append(f"focal {focal_length(rng)}")
            lines.append(f"click {row(rng, height)}")
        elif kind < 0.72:
            lines.append(f"focal {focal_length(rng)}")
        elif kind < 0.8:
            option, values = rng.choice([("tangent", ("on", "off")), ("calculations", ("on", "off")),
                                         ("lines", ("reflected", "incoming"))])
            lines.append(f"{option} {rng.choice(values)}")
        elif kind < 0.86:
            width, height = drawing_size(rng)
            lines.append(f"size {width} {height}")
        elif kind < 0.91:
            lines.append(f"separator {rng.choice(SEPARATORS)}")
        elif kind < 0.95:
            lines.append("new")
        else:
            lines.append("paint")  # a paint with nothing new, or a failing one again
        if rng.random() < 0.6:
            lines.append("paint")
    lines.append("paint")
    return "".join(line + "\n" for line in lines)


def core_results(command, scripts):
    """(log, reports) of the core for each script, or (None, error)."""
    shown = subprocess.run(command, input="".join(s + "%%\n" for s in scripts).encode(),
                           capture_output=True, check=True, timeout=240).stdout
    results, at = [], 0
    for _ in scripts:
        end = shown.index(b"\n", at)
        header = shown[at:end].decode()
        at = end + 1
        if header.startswith("@@error"):
            results.append((None, header))
            continue
        size = int(header.split()[1])
        log = shown[at:at + size].decode()
        at += size + 1
        end = shown.index(b"\n", at)
        count = int(shown[at:end].split()[1])
        at = end + 1
        reports = []
        for _ in range(count):
            end = shown.index(b"\n", at)
            reports.append(shown[at:end].decode())
            at = end + 1
        results.append((log, reports))
    return results


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seed", type=int, required=True)
    parser.add_argument("--count", type=int, required=True)
    parser.add_argument("--core", required=True, help="the session_batch program")
    parser.add_argument("--failed", help="where to write the first script that differs")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    scripts = [session_script(rng) for _ in range(args.count)]
    results = core_results([args.core], scripts)
    differing = 0
    for number, (script, (log, reports)) in enumerate(zip(scripts, results), 1):
        expected = session_replay.replay(script, CachedSession())
        want_log, want_reports = expected.log_text(), expected.reports
        if log == want_log and reports == want_reports:
            continue
        differing += 1
        if differing == 1 and args.failed:
            Path(args.failed).write_text(script, encoding="utf-8")
        if differing <= 5:
            print(f"session {number} of seed {args.seed} differs:\n{script}", end="")
            if log is None:
                print(f"  the core refused it: {reports}")
                continue
            got, want = log.split("\n"), want_log.split("\n")
            line = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b), min(len(got), len(want)))
            print(f"  log line {line + 1}: core {got[line:line + 1]}, model {want[line:line + 1]}"
                  f" ({len(got)} and {len(want)} lines)")
            if reports != want_reports:
                print(f"  reports: core {reports}, model {want_reports}")
    print(f"seed {args.seed}: {args.count - differing} of {args.count} sessions as the model computes them")
    sys.exit(1 if differing else 0)


if __name__ == "__main__":
    main()
