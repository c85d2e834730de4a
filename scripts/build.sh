#!/usr/bin/env bash
# Configures and builds into build/ (set-up included): everything, or only the
# targets named as arguments.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S "$here" -B "$here/build" -G Ninja -DVELMORA_WERROR=$werror >/dev/null
targets=()
[ $# -gt 0 ] && targets=(--target "$@")
cmake --build "$here/build" -j "$(nproc)" "${targets[@]}"
