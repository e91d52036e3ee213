#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need,
# where any is missing. Runs apt-get as root, or through sudo otherwise.
set -euo pipefail

packages=(
  g++ cmake make
  qt6-base-dev qt6-qpa-plugins
  libgtest-dev libbenchmark-dev
  fonts-liberation
  xvfb xauth xdotool
  qt6-svg-dev desktop-file-utils appstream dpkg-dev x11-utils  # icon, install and package tests
  clang libclang-rt-dev clang-format  # libFuzzer for scripts/fuzz.sh, the format check
  # The real-window tests (tests/system, scripts/system-test.sh): pytest in
  # parallel, X input and screen reading, the accessibility bus under a
  # private D-Bus session, a window manager, the dark desktop theme; the
  # reference model's mpmath (also the arctan and tangent table).
  python3-pytest python3-pytest-xdist python3-xlib python3-pyatspi at-spi2-core dbus
  openbox qt6-gtk-platformtheme gnome-themes-extra python3-mpmath
  libpng-dev man-db  # tovanel-render: its PNG images, its manual page in the install test
  lintian  # the package test checks the .deb against Debian policy
  libx11-dev libxtst-dev libxdamage-dev  # the clicker of scripts/window-bench.sh: XTest input, DAMAGE reports
)

scripts/install-missing.sh "${packages[@]}"
