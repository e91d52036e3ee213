#!/usr/bin/env bash
# Cross-compiles the core and its GoogleTest tests for arm64 (aarch64 Linux)
# with Debian's cross GCC into build-arm64/ (or $ARM64_BUILD_DIR) and runs
# them under qemu-aarch64-static. arm64's long double is binary128, so this
# is the software extended type on a machine without the x87 format: the
# same expected logs must come out. Installs the Debian packages it needs
# where any is missing (with apt-get as root, or through sudo).
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build_dir="${ARM64_BUILD_DIR:-build-arm64}"
mkdir -p "$build_dir"
build_dir=$(cd "$build_dir" && pwd)
toolchain="$source_dir/cmake/aarch64-linux-gnu.cmake"
jobs=$(nproc)

packages=(cmake make g++-aarch64-linux-gnu qemu-user-static googletest python3-mpmath)
scripts/install-missing.sh "${packages[@]}"

# GoogleTest from Debian's sources, built with the cross compiler and
# installed into the build tree, where the core's tests find it.
gtest_prefix="$build_dir/googletest-install"
if [ ! -f "$gtest_prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$build_dir/googletest" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$gtest_prefix"
  cmake --build "$build_dir/googletest" --parallel "$jobs" --target install
fi

cmake -S . -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
  -DTOVANEL_BUILD_UI=OFF -DTOVANEL_BUILD_BENCH=OFF -DTOVANEL_BUILD_RENDER=OFF \
  -DGTest_DIR="$gtest_prefix/lib/cmake/GTest"
cmake --build "$build_dir" --parallel "$jobs"
ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs"
