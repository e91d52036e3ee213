#!/usr/bin/env bash
# The web page's click time in headless Chromium with 100, 1,000 and 3,000 rays
# stored (tests/web/click-speed.mjs): builds the site, installs the test
# packages like scripts/web-test.sh, prints for each ray count the times of
# the clicks and of a few toggles of an option (log rebuilt).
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
for rays in 100 1000 3000; do
  node click-speed.mjs "$rays" "${CLICKS:-30}"
done
