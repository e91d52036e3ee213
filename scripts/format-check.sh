#!/usr/bin/env bash
# Checks that every C++ source of the tree is formatted as .clang-format says;
# lists the files that are not. With --fix it formats them in place.
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=$(command -v clang-format || command -v clang-format-14 || true)
if [[ -z "$clang_format" ]]; then
    echo "format-check: clang-format is not installed" >&2
    exit 1
fi
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if [[ "${1:-}" == "--fix" ]]; then
    "$clang_format" -i "${sources[@]}"
    exit 0
fi
"$clang_format" --dry-run --Werror "${sources[@]}"
echo "format-check: ${#sources[@]} files formatted"
