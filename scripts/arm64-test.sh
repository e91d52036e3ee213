#!/usr/bin/env bash
# Cross-compiles for arm64 (aarch64 Linux) with Debian's cross GCC and runs
# the tests under qemu-aarch64-static, in two stages:
#  1. the core and its GoogleTest tests, with the cross C and C++ libraries
#     only, into build-arm64/ (or $ARM64_BUILD_DIR). arm64's long double is
#     binary128, so this is the software extended type on a machine without
#     the x87 format: the same expected logs must come out;
#  2. the whole program (the window, tovanel-render and every test but those
#     of real X servers and of installing) against an arm64 sysroot of
#     Debian's Qt 6 and libraries (scripts/arm64-sysroot.sh, kept in
#     build-arm64-window/sysroot), into build-arm64-window/ (or
#     $ARM64_WINDOW_BUILD_DIR), its Qt tests on the offscreen platform; then
#     its Debian package, tovanel_<version>_arm64.deb, checked and its
#     programs run (scripts/arm64-deb-check.sh).
# Installs the Debian packages it needs where any is missing (with apt-get as
# root, or through sudo). Runs $JOBS jobs at once (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build_dir="${ARM64_BUILD_DIR:-build-arm64}"
window_dir="${ARM64_WINDOW_BUILD_DIR:-build-arm64-window}"
mkdir -p "$build_dir" "$window_dir"
build_dir=$(cd "$build_dir" && pwd)
window_dir=$(cd "$window_dir" && pwd)
toolchain="$source_dir/cmake/aarch64-linux-gnu.cmake"
jobs=${JOBS:-$(nproc)}

# The second stage's: mmdebstrap for the sysroot, the build machine's Qt for
# moc, uic and rcc, dpkg-shlibdeps and file for the package, readelf.
packages=(cmake make g++-aarch64-linux-gnu qemu-user-static googletest python3-mpmath
          mmdebstrap qt6-base-dev qt6-base-dev-tools dpkg-dev file binutils python3-pytest)
scripts/install-missing.sh "${packages[@]}"

echo "-- arm64: the core and its tests"
start=$SECONDS
# GoogleTest from Debian's sources, built with the cross compiler and
# installed into the build tree, where the core's tests find it.
gtest_prefix="$build_dir/googletest-install"
if [ ! -f "$gtest_prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$build_dir/googletest" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$gtest_prefix"
  cmake --build "$build_dir/googletest" --parallel "$jobs" --target install
fi

type=()
[ -z "${BUILD_TYPE:-}" ] || type=(-DCMAKE_BUILD_TYPE="$BUILD_TYPE")
cmake --preset arm64 -B "$build_dir" "${type[@]}" -DGTest_DIR="$gtest_prefix/lib/cmake/GTest"
cmake --build "$build_dir" --parallel "$jobs"
ctest --preset arm64 --test-dir "$build_dir" --parallel "$jobs"
echo "-- arm64: the core stage took $((SECONDS - start)) s"

echo "-- arm64: the window, tovanel-render and their tests against an arm64 sysroot"
start=$SECONDS
sysroot="$window_dir/sysroot"
scripts/arm64-sysroot.sh "$sysroot"

# moc, uic and rcc are this machine's: their Qt must be the sysroot's.
host_qt=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)
target_qt=$(awk '$1 == "libqt6core6" {print $2}' "$sysroot/packages.txt")
if [[ "${host_qt%%[+-]*}" != "${target_qt%%[+-]*}" ]]; then
  echo "arm64-test: FAIL: this machine's Qt tools are $host_qt, the sysroot's Qt is $target_qt;" \
       "upgrade qt6-base-dev here or give ARM64_SOURCES the same mirror state" >&2
  exit 1
fi
echo "-- arm64: Qt $target_qt in the sysroot, tools $host_qt"

cmake --preset arm64-window -B "$window_dir" "${type[@]}" -DTOVANEL_ARM64_SYSROOT="$sysroot"
cmake --build "$window_dir" --parallel "$jobs"
# The test preset leaves out the real X servers (xvfb) and the install
# checks, which need the programs to run natively (the package is checked
# below), and the reference logs, this machine's Python, checked in the
# normal build.
ctest --preset arm64-window --test-dir "$window_dir" --parallel "$jobs"
scripts/arm64-deb-check.sh "$window_dir" org.tovanel.Tovanel
echo "-- arm64: the window stage took $((SECONDS - start)) s"
