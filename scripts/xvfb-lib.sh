# shellcheck shell=bash disable=SC2154
# Shared by the real-window tests, which source it after defining fail()
# and creating their work directory $work.

xvfb_pid=
program_pid=

# Ends a process the test started, if it is still running.
stop() {
    local pid=$1
    [[ -n "$pid" ]] || return 0
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# start_xvfb WIDTHxHEIGHT: an X server on a free display, with no window
# manager. Xvfb chooses the display itself and writes its number once it
# accepts clients. Sets xvfb_pid and exports DISPLAY.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [[ -s "$work/display" ]] && break
        kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb exited"
        sleep 0.1
    done
    [[ -s "$work/display" ]] || fail "Xvfb did not start"
    DISPLAY=":$(head -n1 "$work/display")"
    export DISPLAY
}

# print_logs [LINES]: the test's logs on standard error, each whole or only
# its last LINES lines.
# shellcheck disable=SC2120
print_logs() {
    local log
    for log in "$work"/*.log; do
        [[ -s "$log" ]] || continue
        echo "--- $(basename "$log")" >&2
        if [[ -n "${1:-}" ]]; then tail -n "$1" "$log" >&2; else cat "$log" >&2; fi
    done
}

# The exit trap of a test that started only Xvfb and the program: both are
# ended, the logs shown when the test failed, and the work directory removed.
cleanup_xvfb_test() {
    local status=$?
    stop "$program_pid"
    stop "$xvfb_pid"
    ((status == 0)) || print_logs ""
    rm -rf "$work"
}
