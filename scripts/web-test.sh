#!/usr/bin/env bash
# The web page in headless Chromium: builds the site (scripts/web.sh --build),
# checks its Content-Security-Policy (scripts/web-csp-test.sh) and runs the
# browser tests of tests/web/ with Node's test runner, driving Debian's
# Chromium through puppeteer-core (which downloads no browser). The pictures
# of the desktop window come from build/render/tovanel-render (or
# $BUILD_DIR), which is built when it is missing. Installs Chromium, Node.js
# and npm from Debian where they are missing; without Chromium the stage is
# skipped with one line.
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
command -v chromium >/dev/null || need+=(chromium)
command -v node >/dev/null || need+=(nodejs)
command -v npm >/dev/null || need+=(npm)
dpkg-query -W -f='${Status}' fonts-liberation 2>/dev/null | grep -q "install ok installed" || need+=(fonts-liberation)
if [ ${#need[@]} -gt 0 ]; then
  echo "Installing: ${need[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    as_root=()
  else
    as_root=(sudo)
  fi
  { "${as_root[@]}" apt-get update && DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "${need[@]}"; } \
    || echo "web-test: installing ${need[*]} failed"
fi
if ! command -v chromium >/dev/null; then
  echo "web-test: SKIP: Chromium is not installed and could not be installed"
  exit 0
fi

scripts/web.sh --build
scripts/web-csp-test.sh "${WEB_SITE_DIR:-build-web}"
build_dir="${BUILD_DIR:-build}"
if [ ! -x "$build_dir/render/tovanel-render" ]; then
  cmake --preset default -B "$build_dir" >/dev/null
  cmake --build "$build_dir" --parallel "$(nproc)" --target tovanel-render
fi

cd tests/web
# The locked versions only; puppeteer-core fetches no browser.
npm ci --no-audit --no-fund --loglevel=error
export CHROMIUM="${CHROMIUM:-$(command -v chromium)}"
node --test ./*.test.mjs
