#!/usr/bin/env bash
# Runs a test program on an X display of its own, a new Xvfb: suites that open
# windows then run beside each other and beside the other suites, and no other
# suite's window takes their keyboard focus. Where there is no Xvfb the program
# runs on the display it was given.
set -uo pipefail
command -v Xvfb >/dev/null 2>&1 || exec "$@"
dir=$(mktemp -d)
mkfifo "$dir/number"
# The server picks a free display itself and writes its number once it takes
# connections. -noreset: without it the server starts over each time its last
# client leaves, and a test that connects then finds no display.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -dpi 96 -noreset -nolisten tcp 3>"$dir/number" 2>"$dir/log" &
xvfb=$!
stop() {
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  rm -rf "$dir"
}
trap stop EXIT
trap 'exit 143' TERM INT
if ! read -r number <"$dir/number" || [ -z "$number" ]; then
  echo "Xvfb did not start:" >&2
  cat "$dir/log" >&2
  exit 1
fi
unset XAUTHORITY
DISPLAY=:$number "$@"
