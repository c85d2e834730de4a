#!/usr/bin/env bash
# Cross-compiles the Windows code that is free of Qt with mingw-w64 so it never
# rots: the host's Win32 layer and the library's platform layer, each linked
# into one DLL with its target's own Windows link list, every object compiled
# with the definitions the Windows build gives it. Runs their
# tests under wine (required in CI). Compiled through ninja, one compiler per
# core: an object is built again only when its source, a header it includes
# or its compile line changed.
#   cross_check.sh SOURCE_DIR OUT_DIR MAKE_ICON GENERATED_DIR VERSION \
#     PUBLISHER ORGANIZATION COUNTRY WINDOWS_LIBRARIES HOST_WINDOWS_LIBRARIES \
#     WINDOWS_DEFINITIONS
set -euo pipefail
src=$1
out=$2
make_icon=$3
# The folder of the generated velmora_version.h, the build's version text,
# the subject that must have signed the installer, and the Windows system
# libraries the application library and the host link, and the definitions
# Qt's CMake gives every Windows target (CMake lists).
generated=$4
version=$5
publisher=$6
organization=$7
country=$8
IFS=';' read -r -a windows_libraries <<<"$9"
IFS=';' read -r -a host_libraries <<<"${10}"
IFS=';' read -r -a definitions <<<"${11}"
mkdir -p "$out"
cxx=x86_64-w64-mingw32-g++-posix
command -v "$cxx" >/dev/null || cxx=x86_64-w64-mingw32-g++
gt=/usr/src/googletest/googletest
warn=(-std=c++20 -O1 -Wall -Wextra -Werror -static "${definitions[@]/#/-D}")
publisher_defines=(-DVELMORA_PUBLISHER="L\"$publisher\"" -DVELMORA_PUBLISHER_ORGANIZATION="L\"$organization\""
  -DVELMORA_PUBLISHER_COUNTRY="L\"$country\"")

q() { local s; s=$(printf '%q ' "$@"); printf '%s' "${s//\$/\$\$}"; }
rules() {
  echo "rule cxx"
  echo "  command = $(q "$cxx") \$flags -MD -MF \$out.d -c \$in -o \$out"
  echo "  depfile = \$out.d"
  echo "  deps = gcc"
  echo "  description = compiling \$in"
  echo "rule link"
  echo "  command = $(q "$cxx") \$in \$flags -o \$out"
  echo "  description = linking \$out"
}
# object NAME SOURCE FLAGS...
object() {
  local name=$1 source=$2
  shift 2
  echo "build $name.o: cxx $source"
  echo "  flags = $(q "$@")"
}
# binary NAME "OBJECTS" FLAGS...
binary() {
  local name=$1 objects=$2
  shift 2
  echo "build $name: link $objects"
  echo "  flags = $(q "$@")"
}

