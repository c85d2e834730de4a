#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour
# sanitizers) in build-fuzz/ and runs each one for a while from its seeds.
#   scripts/fuzz.sh [seconds per target, default 60] [target…]
# Targets: hd_report_fuzz (the HD review report), playlist_fuzz (the M3U walk).
# A crash leaves its input in build-fuzz/findings/ and ends the script with
# an error.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(hd_report_fuzz playlist_fuzz)
out=$here/build-fuzz

cmake -S "$here/tests/fuzz" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out" -j "${FUZZ_JOBS:-3}" --target "${targets[@]}"

declare -A seeds=([hd_report_fuzz]=hd_report [playlist_fuzz]=playlist)
# Up to 2.2 MB inputs: past the report's 2,000,000-byte limit, deep enough
# for nesting far past the reader's depth.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
for target in "${targets[@]}"; do
  corpus=$out/corpus/$target
  findings=$out/findings/$target
  mkdir -p "$corpus" "$findings"
  echo "== $target for ${seconds}s"
  "$out/$target" -max_total_time="$seconds" -max_len=2200000 -timeout=20 -rss_limit_mb=4096 \
    -artifact_prefix="$findings/" -print_final_stats=1 \
    "$corpus" "$here/tests/fuzz/seeds/${seeds[$target]}"
done
