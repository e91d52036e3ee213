#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless:
#  1. the normal build's tests (core, window offscreen, real windows under Xvfb,
#     install and package checks);
#  2. the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer;
#  3. the session fuzzer for a bounded time (FUZZ_SECONDS, default 60);
#  4. the core and its tests cross-built with MinGW-w64 and run under Wine;
#  5. the core and its tests with the software extended type forced on, also
#     under the sanitizers;
#  6. the core and its tests cross-built for arm64 and run under QEMU, then
#     the window and tovanel-render against Debian's arm64 Qt, their tests
#     under QEMU, and the arm64 package;
#  7. the web page built with Emscripten, in headless Chromium;
#  8. the release preset built, benchmarks included (scripts/bench.sh and
#     scripts/benchmarks.sh run them; no figure is checked here).
# Every configure preset of CMakePresets.json is built by one of these
# stages, each with all of its targets (scripts/preset-check.sh). It starts
# with the source format check.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
echo "== source format"
scripts/format-check.sh
scripts/preset-check.sh
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
echo "== tests"
ctest --preset default --test-dir "${BUILD_DIR:-build}" --parallel "$(nproc)"
echo "== the Debian package, installed into this system and removed again"
ctest --preset default --test-dir "${BUILD_DIR:-build}" -C Package -L deb
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
scripts/sanitize.sh
echo "== session fuzzer, ${FUZZ_SECONDS:-60} s"
scripts/fuzz.sh "${FUZZ_SECONDS:-60}"
echo "== core tests built for Windows, run under Wine"
scripts/windows-test.sh
echo "== core tests with the software extended type, also under the sanitizers"
scripts/soft-test.sh
echo "== core, window and package built for arm64, tests run under QEMU"
scripts/arm64-test.sh
echo "== the web page in headless Chromium"
scripts/web-test.sh
echo "== the release build with its benchmarks"
release_dir="${RELEASE_BUILD_DIR:-build-release}"
cmake --preset release -B "$release_dir" >/dev/null
cmake --build "$release_dir" --parallel "$(nproc)"
