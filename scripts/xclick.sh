#!/usr/bin/env bash
# Runs the clicker (bench/XClicker.cpp) against a program in an Xvfb of its
# own, 1280 x 1024, on a free display; with --openbox, under openbox. The
# clicker's tables go to standard output; Xvfb's and openbox's logs are
# shown when it fails.
#
# Usage: xclick.sh [--openbox] path/to/xclicker path/to/tovanel [clicker options]
# Exits with 77 (skipped) when Xvfb, or openbox when asked for, is missing.
set -euo pipefail

wm=
if [[ "${1:-}" == "--openbox" ]]; then
    wm=openbox
    shift
fi
clicker=${1:?usage: xclick.sh [--openbox] path/to/xclicker path/to/tovanel [clicker options]}
program=${2:?usage: xclick.sh [--openbox] path/to/xclicker path/to/tovanel [clicker options]}
shift 2

skip() {
    echo "xclick: SKIP: $*"
    exit 77
}
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
[[ -z "$wm" ]] || command -v "$wm" >/dev/null || skip "$wm is not installed"
for file in "$clicker" "$program"; do
    [[ -x "$file" ]] || { echo "xclick: $file is not an executable" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tovanel-xclick.XXXXXX")
xvfb_pid=
wm_pid=

# Ends a process this script started.
stop() {
    [[ -n "$1" ]] || return 0
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

cleanup() {
    local status=$?
    stop "$wm_pid"
    stop "$xvfb_pid"
    if ((status != 0 && status != 77)); then
        local log
        for log in "$work"/*.log; do
            # Xvfb tells of every display number it found taken.
            [[ -s "$log" ]] && grep -qv SocketCreateListener "$log" || continue
            echo "--- $(basename "$log")" >&2
            grep -v SocketCreateListener "$log" | tail -n 20 >&2
        done
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT

# Xvfb picks the display itself and writes its number once it accepts
# clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 200); do
    [[ -s "$work/display" ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "xclick: Xvfb exited" >&2; exit 1; }
    sleep 0.1
done
[[ -s "$work/display" ]] || { echo "xclick: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

clicker_options=()
if [[ -n "$wm" ]]; then
    # Its own empty configuration directory: only the system's default applies.
    mkdir -p "$work/wm-config"
    XDG_CONFIG_HOME="$work/wm-config" "$wm" </dev/null >"$work/$wm.log" 2>&1 &
    wm_pid=$!
    clicker_options=(--window-manager)
fi

"$clicker" "${clicker_options[@]}" "$@" "$program"
