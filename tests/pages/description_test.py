#!/usr/bin/env python3
"""The description page against the log of the same session.

    description_test.py TOVANEL_RENDER PAGES_DIR

The built page must be what the generator makes now, its quoted log lines
must be tovanel-render's log of the worked session line for line, and its
table of rays must hold the numbers of that log. A log the generator does
not expect stops it.
"""

import os
import re
import subprocess
import sys
import tempfile
import unittest
from html.parser import HTMLParser
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
SOURCES = REPO / "docs" / "pages"
GENERATOR = SOURCES / "description-page.py"
RENDER = PAGES = None


class QuotedLog(HTMLParser):
    """The text of the page's quoted log lines in their order, and its table's cells."""

    def __init__(self):
        super().__init__()
        self.lines, self.rows = [], []
        self.depth = 0
        self.buffer = None
        self.cell = None

    def handle_starttag(self, tag, attrs):
        classes = dict(attrs).get("class", "")
        if tag in ("samp", "pre") and "log" in classes.split():
            self.buffer = []
        elif tag == "tr":
            self.rows.append([])
        elif tag == "td":
            self.cell = []

    def handle_endtag(self, tag):
        if tag in ("samp", "pre") and self.buffer is not None:
            self.lines.extend("".join(self.buffer).split("\n"))
            self.buffer = None
        elif tag == "td" and self.cell is not None:
            self.rows[-1].append("".join(self.cell))
            self.cell = None

    def handle_data(self, data):
        if self.buffer is not None:
            self.buffer.append(data)
        if self.cell is not None:
            self.cell.append(data)


def session_log(script):
    with tempfile.TemporaryDirectory() as work:
        log = Path(work) / "session.log"
        subprocess.run([RENDER, "--script", str(SOURCES / script), "--log", str(log)], capture_output=True,
                       timeout=60)
        return log.read_text(encoding="utf-8").split("\n")


def problems(page, worked, axis):
    """What differs between the page and the logs; empty when they agree."""
    quoted = QuotedLog()
    quoted.feed(page)
    found = []
    expected = [line for line in worked if line] + [line for line in axis[6:] if line]
    shown = [line for line in quoted.lines if line]
    if shown != expected:
        first = next((i for i, (a, b) in enumerate(zip(shown, expected)) if a != b), min(len(shown), len(expected)))
        found.append(f"quoted line {first}: {shown[first:first + 1]} against the log's {expected[first:first + 1]}")
    rays = [line for line in worked if line.startswith("Ray at y=")]
    crossings = [line for line in worked if line.startswith("     Crosses X axis at (")]
    table = [row for row in quoted.rows if row]
    if len(table) != len(rays):
        found.append(f"{len(table)} rows in the table for {len(rays)} rays")
    for row, ray, crossing in zip(table, rays, crossings):
        y, x = re.fullmatch(r"Ray at y=(-?\d+) intersects parabola at \((-?\d+),-?\d+\)", ray).groups()
        column = re.match(r"     Crosses X axis at \((-?\d+),", crossing).group(1)
        if (row[0], row[1], row[5]) != (y, x, column):
            found.append(f"table row {row} against the log's ray ({x}, {y}) crossing at {column}")
    return found


class DescriptionPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.page = (PAGES / "description.html").read_text(encoding="utf-8")
        cls.worked = session_log("worked.script")
        cls.axis = session_log("axis.script")

    def test_built_pages_are_the_generators_output_now(self):
        with tempfile.TemporaryDirectory() as work:
            version = re.search(r"<h1>Tovanel ([^<]+)</h1>", (PAGES / "home.html").read_text(encoding="utf-8"))
            subprocess.run([sys.executable, str(GENERATOR), "--scripts", str(SOURCES), "--out", work,
                            "--version", version.group(1), "--", RENDER], check=True, timeout=120)
            for name in ("description.html", "home.html"):
                self.assertEqual((Path(work) / name).read_text(encoding="utf-8"),
                                 (PAGES / name).read_text(encoding="utf-8"), name)

    def test_page_quotes_the_log_of_the_session(self):
        self.assertGreater(len([line for line in self.worked if line.startswith("Ray at y=")]), 1)
        self.assertEqual(problems(self.page, self.worked, self.axis), [])

    def test_altered_numbers_are_found(self):
        # The comparison itself: one digit changed in a quoted line, in the
        # table, or a ray's lines left out, each shows as a problem.
        cases = [
            ("Slope is 0.52,", "Slope is 0.53,"),
            ("<td>491</td>", "<td>490</td>"),
            ("Crosses X axis at (491,204)", "Crosses X axis at (492,204)"),
        ]
        for before, after in cases:
            with self.subTest(before=before):
                self.assertIn(before, self.page)
                self.assertNotEqual(problems(self.page.replace(before, after, 1), self.worked, self.axis), [])
        cut = re.sub(r'<pre class="log"[^>]*>.*?</pre>', "", self.page, count=1, flags=re.S)
        self.assertNotEqual(problems(cut, self.worked, self.axis), [])

    def test_generator_refuses_a_log_it_does_not_read(self):
        # A stand-in for tovanel-render that prints the log with one line changed.
        with tempfile.TemporaryDirectory() as work:
            fake = Path(work) / "render"
            fake.write_text(
                "#!/bin/sh\n"
                f'"{RENDER}" "$@"\n'
                "status=$?\n"
                'while [ "$1" != --log ]; do shift; done\n'
                "sed -i 's/Normal line/Normal/' \"$2\"\n"
                "exit $status\n", encoding="utf-8")
            fake.chmod(0o755)
            result = subprocess.run([sys.executable, str(GENERATOR), "--scripts", str(SOURCES), "--out",
                                     str(Path(work) / "out"), "--version", "0", "--", str(fake)],
                                    capture_output=True, text=True, timeout=120)
            self.assertNotEqual(result.returncode, 0)
            self.assertIn("does not read as", result.stderr)
            self.assertFalse((Path(work) / "out" / "description.html").exists())


if __name__ == "__main__":
    RENDER, PAGES = sys.argv[1], Path(sys.argv[2])
    del sys.argv[1:3]
    os.environ.setdefault("LC_ALL", "C")
    unittest.main()
