#!/usr/bin/env bash
# The application library as Windows makes it, read on Linux's: it exports its
# entry alone (a DLL exports only what is marked), and the test programs link
# the static library, never the shared one (on Windows they could not link
# against a DLL that hides the classes they test).
# usage: exports_test.sh LIBAPP TEST_PROGRAM...
set -uo pipefail
library=$1
shift
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

exported=$(nm -D --defined-only "$library" | awk '$2 ~ /^[A-Z]$/ { print $3 }' | sed 's/@.*//' | sort -u)
if [ "$exported" = velmoraMain ]; then
  echo "ok: $(basename "$library") exports velmoraMain alone"
else
  fail "$(basename "$library") exports $(wc -l <<<"$exported") symbols, not velmoraMain alone: $(head -5 <<<"$exported" | tr '\n' ' ')"
fi

for program in "$@"; do
  if ! dynamic=$(readelf -d "$program" 2>&1); then
    fail "$program cannot be read: $dynamic"
  elif grep -q 'NEEDED.*\[libapp\.so\]' <<<"$dynamic"; then
    fail "$(basename "$program") links the shared application library"
  else
    echo "ok: $(basename "$program") links the static library"
  fi
done
exit $((failures > 0))
