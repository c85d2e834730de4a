#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs every test suite there, under the same display, session
# bus and key ring as scripts/test.sh. No benchmarks and no Windows
# cross-check: the sanitizers reach neither. Run after scripts/test.sh (which
# does the set-up).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S "$here" -B "$here/build-asan" -G Ninja -DVELMORA_SANITIZE=ON -DVELMORA_BUILD_BENCH=OFF \
  -DVELMORA_WERROR=$werror >/dev/null
# What the suites run and nothing more: the test programs, the program the
# end-to-end runs start, the stand-in and its media.
cmake --build "$here/build-asan" -j "$(nproc)" --target \
  test_unit test_client test_state test_player test_ui test_standin test_e2e Velmora velmora-standin standin_assets

# Leaks inside the libraries named in the suppressions file only; any other
# finding fails the suite that made it.
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS=suppressions=$here/tests/sanitize/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
cd "$here/build-asan"
xvfb-run -a -s "-screen 0 1920x1080x24 -dpi 96" \
  dbus-run-session -- sh -c '
    echo -n "ci-pass" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
    ctest --output-on-failure -j "$(nproc)" "$@"' sh "$@"
