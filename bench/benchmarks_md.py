#!/usr/bin/python3
"""Writes BENCHMARKS.md from one run of scripts/benchmarks.sh:

    /usr/bin/python3 bench/benchmarks_md.py OUT_DIR bench/BENCHMARKS.md.in > BENCHMARKS.md

OUT_DIR holds the run's outputs (machine.txt, core.json, soft.json,
retick.json, window.json, memory.txt, xclick.md, web.txt, web-pass.json).
Every @NAME@ of the template is replaced by the figures of that run; a
missing output leaves its place saying so, never an older figure.
"""
import json
import os
import re
import statistics
import sys

# No __pycache__ beside the sources.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import core_tables  # noqa: E402

SCALE = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}
STATES = [state for state, _ in core_tables.STATES]


class Run:
    """A Google Benchmark JSON report: the median (or only) time of each
    benchmark in microseconds and its counters, by name without "BM_" and
    "/iterations:N"."""

    def __init__(self, path):
        self.times = {}
        self.counters = {}
        if not os.path.exists(path):
            return
        with open(path, encoding="utf-8") as f:
            report = json.load(f)
        for b in report["benchmarks"]:
            if b.get("error_occurred"):
                continue
            name = re.sub(r"/iterations:\d+", "", b.get("run_name", b["name"]))
            name = name.removeprefix("BM_")
            median = b.get("aggregate_name") == "median"
            if b.get("run_type") == "aggregate" and not median:
                continue
            if median or name not in self.times:
                self.times[name] = b["real_time"] * SCALE[b["time_unit"]]
                self.counters[name] = {k: v for k, v in b.items() if isinstance(v, (int, float))}

    def __bool__(self):
        return bool(self.times)


def shown(us):
    return core_tables.shown(us)


def missing(what):
    return f"*(not measured in this run: {what})*"


def table(header, rows):
    lines = ["| " + " | ".join(header) + " |", "|---|" + "---:|" * (len(header) - 1)]
    lines += ["| " + " | ".join(str(c) for c in row) + " |" for row in rows]
    return "\n".join(lines)


def read(path):
    if not os.path.exists(path):
        return None
    with open(path, encoding="utf-8") as f:
        return f.read()


def machine(out):
    facts = dict(line.split("=", 1) for line in (read(f"{out}/machine.txt") or "").splitlines() if "=" in line)
    return facts


def memory(out):
    """From memory_probe's output: {rays: (peak MB, bytes per ray above the empty window)}
    and its growth lines [(from rays, to rays, bytes per ray)]."""
    peaks = {}
    growth = []
    for line in (read(f"{out}/memory.txt") or "").splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[0].isdigit():
            peaks[int(parts[0])] = (float(parts[1]), float(parts[2]))
        elif m := re.match(r"growth per ray, ([\d,]+) -> ([\d,]+) rays:\s+(-?\d+) bytes", line):
            growth.append((m[1], m[2], int(m[3])))
    return peaks, growth


def xclick(out):
    """From window-bench.sh: {manager: {"rows": {(action, first rays): (cpu ms, frame ms)},
    "rss": {rays: growth per ray from the count before, bytes}}}."""
    text = read(f"{out}/xclick.md") or ""
    found = {}
    current = None
    for line in text.splitlines():
        if line.startswith("## "):
            current = found.setdefault("openbox" if "openbox" in line else "none", {"rows": {}, "rss": {}})
            continue
        cells = [c.strip() for c in line.strip("|").split("|")]
        if current is None or not line.startswith("|"):
            continue
        if len(cells) == 8 and cells[2].isdigit():
            first = int(re.match(r"[\d,]+", cells[1]).group().replace(",", ""))
            current["rows"][(cells[0], first)] = (ms(cells[3]), ms(cells[5]))
        elif len(cells) == 3 and cells[1].endswith("MiB"):
            growth = re.match(r"(-?[\d,]+) bytes", cells[2])
            current["rss"][int(cells[0].replace(",", ""))] = int(growth[1].replace(",", "")) if growth else None
    return found


def ms(text):
    value, unit = text.split()
    return float(value) * {"ms": 1.0, "s": 1e3}[unit]


