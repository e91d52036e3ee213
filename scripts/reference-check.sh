#!/usr/bin/env bash
# Regenerates the expected logs from the exact reference model into a
# folder of the build and compares them with tests/data/: the committed
# expectations must be what the model computes.
#   reference-check.sh OUTPUT_DIR
# Exits with 77 (skipped) when Python's mpmath is not installed.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: reference-check.sh OUTPUT_DIR}
python=/usr/bin/python3
[[ -x "$python" ]] || python=$(command -v python3)
if ! "$python" -c 'import mpmath' 2>/dev/null; then
    echo "reference-check: SKIP: mpmath is not installed for $python" >&2
    exit 77
fi
rm -rf "$out"
mkdir -p "$out/sessions"
"$python" tests/reference/mirror_log.py "$out" >/dev/null
"$python" tests/reference/session_replay.py tests/data/sessions "$out/sessions" >/dev/null
cp tests/data/sessions/*.script "$out/sessions/"
# The arctan and tangent cases come from their own search
# (tests/reference/trig_hard_search.py) and are checked by the core tests.
diff -r -x trig_hard_cases.txt tests/data "$out"
echo "reference-check: the expected logs regenerate identically"
