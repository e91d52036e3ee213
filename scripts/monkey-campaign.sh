#!/usr/bin/env bash
# A long monkey campaign: EVENTS random events in all, shared by the seeds,
# in parallel runs of tests/system/test_monkey.py (each its own X server and
# D-Bus session). Each seed plays half its share without a window manager
# and half under openbox, in runs of MONKEY_RUN_EVENTS events (default
# 5000); run N of seed S plays seed S * 1000 + N, so a fault ends one run
# only. Prints a summary (events, runs, time, every fault with its seed) and
# keeps it with each run's output in MONKEY_OUT.
#
# Usage: monkey-campaign.sh EVENTS [SEED...]     (seeds default to 1..MONKEY_JOBS)
# Environment: MONKEY_PROGRAM (default build-sanitize/ui/tovanel if built,
#   else build/ui/tovanel), MONKEY_JOBS (parallel runs, default half the
#   cores, at most 12), MONKEY_RUN_EVENTS, MONKEY_OUT (default
#   build-monkey/<date>), MONKEY_WMS (the window managers to share each
#   seed's events between, default "none openbox"),
#   TOVANEL_MONKEY_AVOID_LOG=1 (no input to the log).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

events=${1:?usage: monkey-campaign.sh EVENTS [SEED...]}
shift
jobs=${MONKEY_JOBS:-$(( $(nproc) / 2 > 12 ? 12 : ($(nproc) / 2 > 0 ? $(nproc) / 2 : 1) ))}
run_events=${MONKEY_RUN_EVENTS:-5000}
read -r -a wms <<< "${MONKEY_WMS:-none openbox}"
seeds=("$@")
if [[ ${#seeds[@]} -eq 0 ]]; then
    mapfile -t seeds < <(seq 1 "$jobs")
fi
program=${MONKEY_PROGRAM:-}
if [[ -z "$program" ]]; then
    program=build/ui/tovanel
    [[ -x build-sanitize/ui/tovanel ]] && program=build-sanitize/ui/tovanel
fi
[[ -x "$program" ]] || { echo "monkey-campaign: no program at $program (scripts/build.sh builds it)" >&2; exit 1; }
program=$(realpath "$program")
out=${MONKEY_OUT:-build-monkey/$(date +%Y%m%d-%H%M%S)}
mkdir -p "$out"
out=$(realpath "$out")

# The sanitizers' options of scripts/sanitize.sh: a report ends the program.
export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

# One line a run: seed, window manager, events.
plan=$out/plan
: > "$plan"
share=$(( (events + ${#seeds[@]} - 1) / ${#seeds[@]} ))
for seed in "${seeds[@]}"; do
    for i in "${!wms[@]}"; do
        wm=${wms[$i]}
        # The first window manager takes what does not divide evenly.
        left=$(( share / ${#wms[@]} ))
        (( i == 0 )) && left=$(( share - left * (${#wms[@]} - 1) ))
        n=0
        while (( left > 0 )); do
            count=$(( left < run_events ? left : run_events ))
            echo "$(( seed * 1000 + n )) $wm $count" >> "$plan"
            left=$(( left - count ))
            n=$(( n + 1 ))
        done
    done
done

# One test at a time in each run, its output shown (-s) for the summary.
serial=""
/usr/bin/python3 -c "import xdist" 2>/dev/null && serial=-n0
run_one() {
    local seed=$1 wm=$2 count=$3
    TOVANEL_MONKEY_SEED=$seed TOVANEL_MONKEY_EVENTS=$count \
        "$root/scripts/system-test.sh" "$program" test_monkey.py -k "$wm" $serial -s \
        > "$out/run-$seed-$wm.log" 2>&1 || true
}
export -f run_one
export root program out
export serial

echo "monkey-campaign: $events events, seeds ${seeds[*]}, $(wc -l < "$plan") runs of up to $run_events," \
     "$jobs at a time, program $program, output in $out"
start=$(date +%s)
xargs -P "$jobs" -L 1 bash -c 'run_one "$@"' _ < "$plan"
seconds=$(( $(date +%s) - start ))

# The summary from each run's last lines: the test prints "monkey seed S
# (WM): N events ..." when it passes, and a failure starts with "monkey seed
# S (WM), burst B, after N events: ...".
/usr/bin/python3 - "$out" "$seconds" "$program" <<'END' | tee "$out/summary.txt"
import ast, collections, pathlib, re, sys

out, seconds, program = pathlib.Path(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
passed = re.compile(r"monkey seed (\d+) \((\w+)\): (\d+) events (.*), (\d+) log lines")
failed = re.compile(r"^monkey seed (\d+) \((\w+)\), burst (\d+), after (\d+) events: (.*)")
total, runs, faults, silent = 0, 0, [], []
counts = collections.Counter()
for log in sorted(out.glob("run-*.log")):
    runs += 1
    text = log.read_text(errors="replace").splitlines()
    result = None
    for i, line in enumerate(text):
        if m := passed.search(line):
            result = int(m.group(3))
            counts.update(ast.literal_eval(m.group(4)))
        elif m := failed.match(line):
            result = int(m.group(4))
            state = next((t for t in text[i + 1:i + 6] if t.startswith("state:")), "")
            faults.append((m.group(1), m.group(2), m.group(3), m.group(5), state))
    if result is None:
        silent.append(log.name)
    else:
        total += result
print(f"program: {program}")
print(f"{total} events in {runs} runs ({len(faults)} failed, {len(silent)} without a result) "
      f"in {seconds} s ({total / max(seconds, 1):.0f} events/s)")
print("events of the passing runs by kind: " + ", ".join(f"{k} {v}" for k, v in counts.most_common()))
kinds = collections.Counter(re.sub(r"0x[0-9a-f]+|\d+", "N", f[3]).split(": windows")[0][:100] for f in faults)
for kind, n in kinds.most_common():
    print(f"  {n} x {kind}")
for seed, wm, burst, what, state in faults:
    print(f"fault: seed {seed} ({wm}), burst {burst}: {what[:300]}")
    if state:
        print(f"       {state[:300]}")
for name in silent:
    print(f"no result: {name}")
END
