#!/usr/bin/env bash
# Installs what is missing, builds with optimisation into build-release/ and
# prints the benchmark tables: the core paint pass beside its floor,
# re-ticking "Show calculations", the window's click-to-frame path, the log
# widget, and the peak memory.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
BUILD_DIR="${BUILD_DIR:-build-release}" BUILD_TYPE=Release scripts/build.sh
build_dir="${BUILD_DIR:-build-release}"
export QT_QPA_PLATFORM=offscreen
echo "== core paint pass and its floor (cores: $(nproc))"
"$build_dir/bench/core_bench" --benchmark_repetitions="${REPETITIONS:-3}" --benchmark_report_aggregates_only=true "$@"
echo "== re-ticking \"Show calculations\" beside a click, in the core"
"$build_dir/bench/retick_bench" "$@"
echo "== window: click with N rays stored until drawing and log are painted; the log widget alone"
"$build_dir/bench/window_bench" "$@"
echo "== peak resident size of the window"
"$build_dir/bench/memory_probe"
