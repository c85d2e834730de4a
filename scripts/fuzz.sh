#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour
# sanitizers) in build-fuzz/ and runs each one for a while from its seeds and
# the inputs that crashed it before, then merges what it reached into the kept
# corpus (tests/fuzz/corpus/NAME: commit it, the suite replays it).
#   scripts/fuzz.sh [seconds per target, default 60] [target…]
#   scripts/fuzz.sh --corpus BINARY_DIR   each target once over its inputs (the test suite's run)
# Targets: tests/fuzz/NAME_fuzz.cpp, seeds in tests/fuzz/seeds/NAME. A crash
# leaves its input in build-fuzz/findings/ and in tests/fuzz/crashes/NAME
# (commit it: every later run goes over it again), and ends the script with an
# error.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
fuzz=$here/tests/fuzz
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TZ=${TZ:-Europe/Paris}

all_targets() {
  for dir in "$fuzz"/seeds/*/; do
    basename "$dir"
  done
}

# Every input a target has: seeds, the kept corpus and former crashes.
inputs_of() {
  find "$fuzz/seeds/$1" "$fuzz/corpus/$1" "$fuzz/crashes/$1" -type f 2>/dev/null | sort
}

# Inputs past this size stay out of the kept corpus: the suite replays it on
# every run, in seconds.
kept_input_bytes=16384

if [ "${1:-}" = --corpus ]; then
  bin=$2
  status=0
  for name in $(all_targets); do
    mapfile -t inputs < <(inputs_of "$name")
    if ! "$bin/${name}_fuzz" -rss_limit_mb=4096 "${inputs[@]}" >"$bin/$name.log" 2>&1; then
      echo "== ${name}_fuzz failed on its corpus:"
      grep -E "property broken|ERROR|SUMMARY|Running:" "$bin/$name.log" | tail -20
      status=1
    else
      echo "== ${name}_fuzz: ${#inputs[@]} inputs"
    fi
  done
  exit $status
fi

seconds=${1:-60}
shift || true
targets=()
for name in "$@"; do
  targets+=("${name%_fuzz}")
done
[ ${#targets[@]} -gt 0 ] || mapfile -t targets < <(all_targets)
out=$here/build-fuzz

cmake -S "$fuzz" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER="$(command -v clang++-14 || command -v clang++)" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out" -j "${FUZZ_JOBS:-3}" --target "${targets[@]/%/_fuzz}"

# Up to 2.2 MB inputs: past the report's 2,000,000-byte limit, deep enough
# for nesting far past the reader's depth.
status=0
for name in "${targets[@]}"; do
  corpus=$out/corpus/$name
  findings=$out/findings/$name
  rm -rf "$findings"
  mkdir -p "$corpus" "$findings"
  echo "== ${name}_fuzz for ${seconds}s"
  dirs=("$corpus" "$fuzz/seeds/$name")
  [ -d "$fuzz/corpus/$name" ] && dirs+=("$fuzz/corpus/$name")
  [ -d "$fuzz/crashes/$name" ] && dirs+=("$fuzz/crashes/$name")
  if ! "$out/${name}_fuzz" -max_total_time="$seconds" -max_len=2200000 -timeout=20 -rss_limit_mb=4096 \
    -artifact_prefix="$findings/" -print_final_stats=1 "${dirs[@]}"; then
    status=1
  fi
  # Whatever crashed is kept with the sources.
  if compgen -G "$findings/*" >/dev/null; then
    mkdir -p "$fuzz/crashes/$name"
    cp -n "$findings"/* "$fuzz/crashes/$name/"
    echo "== ${name}_fuzz: inputs kept in tests/fuzz/crashes/$name"
    status=1
  fi
  # The kept corpus becomes the smallest set of its own and the new inputs
  # that reaches all they reach.
  kept=$fuzz/corpus/$name
  merged=$out/merged/$name
  rm -rf "$merged"
  mkdir -p "$merged" "$kept"
  find "$corpus" -type f -size +"$kept_input_bytes"c -delete
  "$out/${name}_fuzz" -merge=1 -max_len="$kept_input_bytes" -timeout=20 -rss_limit_mb=4096 \
    "$merged" "$kept" "$corpus" >"$out/$name.merge.log" 2>&1
  find "$merged" -type f -size +"$kept_input_bytes"c -delete
  rm -f "$kept"/*
  cp "$merged"/* "$kept/" 2>/dev/null || true
  echo "== ${name}_fuzz: $(find "$kept" -type f | wc -l) inputs kept in tests/fuzz/corpus/$name"
done
exit $status
