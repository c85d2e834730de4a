#!/usr/bin/env bash
# The presets against the CMake files and the README: every VELMORA_ cache
# variable a preset sets is one the CMake files declare (an option, a cache
# setting or a find result), the Windows preset's are named in the README's
# Windows section, and the Linux preset configures what scripts/build.sh does.
# Nothing here can configure the Windows preset itself (no MSVC, no Qt for
# Windows): only what can be read is checked.
set -uo pipefail
src=$1
presets=$src/CMakePresets.json
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

cmake --list-presets=all "$src" >/dev/null 2>&1 || fail "cmake does not read CMakePresets.json"
declared=$(cat "$src/CMakeLists.txt" "$src"/*/CMakeLists.txt "$src"/cmake/*.cmake 2>/dev/null |
  grep -oE '(option|find_path|find_file|find_program|find_library)\(VELMORA_[A-Z_]+|set\(VELMORA_[A-Z_]+ [^)]*CACHE' |
  grep -oE 'VELMORA_[A-Z_]+' | sort -u)
windows_section=$(sed -n '/^## Building for Windows/,/^## /p' "$src/README.md")
[ -n "$windows_section" ] || fail "the README has no Windows section"
grep -qF -- '--preset windows' <<<"$windows_section" || fail "the README's Windows section does not name the preset"

for preset in linux windows; do
  names=$(jq -r --arg p "$preset" '.configurePresets[] | select(.name == $p) | .cacheVariables | keys[]' "$presets")
  [ -n "$names" ] || fail "preset $preset sets nothing"
  for name in $names; do
    case $name in
    CMAKE_*) ;;
    VELMORA_*)
      grep -qx "$name" <<<"$declared" || fail "preset $preset sets $name, which no CMake file declares"
      if [ "$preset" = windows ] && ! grep -qF "$name" <<<"$windows_section"; then
        fail "the README's Windows section does not explain $name"
      fi
      ;;
    *) fail "preset $preset sets $name, neither CMake's nor ours" ;;
    esac
  done
  echo "ok: preset $preset: $(echo $names)"
done

# Values of the options that are switches must be ON or OFF.
for name in $(jq -r '.configurePresets[].cacheVariables | to_entries[] | select(.key | test("^VELMORA_(BUILD_|WERROR|SANITIZE)")) | "\(.key)=\(.value)"' "$presets"); do
  case ${name#*=} in ON | OFF) ;; *) fail "$name is not ON or OFF" ;; esac
done

# The Linux preset configures as the build script does: Ninja into build/.
[ "$(jq -r '.configurePresets[] | select(.name == "linux") | .generator' "$presets")" = Ninja ] &&
  grep -q -- '-G Ninja' "$src/scripts/build.sh" || fail "the Linux preset's generator is not the script's"
[ "$(jq -r '.configurePresets[] | select(.name == "linux") | .binaryDir' "$presets")" = '${sourceDir}/build' ] &&
  grep -q 'build=${VELMORA_BUILD_DIR:-$here/build}' "$src/scripts/build.sh" ||
  fail "the Linux preset's folder is not the script's"
# The Windows preset is MSVC's.
[ "$(jq -r '.configurePresets[] | select(.name == "windows") | .cacheVariables.CMAKE_CXX_COMPILER' "$presets")" = cl ] ||
  fail "the Windows preset does not use MSVC (cl)"
exit $((failures > 0))
