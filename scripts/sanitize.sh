#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/ (or $SANITIZE_BUILD_DIR) and runs every test there headless.
# Any sanitizer report ends the test binary and fails the run. Extra arguments
# go to the CMake configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${SANITIZE_BUILD_DIR:-build-sanitize}"

cmake --preset sanitize -B "$build_dir" "$@"
cmake --build "$build_dir" --parallel "$(nproc)"

# The test preset's ASAN_OPTIONS make an ASan report end the binary like the
# UBSan ones (built with -fno-sanitize-recover); its UBSAN_OPTIONS give UBSan
# reports a stack. Leak detection stays on: a Qt widget window on the offscreen
# platform exits without leak reports. Should Qt's or fontconfig's caches,
# which live for the whole process, ever report as leaks, list them in
# scripts/lsan.supp (LeakSanitizer suppression syntax) rather than turning
# leak detection off, so that a leak in our own code still fails the run.
if [ -f scripts/lsan.supp ]; then
  export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}"
fi
ctest --preset sanitize --test-dir "$build_dir" --parallel "$(nproc)"
