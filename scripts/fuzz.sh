#!/usr/bin/env bash
# Builds the session fuzzer and the extended-arithmetic fuzzer with Clang
# (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) into build-fuzz/
# (or $FUZZ_BUILD_DIR), runs the session fuzzer for the given number of
# seconds (default 60), starting from the seed corpus in fuzz/corpus/, then
# the software extended type against the x87 for EXTENDED_FUZZ_SECONDS
# (default 20). New inputs go to the build directory's corpus/ and
# extended-corpus/, a failing input to the build directory as crash-*, leak-*, timeout-* or oom-*.
# Further arguments go to the fuzzer, e.g. a crash file to replay it.
#   scripts/fuzz.sh            # 60 s
#   scripts/fuzz.sh 600        # 10 min
#   scripts/fuzz.sh 0 build-fuzz/crash-...   # replay one input
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
build_dir="${FUZZ_BUILD_DIR:-build-fuzz}"

cmake -S fuzz -B "$build_dir" -DCMAKE_CXX_COMPILER="${FUZZ_CXX:-clang++}" -DCMAKE_BUILD_TYPE=None
cmake --build "$build_dir" --parallel "$(nproc)"

export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
if [ $# -gt 0 ]; then
  exec "$build_dir/session_fuzzer" -rss_limit_mb=4096 "$@"
fi
mkdir -p "$build_dir/corpus"
# Up to 512 bytes from the start (len_control=0): long sessions reach the
# deep states, and the fuzzer bounds each input's work itself. A 10000 x
# 10000 paint takes about a second, well under the 30 s per input; the
# fuzzer picks such slow inputs less often (entropic_scale_per_exec_time).
"$build_dir/session_fuzzer" -max_total_time="$seconds" -max_len=512 -len_control=0 -timeout=30 \
  -rss_limit_mb=4096 -entropic_scale_per_exec_time=1 -print_final_stats=1 -artifact_prefix="$build_dir/" \
  "$build_dir/corpus" fuzz/corpus

# Records of an operation byte and two 10-byte operands; 100 to an input.
mkdir -p "$build_dir/extended-corpus"
"$build_dir/extended_fuzzer" -max_total_time="${EXTENDED_FUZZ_SECONDS:-20}" -max_len=2100 -len_control=0 \
  -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$build_dir/" "$build_dir/extended-corpus"
