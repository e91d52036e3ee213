#!/usr/bin/env bash
# Measures the window from outside, in a real X server: installs what is
# missing, builds Release into build-release/ (or $BUILD_DIR; an existing
# build is brought up to date) and runs the clicker (bench/XClicker.cpp)
# against its ui/tovanel in an Xvfb of its own, without a window manager,
# under openbox, or both. Prints markdown tables: CPU and frame time per
# click at 300, 3,000 and 10,000 rays, re-ticking "Show calculations" at
# 3,000, the resident size and its growth per ray.
#
# Usage: window-bench.sh [--wm none|openbox|both] [clicker options, e.g. --clicks 40]
#        (xclicker --help lists them)
set -euo pipefail
cd "$(dirname "$0")/.."

usage="usage: window-bench.sh [--wm none|openbox|both] [clicker options]"
wm=none
if [[ "${1:-}" == "--wm" ]]; then
    wm=${2:?$usage}
    shift 2
fi
case "$wm" in
none) managers=(none) ;;
openbox) managers=(openbox) ;;
both) managers=(none openbox) ;;
*) echo "$usage" >&2; exit 2 ;;
esac

scripts/setup.sh
build_dir=${BUILD_DIR:-build-release}
jobs=$(($(nproc) < 8 ? $(nproc) : 8))
cmake --preset release -B "$build_dir" >/dev/null
cmake --build "$build_dir" --parallel "$jobs" --target tovanel xclicker >/dev/null

revision=$(git rev-parse --short HEAD 2>/dev/null || echo "unknown")
for manager in "${managers[@]}"; do
    if [[ "$manager" == none ]]; then
        echo "## Xvfb 1280x1024, no window manager (revision $revision)"
        option=()
    else
        echo "## Xvfb 1280x1024, $manager (revision $revision)"
        option=(--openbox)
    fi
    echo
    scripts/xclick.sh "${option[@]}" "$build_dir/bench/xclicker" "$build_dir/ui/tovanel" "$@"
    echo
done
