#!/usr/bin/env bash
# Abuses the program in a real X server (Xvfb, by default without a window
# manager) and checks that it survives, keeps answering and reports every
# failing paint once.
#
#   - pastes garbage, out-of-range and extreme numbers into the focal length
#     and checks each on the drawing: a text that reads as 0 must fail the
#     paint with one error report, any other must draw its own mirror;
#   - clicks about 1,000 times (fixed seed) inside the drawing, just outside
#     it, with the cursor moved far above or below it before the click is
#     handled, double clicks, drags, and toggles every option in between;
#   - resizes the window down to 100 x 100 and up again;
#   - provokes failing paints with focal length 0 (division by zero in the
#     mirror's coefficients) and 64 (exactly zero slope on the axis row, with
#     a ray there and the tangents on) and counts the error boxes: after a
#     report, further failing paints stay silent until the next mouse or key
#     press in the window, then exactly one more box follows;
#   - finally draws the mirror for focal length 100 and checks it on a
#     screenshot.
#
# Usage: xvfb-abuse-test.sh path/to/tovanel [screenshot.png]
# The environment variable TOVANEL_ABUSE_SEED replaces the fixed seed;
# TOVANEL_ABUSE_WINDOW_MANAGER names a window manager to run on the display
# (for example openbox). Exits with 77 when that window manager is missing.
set -euo pipefail

program=${1:?usage: xvfb-abuse-test.sh path/to/tovanel [screenshot.png]}
screenshot=${2:-}
seed=${TOVANEL_ABUSE_SEED:-4711}
window_manager=${TOVANEL_ABUSE_WINDOW_MANAGER:-}

wm_pid=
clip_pid=
window=
stopped=false
phase="start"

say() { echo "xvfb-abuse-test: [${SECONDS}s] $*"; }

fail() {
    echo "xvfb-abuse-test: FAIL ($phase): $*" >&2
    exit 1
}

for tool in Xvfb xdotool xwd xclip convert od awk timeout; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done
[[ -x "$program" ]] || fail "$program is not an executable"
if [[ -n "$window_manager" ]]; then
    if ! command -v "$window_manager" >/dev/null || ! command -v xprop >/dev/null || ! command -v xwininfo >/dev/null; then
        echo "xvfb-abuse-test: SKIP: $window_manager, xprop or xwininfo is not installed" >&2
        exit 77
    fi
fi

work=$(mktemp -d)
# shellcheck source=scripts/xvfb-lib.sh
source "$(dirname "$0")/xvfb-lib.sh"

# The program may be held with SIGSTOP when the test ends: it is continued
# so that it can take the TERM.
stop() {
    local pid=$1
    [[ -n "$pid" ]] || return 0
    kill "$pid" 2>/dev/null || true
    kill -CONT "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

cleanup() {
    local status=$?
    if ((status != 0)); then
        if [[ -s "$work/window.xwd" ]] && convert "xwd:$work/window.xwd" "$work/last-screenshot.png" 2>/dev/null; then
            echo "xvfb-abuse-test: last screenshot: $work/last-screenshot.png" >&2
        fi
        print_logs 200
    fi
    stop "$clip_pid"
    stop "$program_pid"
    stop "$wm_pid"
    stop "$xvfb_pid"
    if ((status != 0)); then
        echo "xvfb-abuse-test: the work directory $work is kept" >&2
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The drawing's size at the design layout and the mirror's vertex column and
# axis row that follow from it: h = width - 10, k = height div 2.
drawW=601
drawH=409
vertexH=$((drawW - 10))
axisK=$((drawH / 2))

# The caption of an error box: the executable's name without directory, cut
# at its first ".", the first character as it is, the rest lower case.
name=$(basename "$program")
name=${name%%.*}
first=${name:0:1}
rest=${name:1}
title="${first}${rest,,}"
title_re=$(printf '%s' "$title" | sed 's/[][\.*^$+?(){}|/]/\\&/g')

# A tall screen, so that the cursor can stand far above and below the drawing.
screenW=1280
screenH=4000
start_xvfb "${screenW}x${screenH}"

# A window manager announces itself with a check window on the root.
if [[ -n "$window_manager" ]]; then
    "$window_manager" >"$work/wm.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        kill -0 "$wm_pid" 2>/dev/null || fail "$window_manager exited"
        sleep 0.1
    done
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
        fail "$window_manager did not start"
fi

QT_QPA_PLATFORM=xcb "$program" >"$work/program.log" 2>&1 &
program_pid=$!

xdo() {
    timeout 20 xdotool "$@" || fail "xdotool $* failed"
}

# Fails with the program's exit status (128 + signal number for a crash)
# once it has ended.
exited() {
    local status=0
    wait "$program_pid" 2>/dev/null || status=$?
    program_pid=
    fail "the program exited with status $status"
}

alive() {
    local state
    [[ -n "$program_pid" ]] || exited
    kill -0 "$program_pid" 2>/dev/null || exited
    read -r _ _ state _ </proc/"$program_pid"/stat 2>/dev/null || exited
    [[ "$state" != Z ]] || exited
}

# Waits until the program's user-interface thread sleeps, seen twice in a row,
# so that the last input has been handled and its paint has run. A program
# that stays busy for 20 s counts as hung.
settle() {
    local state calm=0 tries
    [[ "$stopped" == false ]] || return 0
    sleep 0.002
    for ((tries = 0; tries < 4000; tries++)); do
        read -r _ _ state _ </proc/"$program_pid"/task/"$program_pid"/stat 2>/dev/null || exited
        case "$state" in
            S) ((++calm >= 2)) && return 0 ;;
            Z | X) exited ;;
            *) calm=0 ;;
        esac
        sleep 0.002
    done
    fail "the program did not become idle within 20 s (hang?)"
}

