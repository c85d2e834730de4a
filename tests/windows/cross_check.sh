#!/usr/bin/env bash
# Cross-compiles the host's Windows code with mingw-w64 so it never rots, and
# runs the pure host tests built for Windows under wine (required in CI).
set -euo pipefail
src=$1
out=$2
make_icon=$3
# The folder of the generated velmora_version.h, the build's version text and
# the publisher that must have signed the installer.
generated=$4
version=$5
publisher=$6
mkdir -p "$out"
cxx=x86_64-w64-mingw32-g++-posix
command -v "$cxx" >/dev/null || cxx=x86_64-w64-mingw32-g++
flags=(-std=c++20 -O1 -Wall -Wextra -Werror -municode -static -I"$src/host")

# Every Windows source of the host (the Qt side reaches it only through a
# window handle) and the resources, with the icon the build draws.
for f in win/win_api win/platform_win core/host_core; do
  "$cxx" "${flags[@]}" -c "$src/host/$f.cpp" -o "$out/$(basename "$f").o"
done
"$make_icon" "$out/velmora.ico"
x86_64-w64-mingw32-windres -I"$out" -I"$generated" -I"$src/host/win" "$src/host/win/velmora.rc" -O coff \
  -o "$out/velmora_res.o"
# The built resource, read back, carries the build's version in numbers and in text.
numbers=${version/+/.}
numbers=${numbers//./, }
rc=$(x86_64-w64-mingw32-windres -J coff -i "$out/velmora_res.o" -O rc)
for line in "FILEVERSION $numbers" "PRODUCTVERSION $numbers" "VALUE \"FileVersion\", \"$version\"" \
  "VALUE \"ProductVersion\", \"$version\""; do
  if ! grep -qF -- "$line" <<<"$rc"; then
    echo "FAILED: the built resource lacks: $line" >&2
    grep -iE 'version' <<<"$rc" >&2
    exit 1
  fi
done
echo "version block: $version"

# GoogleTest from Debian's sources, built once for Windows.
gt=/usr/src/googletest/googletest
if [ ! -f "$out/gtest.o" ]; then
  "$cxx" -std=c++20 -O1 -static -I"$gt/include" -I"$gt" -c "$gt/src/gtest-all.cc" -o "$out/gtest.o"
  "$cxx" -std=c++20 -O1 -static -I"$gt/include" -I"$gt" -c "$gt/src/gtest_main.cc" -o "$out/gtest_main.o"
fi
"$cxx" -std=c++20 -O1 -Wall -Wextra -Werror -static -I"$src/host" -I"$gt/include" \
  -DVELMORA_VERSION_TEXT="\"$version\"" "$src/tests/unit/host_core_test.cpp" "$src/tests/windows/win_api_test.cpp" \
  "$src/tests/windows/native_handle_stub.cpp" \
  "$out/host_core.o" "$out/win_api.o" "$out/platform_win.o" "$out/velmora_res.o" "$out/gtest.o" \
  "$out/gtest_main.o" -ldwmapi -lshcore -lshell32 -luser32 -ladvapi32 -lgdi32 -lole32 -lversion -o "$out/host_tests.exe"
echo "cross-compiled: $out/host_tests.exe"

# Every Windows source of the application's platform layer (free of Qt); the
# key store's DPAPI file with its own tests.
for f in "$src"/src/platform/win/*.cpp; do
  "$cxx" "${flags[@]}" -I"$src/src" -c "$f" -o "$out/platform_$(basename "$f" .cpp).o"
done
"$cxx" -std=c++20 -O1 -Wall -Wextra -Werror -static -I"$src/src" -I"$gt/include" \
  "$out/platform_dpapi_store.o" "$src/tests/windows/dpapi_store_test.cpp" \
  "$out/gtest.o" "$out/gtest_main.o" -lcrypt32 -lshell32 -lole32 -luuid -o "$out/key_store_tests.exe"
echo "cross-compiled: $out/key_store_tests.exe"

# The update installer's hand-off: process start and Authenticode check, free
# of Qt, with their own tests (their own wmain: the test starts itself).
"$cxx" -std=c++20 -O1 -Wall -Wextra -Werror -static -municode -I"$src/src" -I"$gt/include" \
  -DVELMORA_PUBLISHER="L\"$publisher\"" "$src/src/platform/win/process_start.cpp" "$src/src/platform/win/authenticode.cpp" \
  "$src/tests/windows/update_platform_test.cpp" "$out/gtest.o" -lwintrust -lcrypt32 -lshell32 \
  -o "$out/update_tests.exe"
echo "cross-compiled: $out/update_tests.exe"

# The player's system volume (Core Audio endpoint), free of Qt: compiled and linked alone.
"$cxx" -std=c++20 -O1 -Wall -Wextra -Werror -static -I"$src/src" \
  -c "$src/src/platform/system_volume_endpoint.cpp" -o "$out/system_volume_endpoint.o"
echo "cross-compiled: $out/system_volume_endpoint.o"

# The display kept on during playback (thread execution state), with its own tests.
"$cxx" -std=c++20 -O1 -Wall -Wextra -Werror -static -I"$src/src" -I"$gt/include" \
  "$out/platform_display_power.o" "$src/tests/windows/display_power_test.cpp" \
  "$out/gtest.o" "$out/gtest_main.o" -o "$out/display_power_tests.exe"
echo "cross-compiled: $out/display_power_tests.exe"

export WINEPREFIX="$out/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Fails in CI without a working wine, skips elsewhere (exit 77), saying so.
wine=$(bash "$src/tests/windows/find_wine.sh") || exit $?
# Wine's null graphics driver: real windows without any display.
if [ ! -f "$out/wineprefix/.null-driver" ]; then
  timeout 120 "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /t REG_SZ /d null /f >/dev/null 2>&1
  wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
  timeout 60 "$wineserver" -k 2>/dev/null || true
  touch "$out/wineprefix/.null-driver"
fi
timeout 300 "$wine" "$out/host_tests.exe" --gtest_brief=1 "é" 2>&1 | tr -d '\r'
timeout 300 "$wine" "$out/key_store_tests.exe" --gtest_brief=1 2>&1 | tr -d '\r'
timeout 300 "$wine" "$out/update_tests.exe" --gtest_brief=1 2>&1 | tr -d '\r'
timeout 300 "$wine" "$out/display_power_tests.exe" --gtest_brief=1 2>&1 | tr -d '\r'
