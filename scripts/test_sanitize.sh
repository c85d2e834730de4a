#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/
# and runs test suites there, under the same display, session bus and key ring
# as scripts/test.sh: the suites named as arguments, or every suite. No
# benchmarks and no Windows cross-check: the sanitizers reach neither. Run
# after scripts/test.sh (which does the set-up). Any finding fails the run, in
# a test program or in a program a test starts (the client, the stand-in).
#
# The window suites run clean as well. The sanitizer build keeps Mesa's
# software GL driver loaded to the end (tests/sanitize/keep_gl_driver.cpp), so
# its blocks stay reachable at the leak check. The trailer page's child process,
# which hosts the web engine, runs without the leak and delete-size checks (see
# that test): only the web engine's own code fails them.
#
# --build-only stops after the build; --no-build runs the suites of the build
# already there.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/steps.sh" "${1:-}"
{ $build && $run; } || shift
werror=OFF
unity=OFF
[ "${CI:-}" = "true" ] && werror=ON unity=ON
# The compiler cache when there is one, outside CI: it cannot reuse
# precompiled headers, so they are left out then. A CI run starts from a
# clean clone, where the cache would hold nothing and the headers save more.
cache=()
if [ "${CI:-}" != "true" ] && command -v ccache >/dev/null 2>&1; then
  cache=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
    -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON)
fi
# The stand-in's certificate and media of the ordinary build when it made
# them: the same files, not made a second time.
assets=()
if [ -f "$here/build/standin-media/media.json" ] && [ -f "$here/build/standin-cert/server.pem" ]; then
  assets=(-DVELMORA_STANDIN_ASSETS_DIR="$here/build")
fi
# What the suites run and nothing more: their test programs, and the program
# the end-to-end runs start, the stand-in and the made media where they need them.
suites=("$@")
[ ${#suites[@]} -gt 0 ] || suites=(unit client state player ui standin e2e)
targets=()
for suite in "${suites[@]}"; do
  targets+=("test_$suite")
  case $suite in
    player | ui) targets+=(standin_assets) ;;
    standin | e2e) targets+=(Velmora velmora-standin standin_assets) ;;
  esac
done
if $build; then
  cmake -S "$here" -B "$here/build-asan" -G Ninja -DVELMORA_SANITIZE=ON -DVELMORA_BUILD_BENCH=OFF \
    -DVELMORA_WERROR=$werror -DVELMORA_UNITY_TESTS=$unity "${cache[@]}" "${assets[@]}" >/dev/null
  cmake --build "$here/build-asan" -j "$(nproc)" --target "${targets[@]}"
fi
$run || exit 0

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# Reports go to files as well as failing their program: a program that a
# test starts may end without the test looking at how.
reports=$home/reports
mkdir -p "$reports"
# Leaks inside the libraries named in the suppressions file only.
export ASAN_OPTIONS=detect_leaks=1:log_path=$reports/asan
export LSAN_OPTIONS=suppressions=$here/tests/sanitize/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan

cd "$here/build-asan"
status=0
xvfb-run -a -s "-screen 0 1920x1080x24 -dpi 96 -noreset" \
  dbus-run-session -- sh -c '
    echo -n "ci-pass" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
    ctest --output-on-failure -j "$(nproc)" -R "^($1)(-[0-9]+)?\$"' sh "$(IFS='|'; echo "${suites[*]}")" || status=$?

if [ -n "$(ls -A "$reports")" ]; then
  for report in "$reports"/*; do
    echo "==== $(basename "$report")" >&2
    cat "$report" >&2
  done
  echo "Sanitizer findings: see the reports above." >&2
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