pause_program() {
    kill -STOP "$program_pid" || exited
    stopped=true
}

resume_program() {
    kill -CONT "$program_pid" || exited
    stopped=false
    settle
}

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tovanel  Version 3\.1 $' | head -n1) ||
    fail "the window did not appear"
[[ -n "$window" ]] || fail "the window did not appear"

# The client area's place on the screen and its size as X, Y, WIDTH, HEIGHT.
# Under a reparenting window manager xdotool adds the frame offset to the
# absolute place, so xwininfo, where installed, gives it.
client_geometry() {
    if command -v xwininfo >/dev/null; then
        local info
        info=$(xwininfo -id "$window") || fail "xwininfo failed"
        X=$(awk -F: '/Absolute upper-left X/ { print $2 + 0 }' <<<"$info")
        Y=$(awk -F: '/Absolute upper-left Y/ { print $2 + 0 }' <<<"$info")
        WIDTH=$(awk -F: '/^ *Width/ { print $2 + 0 }' <<<"$info")
        HEIGHT=$(awk -F: '/^ *Height/ { print $2 + 0 }' <<<"$info")
    else
        eval "$(xdotool getwindowgeometry --shell "$window")"
    fi
}

client_geometry
((WIDTH == 992 && HEIGHT == 578)) || fail "client area is ${WIDTH}x${HEIGHT}, not 992x578"
winX=$X
winY=$Y
# The drawing's origin on the screen: the drawing lies at 16,136 in the window.
originX=$((winX + 16))
originY=$((winY + 136))
say "display $DISPLAY, ${window_manager:-no window manager}, window $window at $winX,$winY," \
    "drawing origin $originX,$originY, seed $seed"

# ---------------------------------------------------------------------------
# Screenshots and pixels

# Captures the window and cuts out the drawing as raw RGB.
shoot() {
    xwd -id "$window" -silent >"$work/window.xwd" || fail "xwd failed"
    convert "xwd:$work/window.xwd" -crop ${drawW}x${drawH}+16+136 +repage -depth 8 "rgb:$work/drawing.rgb" ||
        fail "convert failed"
}

# The colour of a drawing pixel on the last screenshot, as #RRGGBB.
pixel() {
    local x=$1 y=$2 bytes
    bytes=$(od -An -tx1 -j $((3 * (y * drawW + x))) -N3 "$work/drawing.rgb" | tr -d ' \n' | tr a-f A-F)
    echo "#$bytes"
}

# Takes screenshots until the drawing pixel has (or, with "!", has not) the
# colour, for up to 10 s.
await() {
    local x=$1 y=$2 colour=$3 actual
    for _ in $(seq 100); do
        alive
        shoot
        actual=$(pixel "$x" "$y")
        if [[ "$colour" == !* ]]; then
            [[ "$actual" != "${colour#!}" ]] && return 0
        else
            [[ "$actual" == "$colour" ]] && return 0
        fi
        sleep 0.1
    done
    return 1
}

