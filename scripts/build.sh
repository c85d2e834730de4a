#!/usr/bin/env bash
# Configures and builds (set-up included): everything, or only the targets
# named as arguments, into build/ or the folder VELMORA_BUILD_DIR names.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$here/build}
bash "$here/scripts/setup.sh"
werror=OFF
debug=-g
unity=OFF
# CI keeps line tables only (a backtrace's lines at less compile time) and
# compiles the test suites as unity files.
[ "${CI:-}" = "true" ] && werror=ON debug=-g1 unity=ON
# Configured once: afterwards the build tool runs CMake again by itself when
# a CMake file changed (a configure with nothing changed costs seconds).
if [ ! -f "$build/build.ninja" ] ||
  { [ "$werror" = ON ] && ! grep -qx 'VELMORA_WERROR:BOOL=ON' "$build/CMakeCache.txt"; }; then
  cmake -S "$here" -B "$build" -G Ninja -DVELMORA_WERROR=$werror -DVELMORA_DEBUG_INFO=$debug -DVELMORA_UNITY_TESTS=$unity >/dev/null
fi
targets=()
[ $# -gt 0 ] && targets=(--target "$@")
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "${targets[@]}"
