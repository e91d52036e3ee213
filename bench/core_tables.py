#!/usr/bin/python3
"""Prints the core tables of BENCHMARKS.md from one core_bench run:

    core_bench --benchmark_repetitions=5 --benchmark_out=core.json \\
        --benchmark_out_format=json
    /usr/bin/python3 bench/core_tables.py core.json

For each option state, the pass and its floor at every ray count with their
ratio, then the growth of the pass from 1,000 to 10,000 and 10,000 to
100,000 rays. With repetitions the medians are used.
"""
import json
import sys

STATES = [
    ("AllOptions", "all options"),
    ("NoCalculations", '"Show calculations" off'),
    ("NoTangent", "tangent and normal off"),
    ("IncomingRayOnly", '"Incoming Ray" only'),
]


def times(path):
    """{(kind, state, rays): microseconds} from the run's JSON."""
    with open(path, encoding="utf-8") as f:
        run = json.load(f)
    found = {}
    medians = {}
    for b in run["benchmarks"]:
        name = b.get("run_name", b["name"])
        parts = name.split("/")
        if len(parts) != 3 or parts[0] not in ("CorePass", "Floor"):
            continue
        key = (parts[0], parts[1], int(parts[2]))
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b["time_unit"]]
        value = b["real_time"] * scale
        if b.get("aggregate_name") == "median":
            medians[key] = value
        elif b.get("run_type", "iteration") == "iteration":
            found.setdefault(key, value)
    found.update(medians)
    return found


def shown(us):
    if us >= 1000:
        ms = us / 1000
        return f"{ms:.3g} ms" if ms < 100 else f"{ms:.0f} ms"
    return f"{us:.3g} µs"


def tables(t):
    """The markdown of every option state's table, from times(path)."""
    counts = sorted({rays for (_, _, rays) in t})
    lines = []
    for state, title in STATES:
        lines += [f"**{title}** (`{state}`)", "", "| rays | pass | floor | pass / floor |", "|---:|---:|---:|---:|"]
        for rays in counts:
            core = t.get(("CorePass", state, rays))
            floor = t.get(("Floor", state, rays))
            if core is None or floor is None:
                continue
            lines.append(f"| {rays:,} | {shown(core)} | {shown(floor)} | {core / floor:.2f} |")
        growth = []
        for low, high in ((1000, 10000), (10000, 100000)):
            a = t.get(("CorePass", state, low))
            b = t.get(("CorePass", state, high))
            if a and b:
                growth.append(f"{high:,} / {low:,} rays: {b / a:.1f}")
        if growth:
            lines += ["", "Growth of the pass: " + "; ".join(growth) + "."]
        lines.append("")
    return "\n".join(lines)


def main():
    print(tables(times(sys.argv[1])))


if __name__ == "__main__":
    main()
