#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need,
# where any is missing. Runs apt-get as root, or through sudo otherwise.
set -euo pipefail

packages=(
  g++ cmake make
  qt6-base-dev qt6-qpa-plugins
  libgtest-dev libbenchmark-dev
  fonts-liberation
  xvfb xauth xdotool x11-apps imagemagick
  qt6-svg-dev desktop-file-utils appstream dpkg-dev x11-utils  # icon, install and package tests
  clang libclang-rt-dev clang-format  # libFuzzer for scripts/fuzz.sh, the format check
  xclip openbox  # clipboard and window manager for scripts/xvfb-abuse-test.sh
  python3-mpmath  # the exact reference model of the expected logs, the arctan and tangent table of the core tests
  libpng-dev man-db  # tovanel-render: its PNG images, its manual page in the install test
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
else
  as_root=(sudo)
fi
"${as_root[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
