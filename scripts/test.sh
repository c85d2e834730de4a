#!/usr/bin/env bash
# Builds everything and runs every test: under a virtual X display (end-to-end
# runs) and a private session bus with an unlocked key ring (key-store tests),
# from a throw-away home folder. --build-only stops after the build, --no-build
# runs the tests of the build already there; other arguments go to ctest.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/steps.sh" "${1:-}"
{ $build && $run; } || shift
! $build || bash "$here/scripts/build.sh"
$run || exit 0

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
cd "$here/build"
# -noreset: without it the server starts over each time its last client
# leaves (between two end-to-end tests), and a test that connects then finds
# no display and is skipped.
xvfb-run -a -s "-screen 0 1920x1080x24 -dpi 96 -noreset" \
  dbus-run-session -- sh -c '
    echo -n "ci-pass" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
    ctest --output-on-failure -j "$(nproc)" "$@"' sh "$@"
