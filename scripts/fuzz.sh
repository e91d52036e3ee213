#!/usr/bin/env bash
# Builds the fuzz targets with Clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) into build-fuzz/ (or $FUZZ_BUILD_DIR) and runs
# the three for the given total number of seconds (default 60), split between
# them, on all cores ($FUZZ_JOBS to choose), starting from the seed corpus in
# fuzz/corpus/ (fuzz/corpus/script/ and the words of fuzz/script.dict for
# script_fuzzer):
#   logic_fuzzer   the session's events and promises, no pixels (a third of
#                  the time each)
#   raster_fuzzer  the same on a RasterCanvas up to 2000 x 2000, pixels checked
#                  against a reference rasteriser
#   script_fuzzer  the bytes as a session script: the parser's errors and
#                  events, and the script run in a ScriptedSession
# and then the software extended type against the x87 (extended_fuzzer) for
# EXTENDED_FUZZ_SECONDS (default 20).
# New inputs go to the build directory's corpus-<target>/, a failing input to
# the build directory as <target>-crash-*, -leak-*, -timeout-* or -oom-*.
#   scripts/fuzz.sh                 # 60 s, 20 s each
#   scripts/fuzz.sh 600             # 10 min
#   FUZZ_TARGETS=logic scripts/fuzz.sh 3600 -runs=10000000
#   scripts/fuzz.sh 0 raster build-fuzz/raster-crash-...   # replay one input
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
build_dir="${FUZZ_BUILD_DIR:-build-fuzz}"
jobs="${FUZZ_JOBS:-$(nproc)}"
read -r -a targets <<< "${FUZZ_TARGETS:-logic raster script}"

compiler=()
[ -z "${FUZZ_CXX:-}" ] || compiler=(-DCMAKE_CXX_COMPILER="$FUZZ_CXX")
cmake --preset fuzz -B "$build_dir" "${compiler[@]}"
cmake --build "$build_dir" --parallel "$(nproc)"

export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
if [ "$seconds" = 0 ] && [ $# -gt 1 ]; then
  target="$1"
  shift
  exec "$build_dir/fuzz/${target}_fuzzer" -rss_limit_mb=4096 "$@"
fi

# Up to 512 bytes from the start (len_control=0): long sessions reach the
# deep states, and the targets bound each input's work themselves.
share=$(( seconds / ${#targets[@]} ))
for target in "${targets[@]}"; do
  corpus="$build_dir/corpus-$target"
  seeds=fuzz/corpus
  extra=()
  if [ "$target" = script ]; then
    seeds=fuzz/corpus/script
    extra=(-dict=fuzz/script.dict)
  fi
  mkdir -p "$corpus"
  echo "== ${target}_fuzzer: $share s on $jobs workers"
  "$build_dir/fuzz/${target}_fuzzer" -fork="$jobs" -max_total_time="$share" -max_len=512 -len_control=0 -timeout=30 \
    -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$build_dir/$target-" "${extra[@]}" "$@" "$corpus" "$seeds"
done

# Records of an operation byte and two 10-byte operands; 100 to an input.
mkdir -p "$build_dir/extended-corpus"
"$build_dir/fuzz/extended_fuzzer" -max_total_time="${EXTENDED_FUZZ_SECONDS:-20}" -max_len=2100 -len_control=0 \
  -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$build_dir/extended-" "$build_dir/extended-corpus"
