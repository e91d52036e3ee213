# Shared by the real-window tests, which source it after defining fail()
# and creating their work directory $work.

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
