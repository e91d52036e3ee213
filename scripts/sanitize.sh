#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/ (or $SANITIZE_BUILD_DIR) and runs every test there headless.
# Any sanitizer report ends the test binary and fails the run. Extra arguments
# go to the CMake configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${SANITIZE_BUILD_DIR:-build-sanitize}"

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTOVANEL_SANITIZE=ON -DTOVANEL_BUILD_BENCH=OFF "$@"
cmake --build "$build_dir" --parallel "$(nproc)"

export QT_QPA_PLATFORM=offscreen
# halt_on_error makes an ASan report end the binary like the UBSan ones
# (built with -fno-sanitize-recover); print_stacktrace gives UBSan reports a
# stack. Leak detection stays on: a Qt widget window on the offscreen
# platform exits without leak reports. Should Qt's or fontconfig's caches,
# which live for the whole process, ever report as leaks, list them in
# scripts/lsan.supp (LeakSanitizer suppression syntax) rather than turning
# leak detection off, so that a leak in our own code still fails the run.
export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
if [ -f scripts/lsan.supp ]; then
  export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}"
fi
ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)"
