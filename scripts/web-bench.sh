#!/usr/bin/env bash
# The web page's costs in headless Chromium (tests/web/bench.mjs): builds the
# site, installs the test packages like scripts/web-test.sh, and prints the
# main thread's time for a click at 300, 3,000 and 10,000 rays and for
# ticking "Show calculations" on again at 3,000, with their ratios, and the
# renderer's resident size at 1,000 and 25,000 rays with its growth per ray.
# CLICKS sets the clicks measured at each ray count (30).
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v chromium >/dev/null; then
  echo "web-bench: SKIP: Chromium is not installed (scripts/web-test.sh installs it)"
  exit 0
fi
scripts/web.sh --build >/dev/null
cd tests/web
npm ci --no-audit --no-fund --loglevel=error
export CHROMIUM="${CHROMIUM:-$(command -v chromium)}"
node bench.mjs all "${CLICKS:-30}"
