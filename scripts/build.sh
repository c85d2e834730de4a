#!/usr/bin/env bash
# Configures and builds everything into build/ (set-up included).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S "$here" -B "$here/build" -G Ninja -DVELMORA_WERROR=$werror >/dev/null
cmake --build "$here/build" -j "$(nproc)"
