#!/usr/bin/env bash
# Prints the wine program that runs the Windows tests, once it has started in
# $WINEPREFIX. Without a working wine the Windows tests cannot run: under CI
# (CI=true) that is a failure (exit 1), elsewhere a skip (exit 77), said on
# stderr. VELMORA_WINE names the program instead of the usual places.
set -uo pipefail
no_wine() {
  if [ "${CI:-}" = true ]; then
    echo "FAILED: $1: the Windows tests cannot run in CI" >&2
    exit 1
  fi
  echo "SKIPPED: $1: the Windows tests were not run" >&2
  exit 77
}
wine=${VELMORA_WINE:-$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)}
if [ ! -x "$wine" ]; then
  no_wine "wine not installed ($wine)"
fi
if ! WINEDEBUG=-all timeout 120 "$wine" cmd /c exit >/dev/null 2>&1; then
  no_wine "wine does not start here ($wine)"
fi
echo "$wine"