def web(out):
    """From bench.mjs's lines: clicks by rays, the re-tick, the renderer's sizes and growth."""
    text = read(f"{out}/web.txt") or ""
    result = {"clicks": {}, "memory": {}, "typing": []}
    for line in text.splitlines():
        if m := re.match(r"((?:first|next) key typed|Ctrl\+A, Ctrl\+C with (?:no )?typed text) at (\d+) rays: ([\d.]+) ms median, ([\d.]+) to ([\d.]+)", line):
            result["typing"].append((m[1], int(m[2]), float(m[3]), float(m[4]), float(m[5])))
            continue
        if m := re.match(r"click at (\d+) rays: ([\d.]+) ms median, ([\d.]+) to ([\d.]+)", line):
            result["clicks"][int(m[1])] = tuple(float(x) for x in m.groups()[1:])
        elif m := re.match(r'"Show calculations" ticked on again at 3000 rays: ([\d.]+) ms median, ([\d.]+) to ([\d.]+)', line):
            result["tick"] = tuple(float(x) for x in m.groups())
        elif m := re.match(r"renderer resident size( with the accessibility tree)?: ([\d.]+) MB at 1000 rays, ([\d.]+) MB at 25000: ([\d.]+) KB", line):
            result["memory"][bool(m[1])] = (float(m[2]), float(m[3]), float(m[4]))
    return result


def web_pass(out):
    text = read(f"{out}/web-pass.json")
    return json.loads(text).get("rays", {}) if text else {}


def met(ok):
    return "met" if ok else "**not met**"