host=(-municode -I"$src/host")
lib=(-I"$src/src")
tst=(-I"$gt/include")
{
  rules
  # GoogleTest from Debian's sources, for Windows.
  object gtest "$gt/src/gtest-all.cc" -std=c++20 -O1 -static -I"$gt/include" -I"$gt"
  object gtest_main "$gt/src/gtest_main.cc" -std=c++20 -O1 -static -I"$gt/include" -I"$gt"
  # Every Windows source of the host (the Qt side reaches it only through a
  # window handle).
  for f in win/win_api win/platform_win core/host_core; do
    object "$(basename "$f")" "$src/host/$f.cpp" "${warn[@]}" "${host[@]}"
  done
  object host_core_test "$src/tests/unit/host_core_test.cpp" "${warn[@]}" "${host[@]}" "${tst[@]}" \
    -DVELMORA_VERSION_TEXT="\"$version\""
  object win_api_test "$src/tests/windows/win_api_test.cpp" "${warn[@]}" "${host[@]}" "${tst[@]}" \
    -DVELMORA_VERSION_TEXT="\"$version\""
  object native_handle_stub "$src/tests/windows/native_handle_stub.cpp" "${warn[@]}" "${host[@]}" "${tst[@]}"
  # Every Windows source of the application's platform layer (free of Qt).
  platform_objects=()
  for f in "$src"/src/platform/win/*.cpp "$src/src/platform/system_volume_endpoint.cpp"; do
    name=platform_$(basename "$f" .cpp)
    object "$name" "$f" "${warn[@]}" "${lib[@]}"
    platform_objects+=("$name.o")
  done
  for t in dpapi_store_test update_platform_test display_power_test system_volume_endpoint_test reparse_point_test; do
    object "$t" "$src/tests/windows/$t.cpp" "${warn[@]}" -municode "${lib[@]}" "${tst[@]}" "${publisher_defines[@]}"
  done
  # The platform layer as the library links it: nothing may stay undefined.
  binary platform.dll "${platform_objects[*]}" -shared -static -Wl,--no-undefined \
    "${windows_libraries[@]/#/-l}"
  # The host's Win32 layer with the host's list (the stub stands in for the
  # Qt window's handle).
  binary host.dll "host_core.o win_api.o platform_win.o native_handle_stub.o" -shared -static \
    -Wl,--no-undefined "${host_libraries[@]/#/-l}"
  host_objects=(host_core_test.o win_api_test.o native_handle_stub.o host_core.o win_api.o platform_win.o
    velmora_res.o gtest.o gtest_main.o)
  # The test reads the version block back (version).
  binary host_tests.exe "${host_objects[*]}" -static "${host_libraries[@]/#/-l}" -lversion
  binary key_store_tests.exe "platform_dpapi_store.o dpapi_store_test.o gtest.o gtest_main.o" \
    -static -lcrypt32 -lshell32 -lole32 -luuid
  # Its own wmain: the test starts itself.
  binary update_tests.exe "platform_process_start.o platform_authenticode.o update_platform_test.o gtest.o" \
    -static -municode -lwintrust -lcrypt32 -lshell32
  binary display_power_tests.exe "platform_display_power.o display_power_test.o gtest.o gtest_main.o" -static
  binary reparse_point_tests.exe "platform_reparse_point.o reparse_point_test.o gtest.o gtest_main.o" -static
  binary volume_tests.exe "platform_system_volume_endpoint.o system_volume_endpoint_test.o gtest.o gtest_main.o" \
    -static -lole32 -luuid
  # The program that the signature tests sign.
  echo "build unsigned.exe: link $src/tests/windows/signed_program.cpp"
  echo "  flags = -static -O1"
} >"$out/build.ninja.new"
# Rewritten only when it changed, so that ninja's own state stays valid.
cmp -s "$out/build.ninja.new" "$out/build.ninja" || mv "$out/build.ninja.new" "$out/build.ninja"
rm -f "$out/build.ninja.new"

# The resources, with the icon the build draws (drawn again only when the
# drawing tool changed).
if [ ! -f "$out/velmora.ico" ] || [ "$make_icon" -nt "$out/velmora.ico" ]; then
  "$make_icon" "$out/velmora.ico"
fi
x86_64-w64-mingw32-windres -I"$out" -I"$generated" -I"$src/host/win" "$src/host/win/velmora.rc" -O coff \
  -o "$out/velmora_res.o.new"
cmp -s "$out/velmora_res.o.new" "$out/velmora_res.o" || mv "$out/velmora_res.o.new" "$out/velmora_res.o"
rm -f "$out/velmora_res.o.new"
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

ninja -C "$out" -j "$(nproc)" --quiet
echo "linked: $out/platform.dll with ${windows_libraries[*]}, $out/host.dll with ${host_libraries[*]}"
echo "compiled and linked in ${SECONDS} s"

# The signed files of the signature tests, made afresh at each run with
# throw-away certificates under one throw-away root.
signed=$out/signed
rm -rf "$signed"
mkdir -p "$signed"
command -v osslsigncode >/dev/null || {
  echo "FAILED: osslsigncode not installed (scripts/setup.sh)" >&2
  exit 1
}
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Velmora Test Root" -keyout "$signed/root.key" \
  -out "$signed/root.pem" -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' \
  >"$signed/leaf.ext"
sign() { # NAME SUBJECT
  openssl req -newkey rsa:2048 -nodes -subj "$2" -keyout "$signed/$1.key" -out "$signed/$1.csr" 2>/dev/null
  openssl x509 -req -in "$signed/$1.csr" -CA "$signed/root.pem" -CAkey "$signed/root.key" -CAcreateserial \
    -days 2 -extfile "$signed/leaf.ext" -out "$signed/$1.pem" 2>/dev/null
  cat "$signed/$1.pem" "$signed/root.pem" >"$signed/$1.chain.pem"
  osslsigncode sign -certs "$signed/$1.chain.pem" -key "$signed/$1.key" -h sha256 -n "Velmora" \
    -in "$out/unsigned.exe" -out "$signed/$1.exe" >/dev/null
}
sign right "/CN=$publisher/O=$organization/C=$country"
sign foreign-name "/CN=Someone Else/O=$organization/C=$country"
sign foreign-organization "/CN=$publisher/O=Someone Else/C=$country"
other_country=US
[ "$country" = US ] && other_country=CA
sign foreign-country "/CN=$publisher/O=$organization/C=$other_country"
cp "$signed/right.exe" "$signed/changed.exe"
# One byte of the program's code changed after signing.
printf '\x90' | dd of="$signed/changed.exe" bs=1 seek=1100 conv=notrunc status=none
cp "$out/unsigned.exe" "$signed/unsigned.exe"
export VELMORA_SIGNED_FIXTURES="Z:${signed//\//\\}"

export WINEPREFIX="$out/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
# Stops this prefix's wine server and waits for it to be gone: "-k" alone
# returns while it is still ending, and a wine started then (the next step, or
# the next run on this prefix) may reach the dying server and fail.
stop_wineserver() {
  timeout 60 "$wineserver" -k 2>/dev/null || true
  timeout 60 "$wineserver" -w 2>/dev/null || true
}
stop_wineserver
# Fails in CI without a working wine, skips elsewhere (exit 77), saying so.
wine=$(bash "$src/tests/windows/find_wine.sh") || exit $?
# Wine's X11 driver on a screen of its own, large enough for the window at
# 200 % (wine's null screen is 1024 x 768), and no sound driver: the Core
# Audio tests see no device on any machine (wine 8's volume setter is a stub).
command -v Xvfb >/dev/null || {
  echo "FAILED: Xvfb not installed (scripts/setup.sh)" >&2
  exit 1
}
rm -f "$out/display"
mkfifo "$out/display"
Xvfb -displayfd 3 -screen 0 3000x1700x24 -nolisten tcp -noreset 3>"$out/display" >"$out/xvfb.log" 2>&1 &
xvfb=$!
trap 'stop_wineserver; kill "$xvfb" 2>/dev/null || true' EXIT
# Xvfb writes its display's number once it is ready.
read -r -t 30 number <"$out/display" || {
  echo "FAILED: Xvfb did not start" >&2
  cat "$out/xvfb.log" >&2
  exit 1
}
export DISPLAY=:$number
if [ ! -f "$out/wineprefix/.drivers" ]; then
  timeout 120 "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /t REG_SZ /d x11 /f >/dev/null 2>&1
  timeout 120 "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Audio /t REG_SZ /d '' /f >/dev/null 2>&1
  stop_wineserver
  touch "$out/wineprefix/.drivers"
fi
failed=0
run() {
  timeout 300 "$wine" "$@" 2>&1 | tr -d '\r'
  [ "${PIPESTATUS[0]}" -eq 0 ] || failed=1
}
# The host's window at 100, 125, 150 and 200 % (wine reports the DPI of its
# LogPixels, read when its server starts); the whole host suite at 100 %.
for dpi in 192 144 120 96; do
  timeout 120 "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  stop_wineserver
  filter=*Dpi*
  [ "$dpi" = 96 ] && filter=*
  echo "host at $dpi DPI"
  VELMORA_EXPECTED_DPI=$dpi run "$out/host_tests.exe" --gtest_brief=1 --gtest_filter="$filter" "é"
done
run "$out/key_store_tests.exe" --gtest_brief=1
run "$out/update_tests.exe" --gtest_brief=1
run "$out/display_power_tests.exe" --gtest_brief=1
run "$out/volume_tests.exe" --gtest_brief=1
run "$out/reparse_point_tests.exe" --gtest_brief=1
echo "cross check done in ${SECONDS} s"
exit $failed
