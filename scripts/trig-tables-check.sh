#!/usr/bin/env bash
# Regenerates extended/TrigTables.cpp with scripts/trig-tables.py into a
# file of the build, formats it as the tree is formatted and compares it with
# the committed file: the committed tables must be what the generator writes.
#   trig-tables-check.sh OUTPUT_FILE
# Exits with 77 (skipped) when Python's mpmath or clang-format is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: trig-tables-check.sh OUTPUT_FILE}
python=/usr/bin/python3
[[ -x "$python" ]] || python=$(command -v python3 || true)
if [[ -z "$python" ]] || ! "$python" -c 'import mpmath' 2>/dev/null; then
    echo "trig-tables-check: SKIP: python3 with mpmath is not installed" >&2
    exit 77
fi
clang_format=$(command -v clang-format || command -v clang-format-14 || true)
if [[ -z "$clang_format" ]]; then
    echo "trig-tables-check: SKIP: clang-format is not installed" >&2
    exit 77
fi
mkdir -p "$(dirname "$out")"
"$python" scripts/trig-tables.py "$out.unformatted"
# Formatted as if it stood in extended/, so that the tree's .clang-format applies.
"$clang_format" --assume-filename=extended/TrigTables.cpp <"$out.unformatted" >"$out"
if ! diff -u extended/TrigTables.cpp "$out" >"$out.diff"; then
    echo "trig-tables-check: extended/TrigTables.cpp is not what scripts/trig-tables.py writes" >&2
    echo "(- committed, + generated; $(grep -c '^[-+][^-+]' "$out.diff") lines differ, all in $out.diff):" >&2
    head -n 60 "$out.diff" >&2
    exit 1
fi
echo "trig-tables-check: extended/TrigTables.cpp regenerates identically"
