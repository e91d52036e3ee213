#!/usr/bin/env bash
# Runs the program in a real X server (Xvfb, no window manager) at a device
# pixel ratio of 2 (QT_SCALE_FACTOR=2) and checks on screenshots that the
# window is twice its size in screen pixels, that every drawing pixel is a
# sharp 2 x 2 block, and that a click on either screen row of a drawing row
# puts the ray on that drawing row.
#
# Usage: xvfb-hidpi-test.sh path/to/tovanel
set -euo pipefail

program=${1:?usage: xvfb-hidpi-test.sh path/to/tovanel}
ratio=2
screenWidth=2560
screenHeight=1600

fail() {
    echo "xvfb-hidpi-test: FAIL: $*" >&2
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

start_xvfb "${screenWidth}x${screenHeight}"

QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$ratio "$program" >"$work/program.log" 2>&1 &
program_pid=$!

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tovanel  Version 3\.1 $' | head -n1) ||
    fail "the window did not appear"
[[ -n "$window" ]] || fail "the window did not appear"
eval "$(xdotool getwindowgeometry --shell "$window")"
((WIDTH == 992 * ratio && HEIGHT == 578 * ratio)) ||
    fail "the window is ${WIDTH}x${HEIGHT} screen pixels, not $((992 * ratio))x$((578 * ratio))"
echo "ok: the window is ${WIDTH}x${HEIGHT} screen pixels"

# The drawing's origin on the screen: the drawing lies at 16,136 in the window.
originX=$((X + 16 * ratio))
originY=$((Y + 136 * ratio))

shoot() {
    xwd -root -silent >"$work/screen.xwd" || fail "xwd failed"
    convert "xwd:$work/screen.xwd" "$work/screen.png" || fail "convert failed"
}

# The colours of the screen pixels that show a drawing pixel, as #RRGGBB, one
# a line.
block() {
    convert "$work/screen.png" -crop "${ratio}x${ratio}+$((originX + $1 * ratio))+$((originY + $2 * ratio))" \
        -depth 8 txt:- | grep -o '#[0-9A-Fa-f]\{6\}' | tr a-f A-F
}

expectBlock() {
    local what=$1 x=$2 y=$3 colour=$4 colours
    colours=$(block "$x" "$y" | sort -u | paste -sd ' ')
    [[ "$colours" == "$colour" ]] || fail "$what: drawing pixel ($x,$y) shows as $colours, expected $colour only"
    echo "ok: $what at ($x,$y) is a ${ratio}x${ratio} block of $colour"
}

# Takes screenshots until the drawing pixel has the colour, for a few seconds.
await() {
    local x=$1 y=$2 colour=$3
    for _ in $(seq 50); do
        shoot
        [[ "$(block "$x" "$y" | sort -u | paste -sd ' ')" == "$colour" ]] && return 0
        kill -0 "$program_pid" 2>/dev/null || fail "the program exited"
        sleep 0.1
    done
    return 1
}

black='#000000'
red='#FF0000'
white='#FFFFFF'

# With focal length 100 the mirror is X = 591 - (Y - 204)^2 / 400: row 50
# lies at column 532. The focus dot's lower half shows red at (490, 205).
await 532 50 "$black" || fail "the mirror was not drawn"
expectBlock "mirror" 532 50 "$black"
expectBlock "focus dot" 490 205 "$red"
expectBlock "axis" 300 204 "$black"
expectBlock "empty drawing" 200 100 "$white"

# The screen row just above the drawing shows no drawing pixel, though
# QCursor::pos() reads it as drawing row 0: a click there draws no ray. It is
# checked after the clicks below, which the program handles after it.
xdotool mousemove --sync $((originX + 300 * ratio)) $((originY - 1)) click 1

# A click on the lower screen row of a drawing row, where QCursor::pos()
# reads the next row: the ray must lie on the drawing row itself.
for row in 101 407; do
    xdotool mousemove --sync $((originX + 300 * ratio)) $((originY + row * ratio + ratio - 1)) click 1
    await 200 "$row" "$red" || fail "the click on the lower screen row of drawing row $row drew no ray there"
    expectBlock "ray of the click on row $row" 200 "$row" "$red"
done
for row in 100 102 406 408; do
    [[ "$(block 200 "$row" | sort -u | paste -sd ' ')" != "$red" ]] || fail "a ray lies on drawing row $row"
done
echo "ok: no ray on the rows next to them"
expectBlock "frame after the click above the drawing" 200 0 "$black"

kill -0 "$program_pid" 2>/dev/null || fail "the program exited"
echo "xvfb-hidpi-test: PASS"