expect() {
    local what=$1 x=$2 y=$3 colour=$4 actual
    actual=$(pixel "$x" "$y")
    if [[ "$colour" == !* ]]; then
        [[ "$actual" != "${colour#!}" ]] || fail "$what: drawing pixel ($x,$y) is $actual"
    else
        [[ "$actual" == "$colour" ]] || fail "$what: drawing pixel ($x,$y) is $actual, expected $colour"
    fi
}

# True when one of the pixels x-2..x+2 of row y has the colour.
near() {
    local x=$1 y=$2 colour=$3 dx
    for dx in -2 -1 0 1 2; do
        [[ "$(pixel $((x + dx)) "$y")" == "$colour" ]] && return 0
    done
    return 1
}

black='#000000'
red='#FF0000'
blue='#0000FF'
white='#FFFFFF'

# A pixel of the upper half of the mirror X = h - (Y - k)^2 / (4 focus) that
# lies well inside the drawing and whose exact column is not near a half, as
# "column row"; the row farthest from the axis is taken. Empty when no row of
# the upper half lies inside.
curve_point() {
    awk -v f="$1" -v h="$vertexH" -v k="$axisK" -v w="$drawW" 'BEGIN {
        for (y = 1; y < k; y++) {
            v = h - (y - k) * (y - k) / (4 * f)
            if (v < 2 || v > w - 3) continue
            frac = v - int(v)
            if (frac > 0.45 && frac < 0.55) continue
            printf "%d %d\n", int(v + 0.5), y
            exit
        }
    }'
}

# The column at row `row` of the reflected ray of a click on row r with focal
# length f: the ray runs from the mirror point on row r to the focus (h - f, k).
reflected_column() {
    awk -v f="$1" -v r="$2" -v row="$3" -v h="$vertexH" -v k="$axisK" 'BEGIN {
        v = h - (r - k) * (r - k) / (4 * f)
        xm = (v < 0) ? -int(-v + 0.5) : int(v + 0.5)
        fx = h - f
        c = xm + (row - r) * (fx - xm) / (k - r)
        printf "%d\n", (c < 0) ? -int(-c + 0.5) : int(c + 0.5)
    }'
}

# ---------------------------------------------------------------------------
# Error boxes

provoked=0
reported=0

# The visible error boxes: windows captioned exactly with the program's title.
boxes() {
    local id
    for id in $(xdotool search --onlyvisible --name "^${title_re}\$" 2>/dev/null || true); do
        [[ "$(xdotool getwindowname "$id" 2>/dev/null || true)" == "$title" ]] && echo "$id"
    done
    return 0
}

count_words() { wc -w <<<"$1" | tr -d ' '; }

# Checks that no error box appears for `seconds`.
quiet() {
    local what=$1 seconds=${2:-1} list i
    for ((i = 0; i < seconds * 20; i++)); do
        alive
        list=$(boxes)
        [[ -z "$list" ]] ||
            fail "$what: an error box appeared (window ${list//$'\n'/ }); $reported reported of $provoked provoked so far"
        sleep 0.05
    done
}

close_box() {
    local id=$1
    xdo windowfocus --sync "$id"
    xdo key Return
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name "^${title_re}\$" 2>/dev/null | grep -qx "$id" || return 0
        sleep 0.05
    done
    fail "the error box $id did not close on Return"
}

# Expects exactly one error box for the failing paint just provoked, closes
# it with Return and checks that nothing more is reported: neither a second
# box for the same failure nor one for a repaint of the drawing the box
# covered. (Qt may show the uncovered part from its backing store without a
# paint; the resizes below force failing paints without input.)
expect_report() {
    local what=$1 list n geometry
    provoked=$((provoked + 1))
    list=
    for _ in $(seq 200); do
        alive
        list=$(boxes)
        [[ -n "$list" ]] && break
        sleep 0.05
    done
    [[ -n "$list" ]] || fail "$what: no error box appeared within 10 s"
    # A second report of the same failure would be queued at once.
    sleep 0.3
    list=$(boxes)
    n=$(count_words "$list")
    ((n == 1)) || fail "$what: $n error boxes at once, expected 1"
    reported=$((reported + 1))
    geometry=$(xdotool getwindowgeometry "$list" | tr -s ' \n' ' ')
    say "ok: $what: one error box ($geometry)"
    close_box "$list"
    settle
    quiet "$what, after its box was closed" 1
}

