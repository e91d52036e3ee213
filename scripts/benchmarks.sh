#!/usr/bin/env bash
# Runs every benchmark once and writes BENCHMARKS.md from that one run
# (bench/benchmarks_md.py fills bench/BENCHMARKS.md.in with the figures):
#   core_bench and retick_bench       the release preset's core (build-release/)
#   window_bench and memory_probe     the window, offscreen
#   window-bench.sh --wm both         the window from outside, under Xvfb
#   core_bench, software type         the soft preset built Release (build-soft-release/)
#   web-bench.sh and bench/web-pass.mjs  the web page in headless Chromium
# The raw outputs stay in build-release/benchmarks/ (or $BENCH_OUT_DIR).
# Timings depend on the machine and on what else runs: the header of
# BENCHMARKS.md records the load. Builds with $JOBS jobs (default: every
# processor). Not part of scripts/test.sh.
#   scripts/benchmarks.sh [OUTPUT.md]   (default BENCHMARKS.md)
set -euo pipefail
cd "$(dirname "$0")/.."
output="${1:-BENCHMARKS.md}"
out="${BENCH_OUT_DIR:-build-release/benchmarks}"
jobs="${JOBS:-$(nproc)}"

scripts/setup.sh
release_dir=build-release
soft_dir=build-soft-release
cmake --preset release -B "$release_dir" >/dev/null
cmake --build "$release_dir" --parallel "$jobs" >/dev/null
cmake --preset soft -B "$soft_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$soft_dir" --parallel "$jobs" --target core_bench >/dev/null
scripts/web.sh --build >/dev/null
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)

rm -rf "$out"
mkdir -p "$out"
{
  echo "date=$(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "revision=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)"
  echo "cores=$(nproc)"
  echo "cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n1)"
  echo "system=$(. /etc/os-release && echo "$PRETTY_NAME")"
  echo "compiler=$(g++ -dumpfullversion)"
  echo "load_start=$(cut -d' ' -f1-3 /proc/loadavg)"
} >"$out/machine.txt"

# Each step is named on the script's own standard error, whatever the step's
# redirections.
exec 3>&2
run() {
  echo "-- $1" >&3
  shift
  "$@" 3>&-
}
json=(--benchmark_out_format=json)
export QT_QPA_PLATFORM=offscreen
run "core pass, reductions, arctan and tangent" \
  "$release_dir/bench/core_bench" --benchmark_repetitions=3 "${json[@]}" --benchmark_out="$out/core.json" >/dev/null
run "the same pass with the software extended type" \
  "$soft_dir/bench/core_bench" --benchmark_filter='CorePass/(AllOptions|NoCalculations)/' --benchmark_repetitions=3 \
  "${json[@]}" --benchmark_out="$out/soft.json" >/dev/null
run "re-ticking \"Show calculations\"" \
  "$release_dir/bench/retick_bench" "${json[@]}" --benchmark_out="$out/retick.json" >/dev/null
# Qt's offscreen platform writes a line about size hints for each window.
run "the window and its log widget, offscreen" \
  "$release_dir/bench/window_bench" --benchmark_repetitions=3 "${json[@]}" --benchmark_out="$out/window.json" \
  >/dev/null 2>"$out/window.log"
run "peak memory of the window" "$release_dir/bench/memory_probe" >"$out/memory.txt" 2>"$out/memory.log"
run "the window from outside, under Xvfb" \
  env BUILD_DIR="$release_dir" scripts/window-bench.sh --wm both >"$out/xclick.md"
run "the web page: clicks, re-ticking, memory" scripts/web-bench.sh >"$out/web.txt"
run "the web page: the core's full pass" \
  env CHROMIUM="${CHROMIUM:-$(command -v chromium || echo /usr/bin/chromium)}" node bench/web-pass.mjs >"$out/web-pass.json"
echo "load_end=$(cut -d' ' -f1-3 /proc/loadavg)" >>"$out/machine.txt"

python3 bench/benchmarks_md.py "$out" bench/BENCHMARKS.md.in >"$output.tmp"
mv "$output.tmp" "$output"
echo "Wrote $output from $out"
