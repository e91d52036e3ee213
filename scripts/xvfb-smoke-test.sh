#!/usr/bin/env bash
# Runs the program in a real X server (Xvfb, no window manager), clicks the
# drawing on row 100 and checks on a screenshot that the incoming ray, the
# mirror and the focus dot are where the mirror's equation puts them.
#
# Usage: xvfb-smoke-test.sh path/to/tovanel [screenshot.png]
# With a second argument a few more rays are added after the checks and the
# window is saved there as a PNG.
set -euo pipefail

program=${1:?usage: xvfb-smoke-test.sh path/to/tovanel [screenshot.png]}
screenshot=${2:-}

fail() {
    echo "xvfb-smoke-test: FAIL: $*" >&2
    exit 1
}

for tool in Xvfb xdotool xwd convert; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done
[[ -x "$program" ]] || fail "$program is not an executable"

work=$(mktemp -d)
# shellcheck source=scripts/xvfb-lib.sh
source "$(dirname "$0")/xvfb-lib.sh"
trap cleanup_xvfb_test EXIT

start_xvfb 1280x1024

QT_QPA_PLATFORM=xcb "$program" >"$work/program.log" 2>&1 &
program_pid=$!

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tovanel  Version 3\.1 $' | head -n1) ||
    fail "the window did not appear"
[[ -n "$window" ]] || fail "the window did not appear"
eval "$(xdotool getwindowgeometry --shell "$window")"
((WIDTH == 992 && HEIGHT == 578)) || fail "client area is ${WIDTH}x${HEIGHT}, not 992x578"
((X == (1280 - 992) / 2 && Y == (1024 - 578) / 2)) || fail "window at $X,$Y is not centred"

# The drawing's origin on the screen: the drawing lies at 16,136 in the window.
originX=$((X + 16))
originY=$((Y + 136))

shoot() {
    xwd -root -silent >"$work/screen.xwd" || fail "xwd failed"
    convert "xwd:$work/screen.xwd" "$work/screen.png" || fail "convert failed"
}

# The colour of a drawing pixel on the last screenshot, as #RRGGBB.
pixel() {
    convert "$work/screen.png" -crop "1x1+$((originX + $1))+$((originY + $2))" -depth 8 txt:- |
        grep -o '#[0-9A-Fa-f]\{6\}' | head -n1 | tr a-f A-F
}

# Takes screenshots until the drawing pixel has the colour, for a few seconds.
await() {
    local x=$1 y=$2 colour=$3
    for _ in $(seq 50); do
        shoot
        [[ "$(pixel "$x" "$y")" == "$colour" ]] && return 0
        kill -0 "$program_pid" 2>/dev/null || fail "the program exited"
        sleep 0.1
    done
    return 1
}

expect() {
    local what=$1 x=$2 y=$3 colour=$4 actual
    actual=$(pixel "$x" "$y")
    [[ "$actual" == "$colour" ]] || fail "$what: drawing pixel ($x,$y) is $actual, expected $colour"
    echo "ok: $what at ($x,$y) is $colour"
}

black='#000000'
red='#FF0000'
white='#FFFFFF'

# With focal length 100 the mirror is X = 591 - (Y - 204)^2 / 400: row 50
# lies at 591 - 59.29 = 531.71, column 532. The focus dot is the ellipse
# 488..493 x 201..206 around (491, 204); the axis is drawn over its middle
# row, so its lower half shows the red fill at (490, 205).
await 532 50 "$black" || fail "the mirror was not drawn"
expect "mirror" 532 50 "$black"
expect "focus dot" 490 205 "$red"
expect "empty drawing" 200 100 "$white"

# A click on row 100: the ray runs from (0, 100) to the mirror at
# 591 - 104^2 / 400 = 563.96, column 564, and is reflected to the focus.
xdotool mousemove --sync $((originX + 300)) $((originY + 100)) click 1
await 200 100 "$red" || fail "the ray of the click on row 100 did not appear"
expect "incoming ray" 200 100 "$red"
expect "incoming ray near the mirror" 560 100 "$red"
expect "row above the ray" 200 99 "$white"
expect "mirror" 532 50 "$black"
expect "focus dot" 490 205 "$red"

if [[ -n "$screenshot" ]]; then
    for row in 30 330; do
        xdotool mousemove --sync $((originX + 300)) $((originY + row)) click 1
        await 200 "$row" "$red" || fail "the ray of the click on row $row did not appear"
    done
    xdotool mousemove --sync $((X + WIDTH - 5)) $((Y + 5))
    shoot
    convert "$work/screen.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$screenshot" ||
        fail "could not write $screenshot"
    echo "screenshot: $screenshot"
fi

kill -0 "$program_pid" 2>/dev/null || fail "the program exited"
echo "xvfb-smoke-test: PASS"