# Expects no error box for a step after which the paints succeed or fail
# silently.
expect_no_report() {
    local what=$1 seconds=${2:-1}
    settle
    quiet "$what" "$seconds"
    say "ok: $what: no error box"
}

# ---------------------------------------------------------------------------
# Input

# Client coordinates of the controls.
spinX=130 spinY=37
createX=96 createY=76
radioX=367 radio0Y=41 radio1Y=59
tangentX=359 tangentY=88
verboseX=359 verboseY=112
# Blank form area between the drawing and the log.
blankX=628 blankY=400

click_client() {
    xdo mousemove $((winX + $1)) $((winY + $2)) click --delay 0 1 getmouselocation >/dev/null
    settle
}

click_drawing() {
    xdo mousemove $((originX + $1)) $((originY + $2)) click --delay 0 1 getmouselocation >/dev/null
    settle
}

double_click_drawing() {
    xdo mousemove $((originX + $1)) $((originY + $2)) click --repeat 2 --delay 40 1 getmouselocation >/dev/null
    settle
}

# A click inside the drawing that is handled only after the cursor has moved
# to screen row `screenRow`: the program is stopped, the button pressed and
# released inside, the cursor moved, and the program resumed, as when the
# mouse moves while the program is busy.
#
# A window manager that focuses on click holds the pointer frozen until it
# has seen the press; input made meanwhile would be queued and the release
# would happen where the cursor ends up. So the cursor first makes a one-pixel
# step inside the drawing, and moves away only once the server has made it.
moved_click() {
    local x=$1 y=$2 screenRow=$3 here
    local stepX=$((originX + x + (x < drawW / 2 ? 1 : -1)))
    pause_program
    xdo mousemove $((originX + x)) $((originY + y)) mousedown 1 mouseup 1 mousemove "$stepX" $((originY + y))
    for _ in $(seq 200); do
        here=$(xdo getmouselocation --shell)
        [[ "$here" == *"X=$stepX"* ]] && break
        sleep 0.01
    done
    [[ "$here" == *"X=$stepX"* ]] || fail "the pointer stays frozen after a click"
    xdo mousemove $((originX + x)) "$screenRow" getmouselocation >/dev/null
    resume_program
}

# Types into the focal length: the text replaces the whole field. Only
# digits and signs get through the keyboard.
type_focal() {
    xdo mousemove $((winX + spinX)) $((winY + spinY)) click --delay 0 1 key ctrl+a
    if [[ -n "$1" ]]; then
        xdo type --delay 5 -- "$1"
    else
        xdo key BackSpace
    fi
    settle
}

# Pastes the text into the focal length with Ctrl+V, replacing the field.
paste_focal() {
    local text=$1 old=$clip_pid
    printf '%s' "$text" >"$work/clip.txt"
    xclip -quiet -selection clipboard -i "$work/clip.txt" >>"$work/xclip.log" 2>&1 &
    clip_pid=$!
    # The previous owner quits when it loses the clipboard.
    if [[ -n "$old" ]]; then
        for _ in $(seq 100); do
            kill -0 "$old" 2>/dev/null || break
            sleep 0.05
        done
        stop "$old"
    fi
    for _ in $(seq 100); do
        if xclip -o -selection clipboard >"$work/clip.out" 2>/dev/null && cmp -s "$work/clip.txt" "$work/clip.out"; then
            break
        fi
        sleep 0.05
    done
    cmp -s "$work/clip.txt" "$work/clip.out" || fail "could not put \"$text\" on the clipboard"
    xdo mousemove $((winX + spinX)) $((winY + spinY)) click --delay 0 1 key ctrl+a ctrl+v
    settle
}

resize_window() {
    xdo windowsize --sync "$window" "$1" "$2"
    settle
}

