#!/usr/bin/env python3
"""Replays session scripts with the exact reference model of mirror_log.py.

A script is one event a line, as the window would receive them (size W H,
focal TEXT, tangent on|off, calculations on|off, lines incoming|reflected,
separator C, activate, click Y, new, paint; "#" lines are comments). For each
NAME.script in the folder this writes NAME.log, the calculation log after the
last event, and NAME.reports, the error reports the window shows, one a line:

    python3 tests/reference/session_replay.py tests/data/sessions
"""
import sys
from pathlib import Path

from mirror_log import FloatError, column, mirror_lines, ray_lines, wrap

DEFAULT_SIZE = (601, 409)


def focal_from_text(text: str) -> int:
    """The focal-length control's lenient reading; anything else reads as 0."""
    s = text.lstrip(" ")
    negative = s[:1] == "-"
    if s[:1] in ("+", "-"):
        s = s[1:]
    base = 10
    if s[:1] == "$":
        base, s = 16, s[1:]
    elif s[:2] in ("0x", "0X"):
        base, s = 16, s[2:]
    digits = "0123456789abcdefABCDEF" if base == 16 else "0123456789"
    if not s or any(ch not in digits for ch in s):
        return 0
    value = -int(s, base) if negative else int(s, base)
    return value if -2 ** 31 <= value < 2 ** 31 else 0


# Separators that would split a log line or blur a number's bounds: control
# characters, digits, signs and blanks; any of them reads as ".".
CONFUSABLE = set(chr(c) for c in [*range(0x20), *range(0x7F, 0xA0)]) | set("0123456789+-\u2212") | set(
    " \u00a0\u1680\u2028\u2029\u202f\u205f\u3000") | set(chr(c) for c in range(0x2000, 0x200B))


def separator_from_symbol(symbol: str) -> str:
    return "." if not symbol or symbol[0] in CONFUSABLE else symbol[0]


def report_text(message: str) -> str:
    return message + "." if message and message[-1] > "." else message


class Session:
    """The window's state and event rules, evaluated with the reference model."""

    def __init__(self):
        self.width, self.height = DEFAULT_SIZE
        self.focal = 100
        self.show_lines, self.tangent, self.verbose = 1, True, True
        self.separator = "."
        self.active = False
        self.model = (0, 0, 0.0, 0.0, 0.0)  # h, k, a, b, c
        self.rays = []
        self.log = []
        self.reported = False
        self.reports = []

    def draw_parabola(self, focus):
        self.log = []
        # h and k are stored before a, b and c; a fault in a keeps the old a, b, c.
        _, _, a, b, c = self.model
        self.model = (wrap(self.width - 10), self.height // 2, a, b, c)
        self.model, lines = mirror_lines(self.width, self.height, focus)
        if self.verbose:
            self.log += lines

    def paint_pass(self):
        self.draw_parabola(self.focal)
        for x, y in self.rays:
            lines = []
            try:
                ray_lines(self.model, x, y, self.show_lines, self.tangent, lines)
            finally:
                if self.verbose:
                    self.log += lines

    def guarded(self, step):
        try:
            step()
        except FloatError as fault:
            return report_text(str(fault))
        return None

    def event(self, words, rest):
        command = words[0]
        if command == "size":
            self.width, self.height = int(words[1]), int(words[2])
            return
        if command == "separator":
            self.separator = separator_from_symbol(words[1])
            return
        if command == "activate":
            if not self.active:
                self.active = True
                self.rays = []
                self.report(self.guarded(lambda: self.draw_parabola(self.focal)))
            return
        if command == "paint":
            failure = self.guarded(self.paint_pass)
            if failure and not self.reported:
                self.reported = True
                self.report(failure)
            return
        self.reported = False  # the user acted
        if command == "focal":
            self.focal = focal_from_text(rest)
        elif command == "tangent":
            self.tangent = words[1] == "on"
        elif command == "calculations":
            self.verbose = words[1] == "on"
        elif command == "lines":
            self.show_lines = 1 if words[1] == "reflected" else 0
        elif command == "click":
            y = int(words[1])
            self.report(self.guarded(lambda: self.rays.append((column(self.model, y), y))))
        elif command == "new":
            self.log = []
            self.rays = []
        else:
            raise ValueError(f"unknown event {command!r}")

    def report(self, failure):
        if failure:
            self.reports.append(failure)

    def log_text(self):
        # Only the numbers of the log hold a ".", so the separator can be put
        # in afterwards.
        return "\n".join(line.replace(".", self.separator) for line in self.log)


def replay(script: str, session: Session = None) -> Session:
    session = session or Session()
    for line in script.splitlines():
        stripped = line.strip(" \t")
        if not stripped or stripped.startswith("#"):
            continue
        # Words are separated by spaces and tabs only: any other blank is a
        # character of its word.
        words = stripped.replace("\t", " ").split(" ")
        words = [w for w in words if w]
        rest = line[line.index("focal") + 6:] if words[0] == "focal" else ""
        session.event(words, rest)
    return session


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    out = Path(sys.argv[2]) if len(sys.argv) > 2 else folder
    for script in sorted(folder.glob("*.script")):
        session = replay(script.read_text(encoding="utf-8"))
        log = session.log_text()
        (out / (script.stem + ".log")).write_text(log + "\n" if log else "", encoding="utf-8")
        reports = "".join(r + "\n" for r in session.reports)
        (out / (script.stem + ".reports")).write_text(reports, encoding="utf-8")
        print(f"{script.stem}: {len(session.log)} lines, {len(session.reports)} reports")


if __name__ == "__main__":
    main()