class Figures:
    def __init__(self, out):
        self.out = out
        self.facts = machine(out)
        self.core = Run(f"{out}/core.json")
        self.soft = Run(f"{out}/soft.json")
        self.retick = Run(f"{out}/retick.json")
        self.window = Run(f"{out}/window.json")
        self.peaks, self.memory_growth = memory(out)
        self.xclick = xclick(out)
        self.web = web(out)
        self.web_pass = web_pass(out)
        self.core_times = core_tables.times(f"{out}/core.json") if self.core else {}

    def header(self):
        f = self.facts
        return (f"One run of `scripts/benchmarks.sh` at revision {f.get('revision', '?')}, "
                f"{f.get('date', '?')}: {f.get('cores', '?')} cores ({f.get('cpu', '?')}), {f.get('system', '?')}, "
                f"GCC {f.get('compiler', '?')}, Release builds. The machine was shared with other work: "
                f"load average {f.get('load_start', '?')} (1, 5, 15 min) at the start, {f.get('load_end', '?')} "
                "at the end. Every figure below comes from this one run; compare ratios within it.")

    def window_clicks(self):
        rows = [(f"{n:,}", shown(self.window.times[f"WindowClick/{n}"]))
                for n in (10, 100, 1000, 10000, 100000) if f"WindowClick/{n}" in self.window.times]
        return table(["window, click with N rays stored", "time"], rows) if rows else missing("window_bench")

    def log_widget(self):
        t = self.window.times
        rows = []
        for n, what in ((10, "a click's 19 lines appended, log of 10 rays"), (1000, "same, 1,000 rays"),
                        (100000, "same, 100,000 rays (1.9 million lines)")):
            if f"LogWidget_Append/{n}" in t:
                rows.append((what, shown(t[f"LogWidget_Append/{n}"])))
        for name, what in (("LogWidget_Rebuild/3000", "log of 3,000 rays (57,005 lines) rebuilt"),
                           ("LogWidget_MemoRebuild/3000", "same in a `QPlainTextEdit`, one `setPlainText`"),
                           ("LogWidget_Rebuild/100000", "log of 100,000 rays (1.9 million lines) rebuilt"),
                           ("LogWidget_FirstKey/3000", "the first key typed in the middle of a log of 3,000 rays, painted"),
                           ("LogWidget_FirstKey/100000", "same, 100,000 rays")):
            if name in t:
                rows.append((what, shown(t[name])))
        return table(["log widget (`LogView`)", "time"], rows) if rows else missing("window_bench")

    def memory(self):
        p = self.peaks
        if 0 not in p:
            return missing("memory_probe")
        rows = [(f"{n:,}", f"{mb:.1f} MB", f"{per_ray:,.0f}" if n else "") for n, (mb, per_ray) in sorted(p.items())]
        text = table(["rays", "peak RSS", "bytes per ray above the empty window"], rows)
        growth = [f"{b:,} bytes from {low} to {high} rays" for low, high, b in self.memory_growth]
        return text + ("\n\nGrowth per ray: " + ", ".join(growth) + "." if growth else "")

    def xclick_tables(self):
        text = read(f"{self.out}/xclick.md")
        if not text or not self.xclick:
            return missing("scripts/window-bench.sh")
        return re.sub(r"^## ", "### ", text.strip(), flags=re.M)

    def retick_table(self):
        c = self.retick.counters.get("RetickAgainstClick")
        if not c:
            return missing("retick_bench")
        base = c["click300_us"]
        rows = [("click with 300 rays (ray + paint of it)", shown(base), "1")]
        for key, what in (("click3000", "click with 3,000 rays"), ("off3000", "off, 3,000 rays"),
                          ("on3000", "on again, 3,000 rays"),
                          ("onAfterClick3000", "on again after a click while off, 3,000 rays"),
                          ("onRewritten3000", "on, nothing set aside, 3,000 rays (log-only pass)"),
                          ("full3000", "full pass, 3,000 rays")):
            ratio = c[f"{key}/click300"]
            rows.append((what, shown(c[f"{key}_us"]), f"{ratio:.2f}" if ratio < 10 else f"≈ {ratio:,.0f}"))
        return table(["step", "time", "/ click at 300 rays"], rows)

    def core_tables(self):
        return core_tables.tables(self.core_times).strip() if self.core_times else missing("core_bench")

    def core_counts(self):
        c = self.core.counters
        parts = []
        for state, what in (("AllOptions", "with every option on"), ("NoTangent", "without the tangent"),
                            ("IncomingRayOnly", "with the incoming ray only")):
            k = c.get(f"Floor/{state}/1000")
            if k:
                parts.append(f"{k['stores'] / 1e6:.2f} million stores in {k['spans']:,.0f} spans and "
                             f"{k['lines']:,.0f} lines ({k['bytes']:,.0f} bytes) {what}")
        return "At 1,000 rays the floor makes " + "; ".join(parts) + "." if parts else ""

    def per_item(self, run, name, items):
        return run.times[name] * 1000 / items if name in run.times else None

    def reduction(self):
        rows = []
        fast = self.per_item(self.core, "Reduction_Fast", 1024)
        for name, what in (("Reduction_Fast", "128-bit path"), ("Reduction_ToChars", "`std::to_chars` (glibc)"),
                           ("Reduction_DecimalExpansion", "decimal expansion with big integers")):
            ns = self.per_item(self.core, name, 1024)
            if ns is not None:
                rows.append((what, f"{ns:.3g} ns" + (f" ({ns / fast:.0f}x)" if fast and name != "Reduction_Fast" else "")))
        line = self.per_item(self.core, "FormatLine", 512)
        if line is not None:
            rows.append(("one log line with two numbers (`FormatLine`, as the log writes it)", f"{line:.3g} ns"))
        general = self.per_item(self.core, "FormatLine_General", 512)
        if general is not None:
            rows.append(("the same numbers by the general fixed notation alone (`FormatLine_General`)", f"{general:.3g} ns"))
        return table(["one number of the log, reduced to 18 digits", "time"], rows) if rows else missing("core_bench")

    def trig(self):
        rows = [(what, f"{self.per_item(self.core, name, 1024):.3g} ns")
                for name, what in (("Trig_ArctanSlope", "arctan of a slope"), ("Trig_ArctanNormal", "arctan of a normal"),
                                   ("Trig_TanReflected", "tangent of a reflected angle"))
                if name in self.core.times]
        return table(["correctly rounded, per call", "time"], rows) if rows else missing("core_bench")

    def software(self):
        if not self.soft:
            return missing("the software build's core_bench")
        rows = []
        for state, what in (("AllOptions", "all options"), ("NoCalculations", "no calculations")):
            for n in (10, 1000, 10000, 100000):
                x87 = self.core.times.get(f"CorePass/{state}/{n}")
                soft = self.soft.times.get(f"CorePass/{state}/{n}")
                if x87 and soft:
                    rows.append((f"{what}, {n:,}", shown(x87), shown(soft), f"{soft / x87:.2f}"))
        return table(["rays", "x87", "software", "software / x87"], rows)

    def web_table(self):
        w = self.web
        rows = [(f"click at {n:,} rays", f"{m:.2f} ms", f"{lo:.2f} to {hi:.2f}") for n, (m, lo, hi) in sorted(w["clicks"].items())]
        if "tick" in w:
            m, lo, hi = w["tick"]
            rows.append(('"Show calculations" ticked on again at 3,000 rays', f"{m:.2f} ms", f"{lo:.2f} to {hi:.2f}"))
        for what, n, m, lo, hi in w["typing"]:
            rows.append((f"{what} at {n:,} rays", f"{m:.2f} ms", f"{lo:.2f} to {hi:.2f}"))
        if not rows:
            return missing("scripts/web-bench.sh")
        text = table(["main thread's time", "median", "range"], rows)
        mem = [(("with the accessibility tree" if a else "without the accessibility tree"), f"{one:.1f} MB", f"{many:.1f} MB", f"{kb:.2f} KB")
               for a, (one, many, kb) in sorted(w["memory"].items())]
        if mem:
            text += "\n\n" + table(["renderer", "1,000 rays", "25,000 rays", "growth per ray"], mem)
        return text

    def web_pass_table(self):
        rows = [(f"{int(n):,}", f"{statistics.median(v):.1f} ms", f"{min(v):.1f} to {max(v):.1f}")
                for n, v in sorted(self.web_pass.items(), key=lambda kv: int(kv[0])) if v]
        return table(["rays", "full pass, median", "range"], rows) if rows else missing("bench/web-pass.mjs")

    def targets(self):
        rows = []
        t = self.core_times
        for state, what in zip(STATES, ("all options", '"Show calculations" off', "tangent and normal off",
                                        '"Incoming Ray" only')):
            ratios = [t[("CorePass", state, n)] / t[("Floor", state, n)] for n in (1000, 10000, 100000)
                      if ("CorePass", state, n) in t and ("Floor", state, n) in t]
            if ratios:
                rows.append((f"core within 3x of its floor at 1,000 rays and more, {what}",
                             ", ".join(f"{r:.2f}x" for r in ratios), met(max(ratios) <= 3)))
        growth = [t[("CorePass", s, b)] / t[("CorePass", s, a)] for s in STATES for a, b in ((1000, 10000), (10000, 100000))
                  if ("CorePass", s, a) in t and ("CorePass", s, b) in t]
        if growth:
            rows.append(("core linear: 10,000 / 1,000 ≤ 12 and 100,000 / 10,000 ≤ 12",
                         f"{min(growth):.1f} to {max(growth):.1f}", met(max(growth) <= 12)))
        for manager, title in (("none", "no window manager"), ("openbox", "openbox")):
            x = self.xclick.get(manager)
            if not x:
                continue
            r = x["rows"]
            click = {n: v for (action, n), v in r.items() if action == "click on the drawing"}
            on = next((v for (action, _), v in r.items() if "on again" in action), None)
            if 300 in click and 3000 in click:
                ratio = click[3000][0] / click[300][0]
                rows.append((f"CPU per click at 3,000 rays within 1.5x of a click at 300, from outside, {title}",
                             f"{ratio:.2f}x", met(ratio <= 1.5)))
            if 10000 in click:
                cpu, frame = click[10000]
                rows.append((f"a click at 10,000 rays within 4 ms, from outside, {title}",
                             f"CPU {cpu:.2f} ms, frame {frame:.2f} ms", met(max(cpu, frame) <= 4)))
            if on and 300 in click:
                ratio = on[0] / click[300][0]
                rows.append((f're-ticking "Show calculations" at 3,000 rays within 4x a click at 300, from outside, {title}',
                             f"{ratio:.2f}x", met(ratio <= 4)))
            per_ray = x["rss"].get(3000)
            if per_ray is not None and 300 in x["rss"]:
                rows.append((f"resident size from 300 to 3,000 rays at most 1.5 kB per ray, real window, {title}",
                             f"{per_ray:,.0f} B", met(per_ray <= 1500)))
        w = self.window.times
        if "WindowClick/1000" in w:
            rows.append(("click with 1,000 rays, every option on, painted with its log within 16 ms",
                         shown(w["WindowClick/1000"]), met(w["WindowClick/1000"] <= 16000)))
        if "LogWidget_Append/10" in w and "LogWidget_Append/100000" in w:
            ratio = w["LogWidget_Append/100000"] / w["LogWidget_Append/10"]
            rows.append(("a click's lines appended at the same cost at 10 rays and at 100,000 (within 1.5x)",
                         f"{shown(w['LogWidget_Append/10'])} and {shown(w['LogWidget_Append/100000'])}", met(ratio <= 1.5)))
        if "LogWidget_FirstKey/100000" in w:
            rows.append(("starting to type into the log at 100,000 rays within one frame (16 ms)",
                         shown(w["LogWidget_FirstKey/100000"]), met(w["LogWidget_FirstKey/100000"] <= 16000)))
        p = self.peaks
        if 10000 in p:
            rows.append(("peak RSS with 10,000 rays and the full log under 150 MB", f"{p[10000][0]:.1f} MB",
                         met(p[10000][0] < 150)))
        if 100000 in p:
            # From 3,000 rays up: at 300 the first paint's fixed costs (the
            # log's glyphs, the allocator's first arenas) outweigh the rays.
            per_ray = [b for n, (_, b) in p.items() if n >= 3000]
            rows.append(("at most 1.5 kB per ray with the full log from 3,000 rays up, under 200 MB at 100,000 rays",
                         f"{min(per_ray) / 1000:.2f} to {max(per_ray) / 1000:.2f} kB per ray; {p[100000][0]:.1f} MB",
                         met(max(per_ray) <= 1500 and p[100000][0] < 200)))
        c = self.web["clicks"]
        if "tick" in self.web and 300 in c:
            ratio = self.web["tick"][0] / c[300][0]
            rows.append(('in a browser, ticking "Show calculations" on again at 3,000 rays within 4x a click at 300',
                         f"{ratio:.2f}x", met(ratio <= 4)))
        if 300 in c and 10000 in c:
            ratio = c[10000][0] / c[300][0]
            rows.append(("in a browser, a click at 10,000 rays within 1.5x a click at 300", f"{ratio:.2f}x", met(ratio <= 1.5)))
        first = [m for what, n, m, _, _ in self.web["typing"] if what == "first key typed" and n == 100000]
        if first:
            rows.append(("in a browser, the first key typed into the log at 100,000 rays within one frame (16 ms)",
                         f"{first[0]:.2f} ms", met(first[0] <= 16)))
        for accessible, (_, _, kb) in sorted(self.web["memory"].items()):
            rows.append(("in a browser, the renderer's growth from 1,000 to 25,000 rays at most 3 KB a ray"
                         + (", with the accessibility tree" if accessible else ""), f"{kb:.2f} KB", met(kb <= 3)))
        if not rows:
            return missing("every benchmark")
        lines = ["| target | measured | |", "|---|---|---|"] + [f"| {a} | {b} | {c} |" for a, b, c in rows]
        return "\n".join(lines)


def main():
    out, template = sys.argv[1], sys.argv[2]
    figures = Figures(out)
    fill = {
        "HEADER": figures.header, "WINDOW_CLICKS": figures.window_clicks, "LOG_WIDGET": figures.log_widget,
        "MEMORY": figures.memory, "XCLICK": figures.xclick_tables, "RETICK": figures.retick_table,
        "CORE_TABLES": figures.core_tables, "CORE_COUNTS": figures.core_counts, "REDUCTION": figures.reduction,
        "TRIG": figures.trig, "SOFTWARE": figures.software, "WEB": figures.web_table,
        "WEB_PASS": figures.web_pass_table, "TARGETS": figures.targets,
    }
    text = read(template)
    unknown = set(re.findall(r"@([A-Z_]+)@", text)) - fill.keys()
    if unknown:
        sys.exit(f"benchmarks_md: unknown places in {template}: {', '.join(sorted(unknown))}")
    sys.stdout.write(re.sub(r"@([A-Z_]+)@", lambda m: fill[m[1]](), text))


if __name__ == "__main__":
    main()