# Down to 100 x 100 and through a few sizes back to the design size; checks
# that the window is back where it was.
resize_round() {
    local w h
    for size in 100x100 300x150 100x100 1200x900 992x578; do
        w=${size%x*}
        h=${size#*x}
        resize_window "$w" "$h"
        alive
    done
    client_geometry
    ((WIDTH == 992 && HEIGHT == 578)) || fail "after resizing the client area is ${WIDTH}x${HEIGHT}"
    if ((X != winX || Y != winY)); then
        # A window manager may move a window that grows past the screen's edge.
        [[ -n "$window_manager" ]] || fail "after resizing the window moved to $X,$Y"
        winX=$X
        winY=$Y
        originX=$((winX + 16))
        originY=$((winY + 136))
        say "the window manager moved the window to $winX,$winY"
    fi
}

# ---------------------------------------------------------------------------
phase="start-up"

await 532 50 "$black" || fail "the mirror was not drawn at start"
expect "focus dot" 490 205 "$red"
expect_no_report "start-up" 1

# ---------------------------------------------------------------------------
phase="far rows"
# With the tangents off, a ray handled with the cursor far above or below the
# drawing is only visible as its reflected ray, which runs from the mirror
# point outside the drawing to the focus and crosses the drawing. The row on
# which the button went down and up must stay empty.

click_client $createX $createY
click_client $tangentX $tangentY
await 200 100 "$white" || fail "New Parabola did not clear the drawing"
for pair in "100 -600" "300 1000"; do
    pressRow=${pair% *}
    farRow=${pair#* }
    screenRow=$((originY + farRow))
    ((screenRow >= 0 && screenRow < screenH)) || fail "row $farRow is off the screen"
    moved_click 300 "$pressRow" "$screenRow"
    column=$(reflected_column 100 "$farRow" "$pressRow")
    found=false
    for _ in $(seq 50); do
        shoot
        if near "$column" "$pressRow" "$red"; then
            found=true
            break
        fi
        sleep 0.1
    done
    $found || fail "the ray of row $farRow does not cross row $pressRow near column $column"
    expect "row of the press, not used by the click" 200 "$pressRow" "$white"
    say "ok: click handled with the cursor on row $farRow: reflected ray crosses row $pressRow at column $column"
done
click_client $tangentX $tangentY
expect_no_report "far rows with tangents"

# ---------------------------------------------------------------------------
phase="pasted focal lengths"
# Each text and the focal length it reads as. A text that is no whole number
# in the signed 32-bit range reads as 0, after optional leading blanks, one
# sign, and "$" or "0x" for hexadecimal. Texts reading as 0 alternate with
# others, so a paste that got lost shows as a wrong outcome.
many_nines=$(printf '9%.0s' $(seq 5000))
texts=(
    "abc"                  "2147483647"
    "99999999999999999999" "-2147483648"
    "0"                    "\$7FFFFFFF"
    "1e9"                  "  12"
    "2147483648"           "0x40"
    "12 "                  "+7"
    "-2147483649"          "  -100"
    "１２"                 "1073741824"
    "$many_nines"          "536870912"
    "-"                    "-1"
    "1.5"                  "100"
)
values=(
    0          2147483647
    0          -2147483648
    0          2147483647
    0          12
    0          64
    0          7
    0          -100
    0          1073741824
    0          536870912
    0          -1
    0          100
)
((${#texts[@]} == ${#values[@]})) || fail "the table of texts is inconsistent"

for i in "${!texts[@]}"; do
    text=${texts[$i]}
    focal=${values[$i]}
    shown=$text
    ((${#shown} > 24)) && shown="${shown:0:12}... (${#text} characters)"
    paste_focal "$text"
    click_client $createX $createY
    if ((focal == 0)); then
        expect_report "pasted \"$shown\" (reads as 0), New Parabola"
        shoot
        expect "failed paint: no axis" 300 $axisK "$white"
        expect "failed paint: frame" 300 0 "$black"
    else
        await 300 $axisK "$black" || fail "pasted \"$shown\": the mirror for focal length $focal was not drawn"
        point=$(curve_point "$focal")
        [[ -n "$point" ]] || fail "no row of the mirror for focal length $focal lies in the drawing"
        expect "pasted \"$shown\": mirror for focal length $focal" "${point% *}" "${point#* }" "$black"
        dot=$((vertexH - focal - 1))
        if ((dot >= 2 && dot <= drawW - 3)); then
            expect "pasted \"$shown\": focus dot" "$dot" $((axisK + 1)) "$red"
        fi
        expect_no_report "pasted \"$shown\" (reads as $focal), New Parabola" 1
    fi
done

# Typed and erased: only digits and signs get through, and an empty field
# reads as 0.
type_focal "12abc"
click_client $createX $createY
point=$(curve_point 12)
await "${point% *}" "${point#* }" "$black" || fail "typed \"12abc\": the mirror for focal length 12 was not drawn"
expect_no_report "typed \"12abc\" (letters refused, reads as 12)"
type_focal ""
click_client $createX $createY
expect_report "erased focal length, New Parabola"

# ---------------------------------------------------------------------------
phase="random clicks"
type_focal 100
click_client $createX $createY
await 532 50 "$black" || fail "the mirror for focal length 100 was not drawn"
expect_no_report "focal length 100 again"

RANDOM=$seed
tangent=1 verbose=1 radio=1
plainRows=()
clicks=0 plain=0 moved=0 doubles=0 outside=0 drags=0 toggles=0
toggle_option() {
    case $((toggles % 4)) in
        0) click_client $tangentX $tangentY; tangent=$((1 - tangent)) ;;
        1) click_client $verboseX $verboseY; verbose=$((1 - verbose)) ;;
        2) click_client $radioX $radio0Y; radio=0 ;;
        3) click_client $radioX $radio1Y; radio=1 ;;
    esac
    toggles=$((toggles + 1))
}
started=$SECONDS
while ((clicks < 1000)); do
    x=$((1 + RANDOM % (drawW - 2)))
    kind=$((RANDOM % 100))
    if ((kind < 55)); then
        y=$((RANDOM % drawH))
        click_drawing "$x" "$y"
        plainRows+=("$y")
        plain=$((plain + 1))
    elif ((kind < 80)); then
        # Anywhere on the screen's rows outside the drawing: about 1,850
        # rows above to 2,150 below.
        while :; do
            screenRow=$((RANDOM % screenH))
            ((screenRow < originY || screenRow >= originY + drawH)) && break
        done
        moved_click "$x" $((RANDOM % drawH)) "$screenRow"
        moved=$((moved + 1))
    elif ((kind < 84)); then
        # Just outside the drawing's top and bottom edges.
        edge=(-3 -2 -1 "$drawH" $((drawH + 1)) $((drawH + 2)))
        moved_click "$x" $((RANDOM % drawH)) $((originY + ${edge[RANDOM % 6]}))
        moved=$((moved + 1))
    elif ((kind < 92)); then
        y=$((RANDOM % drawH))
        double_click_drawing "$x" "$y"
        plainRows+=("$y")
        doubles=$((doubles + 1))
    elif ((kind < 96)); then
        # On the blank form just above or below the drawing: no ray.
        if ((RANDOM % 2)); then y=$((-1 - RANDOM % 6)); else y=$((drawH + RANDOM % 10)); fi
        click_drawing "$x" "$y"
        outside=$((outside + 1))
    else
        # Pressed inside and released above the window, or pressed outside
        # and released inside: no click.
        y=$((RANDOM % drawH))
        if ((RANDOM % 2)); then
            xdo mousemove $((originX + x)) $((originY + y)) mousedown 1 \
                mousemove $((originX + x)) $((winY - 40)) mouseup 1 getmouselocation >/dev/null
        else
            xdo mousemove $((originX + x)) $((originY - 3)) mousedown 1 \
                mousemove $((originX + x)) $((originY + y)) mouseup 1 getmouselocation >/dev/null
        fi
        settle
        drags=$((drags + 1))
    fi
    clicks=$((clicks + 1))
    if ((clicks % 97 == 0)); then
        toggle_option
    fi
    if ((clicks % 50 == 0)); then
        alive
        list=$(boxes)
        [[ -z "$list" ]] || fail "an error box appeared after $clicks clicks at focal length 100"
    fi
done
# Back to the tangents, the calculations and the reflected rays.
((tangent == 1)) || { click_client $tangentX $tangentY; tangent=1; }
((verbose == 1)) || { click_client $verboseX $verboseY; verbose=1; }
((radio == 1)) || { click_client $radioX $radio1Y; radio=1; }
say "ok: $clicks clicks in $((SECONDS - started)) s: $plain inside, $moved handled far outside or just outside," \
    "$doubles double, $outside on the form, $drags drags; $toggles option changes"
expect_no_report "1,000 clicks at focal length 100"

# Every click inside the drawing shows its incoming ray from the left edge.
# With this many rays most rows are red anyway, so this catches lost or
# displaced clicks only in part.
shoot
missing=()
for y in "${plainRows[@]}"; do
    [[ "$(pixel 5 "$y")" == "$red" ]] || missing+=("$y")
done
((${#missing[@]} == 0)) || fail "no incoming ray on the rows ${missing[*]} clicked inside the drawing"
say "ok: the incoming rays of all ${#plainRows[@]} clicks inside the drawing are shown"

# ---------------------------------------------------------------------------
phase="resizing"
resize_round
lastRow=${plainRows[-1]}
await 5 "$lastRow" "$red" || fail "after resizing the rays were not drawn again"
expect_no_report "resized to 100 x 100 and back with all rays"

# ---------------------------------------------------------------------------
phase="failing paints with rays"
# A ray on the axis row: with focal length 100 its slope is not exactly 0.
click_drawing 300 $axisK
expect_no_report "a ray on the axis row at focal length 100"

type_focal 0
quiet "focal length 0 typed, nothing painted" 1
click_client $verboseX $verboseY
expect_report "focal length 0, Show calculations unticked"
resize_round
expect_no_report "resized after the report: the paints fail silently"

# A mouse press that paints nothing makes the next failure worth reporting.
click_client $blankX $blankY
quiet "a click on the blank form" 1
resize_round
expect_report "resized after a click on the form"

# Likewise a key press.
xdo windowfocus --sync "$window"
xdo key End
settle
quiet "a key press in the window" 1
resize_round
expect_report "resized after a key press"

# Pressing Return on the box is no input to the window.
resize_round
expect_no_report "resized after the box was closed with Return"

type_focal 64
quiet "focal length 64 typed, nothing painted" 1
click_client $verboseX $verboseY
expect_report "focal length 64 with a ray on the axis row, Show calculations ticked"
resize_round
expect_no_report "resized after the report at focal length 64"
click_client $radioX $radio0Y
expect_report "focal length 64, Incoming Ray"
click_client $radioX $radio1Y
expect_report "focal length 64, Ray + Reflected"
# The selected item again: no change, no paint; the press still counts.
click_client $radioX $radio1Y
quiet "the selected radio item clicked again" 1
resize_round
expect_report "resized after clicking the selected radio item"
double_click_drawing 300 $axisK
expect_report "focal length 64, double click on the axis row"

# Without the tangents the pass completes; their blue lines go.
click_client $tangentX $tangentY
await $vertexH 150 "$white" || fail "the pass without tangents did not remove the tangent on column $vertexH"
expect_no_report "focal length 64, tangents off"
click_client $tangentX $tangentY
expect_report "focal length 64, tangents on again"
shoot
expect "tangent of the axis row ray" $vertexH 150 "$blue"

type_focal 0
click_client $radioX $radio0Y
expect_report "focal length 0 with rays, Incoming Ray"
click_client $radioX $radio1Y
expect_report "focal length 0 with rays, Ray + Reflected"

# ---------------------------------------------------------------------------
phase="focal length 64 from a clean start"
click_client $createX $createY
expect_report "focal length 0, New Parabola"
type_focal 64
click_client $createX $createY
point=$(curve_point 64)
await "${point% *}" "${point#* }" "!$white" || fail "the mirror for focal length 64 was not drawn"
shoot
expect "axis at focal length 64" 300 $axisK "!$white"
expect_no_report "focal length 64, New Parabola, no ray"
click_drawing 300 $axisK
expect_report "focal length 64, one ray on the axis row"
shoot
expect "incoming ray on the axis row" 300 $axisK "$red"
expect "tangent of the axis row ray" $vertexH 150 "$blue"

# ---------------------------------------------------------------------------
phase="final"
# A completed pass with a ray leaves the pen black; the next pass draws the
# mirror black.
type_focal 100
click_drawing 300 300
await 200 300 "$red" || fail "the ray on row 300 was not drawn at focal length 100"
click_client $createX $createY
await 200 300 "$white" || fail "New Parabola did not clear the drawing"
await 532 50 "$black" || fail "the mirror for focal length 100 was not drawn black"
expect "mirror" 532 50 "$black"
expect "focus dot" 490 205 "$red"
expect "empty drawing" 200 100 "$white"
expect_no_report "focal length 100, New Parabola"

alive
found=$(timeout 10 xdotool search --onlyvisible --name '^Tovanel  Version 3\.1 $' | head -n1) || true
[[ "$found" == "$window" ]] || fail "the window can no longer be found"
say "ok: $provoked failing paints provoked, each reported by exactly one box and no box besides"

if [[ -n "$screenshot" ]]; then
    convert "xwd:$work/window.xwd" "$screenshot" || fail "could not write $screenshot"
    say "screenshot: $screenshot"
fi
say "PASS"
