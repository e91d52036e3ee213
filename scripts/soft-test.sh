#!/usr/bin/env bash
# Builds the core, tovanel-render, their tests and the core's benchmarks
# with the software extended type forced on (TOVANEL_SOFT_EXTENDED=ON; the
# soft preset) into build-soft-extended/ (or $SOFT_BUILD_DIR) and runs the
# tests, then the same tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (the soft-sanitize preset) into
# build-soft-sanitize/ (or $SOFT_SANITIZE_BUILD_DIR). On x86 the software
# type is thereby checked against the same expected logs as the x87.
# $BUILD_TYPE sets the first build's type.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${SOFT_BUILD_DIR:-build-soft-extended}"
sanitize_dir="${SOFT_SANITIZE_BUILD_DIR:-build-soft-sanitize}"
jobs=$(nproc)

type=()
[ -z "${BUILD_TYPE:-}" ] || type=(-DCMAKE_BUILD_TYPE="$BUILD_TYPE")
cmake --preset soft -B "$build_dir" "${type[@]}"
cmake --build "$build_dir" --parallel "$jobs"
ctest --preset soft --test-dir "$build_dir" --parallel "$jobs"

cmake --preset soft-sanitize -B "$sanitize_dir"
cmake --build "$sanitize_dir" --parallel "$jobs"
ctest --preset soft-sanitize --test-dir "$sanitize_dir" --parallel "$jobs"
