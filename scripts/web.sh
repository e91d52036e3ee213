#!/usr/bin/env bash
# The window as a static web page, built with Debian's Emscripten:
#   scripts/web.sh --build    builds the site into build-web/ (or $WEB_SITE_DIR)
#   scripts/web.sh            builds it and serves it on http://127.0.0.1:8080/
# The site is index.html, tovanel.js and tovanel.wasm, with home.html and
# description.html, made by the native build in build/ (or $BUILD_DIR) with
# tovanel-render; any static server can host the folder. Installs the Debian packages it needs where any is missing
# (with apt-get as root, or through sudo). The CMake tree is build-wasm/ (or
# $WASM_BUILD_DIR): the top-level project with Emscripten's toolchain, the
# web preset.
set -euo pipefail
cd "$(dirname "$0")/.."

serve=1
case "${1:-}" in
  --build) serve=0 ;;
  "") ;;
  *) echo "usage: $0 [--build]" >&2; exit 2 ;;
esac

packages=(emscripten cmake make python3)
scripts/install-missing.sh "${packages[@]}"

# Debian's Emscripten finds its JavaScript tools (acorn and friends) in
# Debian's Node.js module folder, which a Node.js from elsewhere does not
# search. (The web preset sets it for its own configure and build.)
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

site_dir="${WEB_SITE_DIR:-build-web}"
mkdir -p "$site_dir"
site_dir=$(cd "$site_dir" && pwd)
build_dir="${WASM_BUILD_DIR:-build-wasm}"
# A tree configured from web/ alone, as the page was once built, cannot be
# configured from the top level.
if grep -qs '^CMAKE_HOME_DIRECTORY:INTERNAL=.*/web$' "$build_dir/CMakeCache.txt"; then
  rm -rf "$build_dir"
fi
native_dir="${BUILD_DIR:-build}"
if [ ! -f "$native_dir/CMakeCache.txt" ]; then
  cmake --preset default -B "$native_dir" >/dev/null
fi
cmake --build "$native_dir" --parallel "$(nproc)" --target tovanel_pages
pages_dir=$(cd "$native_dir/pages" && pwd)
cmake --preset web -B "$build_dir" -DTOVANEL_WEB_SITE_DIR="$site_dir" -DTOVANEL_PAGES_DIR="$pages_dir" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
echo "Site built in $site_dir: $(cd "$site_dir" && ls | tr '\n' ' ')"

if [ "$serve" -eq 1 ]; then
  echo "Serving on http://127.0.0.1:8080/ (Ctrl+C stops)"
  exec python3 -m http.server 8080 --bind 127.0.0.1 --directory "$site_dir"
fi
