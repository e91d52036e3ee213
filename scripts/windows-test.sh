#!/usr/bin/env bash
# Cross-compiles the core and its GoogleTest tests for 64-bit Windows with
# MinGW-w64 into build-mingw/ (or $MINGW_BUILD_DIR) and runs them under Wine,
# headless. Among them the GDI reference (tests/gdi/): a Win32 program draws
# the reference drawings with GDI, whose pixels the raster must match. Installs the Debian packages it needs where any is missing (with
# apt-get as root, or through sudo). Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build_dir="${MINGW_BUILD_DIR:-build-mingw}"
mkdir -p "$build_dir"
build_dir=$(cd "$build_dir" && pwd)
toolchain="$source_dir/cmake/mingw-w64-x86_64.cmake"
jobs=$(nproc)

packages=(cmake make g++-mingw-w64-x86-64-posix googletest wine wine64)
scripts/install-missing.sh "${packages[@]}"

# GoogleTest from Debian's sources, built with the same compiler and
# installed into the build tree, where the core's tests find it.
gtest_prefix="$build_dir/googletest-install"
if [ ! -f "$gtest_prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$build_dir/googletest" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$gtest_prefix"
  cmake --build "$build_dir/googletest" --parallel "$jobs" --target install
fi

# The same prefix the toolchain file gives the test runs, and one Wine
# session for the whole run: a persistent wineserver and the prefix's system
# processes, started here with no pipe attached. Otherwise every test would
# start them anew, and ctest would wait for them to leave (seconds per test)
# because they inherit its output pipes. Creating the prefix here keeps its
# set-up out of the test timeouts.
export WINEPREFIX="$build_dir/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
wine=$(command -v wine64 || command -v wine)
mkdir -p "$WINEPREFIX"
# A session left by an interrupted run is ended first.
wineserver -k 2>/dev/null || true
wineserver -w
wineserver -p </dev/null >/dev/null 2>&1
trap 'wineserver -k 2>/dev/null || true' EXIT
start=$SECONDS
"$wine" wineboot --init </dev/null >/dev/null 2>&1
echo "Wine session started in $((SECONDS - start)) s"

type=()
[ -z "${BUILD_TYPE:-}" ] || type=(-DCMAKE_BUILD_TYPE="$BUILD_TYPE")
cmake --preset mingw -B "$build_dir" "${type[@]}" -DGTest_DIR="$gtest_prefix/lib/cmake/GTest"
cmake --build "$build_dir" --parallel "$jobs"
ctest --preset mingw --test-dir "$build_dir" --parallel "$jobs"
