#!/usr/bin/env bash
# Starts the program with no display to open and checks that it says so in
# one line on standard error and exits with status 1 (not an abort).
#   no-display-test.sh path/to/tovanel
set -uo pipefail
program=${1:?usage: no-display-test.sh path/to/tovanel}
expected="tovanel: cannot open the display; set DISPLAY or run a desktop session"
for display in "" ":999"; do
    output=$(env -u WAYLAND_DISPLAY DISPLAY="$display" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=/tmp \
        timeout 20 "$program" 2>&1 >/dev/null)
    status=$?
    if [[ $status -ne 1 || "$output" != "$expected" ]]; then
        echo "no-display-test: FAIL with DISPLAY='$display': status $status, standard error:" >&2
        echo "$output" >&2
        exit 1
    fi
    echo "ok: DISPLAY='$display' gives status 1 and one line"
done
