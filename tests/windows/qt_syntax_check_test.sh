#!/usr/bin/env bash
# The Windows syntax pass on a small tree of its own, read twice in one
# folder as a developer's incremental build does: a file that stopped
# compiling fails the second run, and every file is read with the Windows
# build's definitions and the library's force-included headers.
#   qt_syntax_check_test.sh CHECK OUT_DIR QT_HEADERS_DIR DEFINITIONS PRECOMPILED_HEADERS
set -uo pipefail
check=$1
out=$2
qt=$3
definitions=$4
headers=$5
tree=$out/tree
rm -rf "$out"
mkdir -p "$tree/src" "$tree/host" "$out/read"

failures=0
# expected exit code, what the output must hold, why
run() {
  local log code
  log=$(bash "$check" "$tree" "$out/read" "$qt" "$definitions" "$headers" 2>&1)
  code=$?
  if [ "$code" != "$1" ] || [[ "$log" != *"$2"* ]]; then
    echo "FAILED: $3: exit $code (expected $1, \"$2\")"
    echo "$log" | tail -20
    failures=$((failures + 1))
  else
    echo "ok: $3"
  fi
}

# Wide-character Win32 calls as Qt's Windows build sees them (UNICODE), and a
# library source that leans on its force-included headers (<optional>).
cat >"$tree/src/module_path.cpp" <<'EOF'
#include <windows.h>
int modulePathLength()
{
    wchar_t path[MAX_PATH];
    return static_cast<int>(GetModuleFileName(nullptr, path, MAX_PATH));
}
EOF
printf 'std::optional<int> noValue() { return std::nullopt; }\n' >"$tree/src/forced.cpp"
printf 'int hostValue() { return 1; }\n' >"$tree/host/host_value.cpp"
run 0 "3 sources read" "a clean tree passes"

# The same folder, one source broken after it had passed.
printf 'int hostValue() { return missing; }\n' >"$tree/host/host_value.cpp"
touch -d '+1 minute' "$tree/host/host_value.cpp"
run 1 "FAILED for Windows: host/host_value.cpp" "a source broken after a success fails the pass"
printf 'int hostValue() { return 1; }\n' >"$tree/host/host_value.cpp"
touch -d '+2 minutes' "$tree/host/host_value.cpp"
run 0 "read by the Windows compiler: host/host_value.cpp" "mended, it passes"

# A narrow buffer where Windows' build takes the wide call.
cat >"$tree/src/module_path.cpp" <<'EOF'
#include <windows.h>
int modulePathLength()
{
    char path[MAX_PATH];
    return static_cast<int>(GetModuleFileName(nullptr, path, MAX_PATH));
}
EOF
touch -d '+3 minutes' "$tree/src/module_path.cpp"
run 1 "FAILED for Windows: src/module_path.cpp" "a narrow buffer given to a wide call fails as on Windows"
exit $((failures > 0))
