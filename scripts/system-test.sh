#!/usr/bin/env bash
# Runs real-window tests of tests/system/ (pytest) against a program, under a
# private D-Bus session so that the accessibility bus is the test's own.
# Each test starts its own Xvfb; with pytest-xdist the tests run in parallel
# (TOVANEL_SYSTEM_WORKERS workers, default: one per core, at most 8).
#
# Usage: system-test.sh path/to/tovanel [pytest arguments, e.g. test files]
# Exits with 77 (skipped) when a tool the tests need is missing.
set -euo pipefail

program=${1:?usage: system-test.sh path/to/tovanel [pytest arguments]}
shift
here=$(cd "$(dirname "$0")/.." && pwd)
# Debian's Python, which has the Debian modules below.
python=/usr/bin/python3

skip() {
    echo "system-test: SKIP: $*"
    exit 77
}

for tool in Xvfb dbus-run-session "$python"; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
for module in pytest Xlib pyatspi mpmath; do
    "$python" -c "import $module" 2>/dev/null ||
        skip "the Python module $module is not installed (scripts/setup.sh installs it)"
done
[[ -x "$program" ]] || { echo "system-test: $program is not an executable" >&2; exit 1; }
program=$(realpath "$program")

parallel=()
if "$python" -c "import xdist" 2>/dev/null; then
    workers=${TOVANEL_SYSTEM_WORKERS:-$(($(nproc) < 8 ? $(nproc) : 8))}
    parallel=(-n "$workers")
fi

# The accessibility bus's launcher puts its socket in XDG_RUNTIME_DIR: a
# directory of this run's own keeps runs at the same time apart.
runtime=$(mktemp -d "${TMPDIR:-/tmp}/tovanel-system.XXXXXX")
trap 'rm -rf "$runtime"' EXIT

cd "$here/tests/system"
# Unbuffered, so that CTest's log keeps pytest's lines in order.
status=0
XDG_RUNTIME_DIR=$runtime dbus-run-session -- env PYTHONUNBUFFERED=1 PYTHONDONTWRITEBYTECODE=1 \
    "$python" -m pytest "--program=$program" "${parallel[@]}" "$@" || status=$?
exit "$status"
