#!/usr/bin/env bash
# Configures and builds everything into build/ (or $BUILD_DIR) with the
# default preset; $BUILD_TYPE sets another build type, extra arguments go to
# the configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build}"
type=()
[ -z "${BUILD_TYPE:-}" ] || type=(-DCMAKE_BUILD_TYPE="$BUILD_TYPE")
cmake --preset default -B "$build_dir" "${type[@]}" "$@"
cmake --build "$build_dir" --parallel "$(nproc)"
