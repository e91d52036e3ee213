#!/usr/bin/env bash
# Builds the core and its tests with the software extended type forced on
# (TOVANEL_SOFT_EXTENDED=ON) into build-soft-extended/ (or $SOFT_BUILD_DIR)
# and runs them, then the same with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-soft-sanitize/. On x86 the software
# type is thereby checked against the same expected logs as the x87.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${SOFT_BUILD_DIR:-build-soft-extended}"
sanitize_dir="${SOFT_SANITIZE_BUILD_DIR:-build-soft-sanitize}"
jobs=$(nproc)

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
  -DTOVANEL_SOFT_EXTENDED=ON -DTOVANEL_BUILD_UI=OFF -DTOVANEL_BUILD_BENCH=OFF
cmake --build "$build_dir" --parallel "$jobs"
ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs"

cmake -S . -B "$sanitize_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVANEL_SANITIZE=ON \
  -DTOVANEL_SOFT_EXTENDED=ON -DTOVANEL_BUILD_UI=OFF -DTOVANEL_BUILD_BENCH=OFF
cmake --build "$sanitize_dir" --parallel "$jobs"
export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
ctest --test-dir "$sanitize_dir" --output-on-failure --parallel "$jobs"
