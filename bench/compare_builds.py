#!/usr/bin/python3
"""Runs the core pass of several core_bench builds by turns and prints the
fastest and the median time of each benchmark per build:

    /usr/bin/python3 bench/compare_builds.py [--rounds 6] [--filter REGEX] \\
        NAME=PATH/core_bench NAME=PATH/core_bench ...

Each round runs every build once, in the order given, pinned to one core
(taskset) where that is available, so that load from other work falls on
all builds alike. Times are per pass.
"""
import argparse
import json
import shutil
import statistics
import subprocess
import tempfile


def run(binary, pattern):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        command = [binary, f"--benchmark_filter={pattern}", f"--benchmark_out={out.name}",
                   "--benchmark_out_format=json", "--benchmark_min_time=0.3"]
        if shutil.which("taskset"):
            command = ["taskset", "-c", "2"] + command
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(out.name, encoding="utf-8") as f:
            report = json.load(f)
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}
    return {b["name"]: b["real_time"] * scale[b["time_unit"]] for b in report["benchmarks"]}


def shown(us):
    return f"{us / 1000:.3g} ms" if us >= 1000 else f"{us:.3g} µs"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=6)
    parser.add_argument("--filter", default="CorePass/(AllOptions|NoCalculations)/(10|1000|10000)$")
    parser.add_argument("builds", nargs="+", help="NAME=PATH to a core_bench")
    args = parser.parse_args()
    builds = [b.split("=", 1) for b in args.builds]
    samples = {name: {} for name, _ in builds}
    for _ in range(args.rounds):
        for name, path in builds:
            for bench, us in run(path, args.filter).items():
                samples[name].setdefault(bench, []).append(us)
    names = [name for name, _ in builds]
    print("| benchmark | " + " | ".join(f"{n} fastest | {n} median" for n in names) + " |")
    print("|---|" + "---:|" * (2 * len(names)))
    for bench in samples[names[0]]:
        cells = []
        for n in names:
            values = samples[n].get(bench, [])
            cells += [shown(min(values)), shown(statistics.median(values))] if values else ["", ""]
        print(f"| {bench} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
