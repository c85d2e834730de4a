#!/usr/bin/env bash
# The Windows tests' wine rule: a missing or broken wine fails under CI and is
# skipped elsewhere with a line that says so; a working one is used.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf '#!/bin/sh\nexit 3\n' >"$tmp/broken-wine" && chmod +x "$tmp/broken-wine"
printf '#!/bin/sh\nexit 0\n' >"$tmp/working-wine" && chmod +x "$tmp/working-wine"

failures=0
# wine program, CI value, expected exit code, expected text (stderr or stdout)
check() {
  local out code
  out=$(env VELMORA_WINE="$1" CI="$2" bash "$here/find_wine.sh" 2>&1)
  code=$?
  if [ "$code" != "$3" ] || [[ "$out" != *"$4"* ]]; then
    echo "FAILED: wine=$1 CI=$2: exit $code, \"$out\" (expected $3, \"$4\")"
    failures=$((failures + 1))
  else
    echo "ok: wine=$(basename "$1") CI=$2: exit $code"
  fi
}
check "$tmp/no-such-wine" true 1 "FAILED: wine not installed"
check "$tmp/broken-wine" true 1 "FAILED: wine does not start here"
check "$tmp/no-such-wine" "" 77 "SKIPPED: wine not installed"
check "$tmp/broken-wine" false 77 "SKIPPED: wine does not start here"
check "$tmp/working-wine" true 0 "$tmp/working-wine"
exit $((failures > 0))
