#!/usr/bin/env bash
# Installs what is missing, builds the release preset into build-release/
# (or $BUILD_DIR) and prints the benchmark tables: the core paint pass beside
# its floor, re-ticking "Show calculations", the window's click-to-frame
# path, the log widget, and the peak memory. scripts/benchmarks.sh writes
# BENCHMARKS.md from these and the other benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build_dir="${BUILD_DIR:-build-release}"
cmake --preset release -B "$build_dir"
cmake --build "$build_dir" --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen
echo "== core paint pass and its floor (cores: $(nproc))"
"$build_dir/bench/core_bench" --benchmark_repetitions="${REPETITIONS:-3}" --benchmark_report_aggregates_only=true "$@"
echo "== re-ticking \"Show calculations\" beside a click, in the core"
"$build_dir/bench/retick_bench" "$@"
echo "== window: click with N rays stored until drawing and log are painted; the log widget alone"
"$build_dir/bench/window_bench" "$@"
echo "== peak resident size of the window"
"$build_dir/bench/memory_probe"
