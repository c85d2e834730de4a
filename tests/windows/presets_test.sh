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

# The Windows build as the README's steps run it, against the CMake files.
cmake_files=$(cat "$src/CMakeLists.txt" "$src"/*/CMakeLists.txt "$src"/cmake/*.cmake)
has() { grep -qF -- "$2" <<<"$1"; }
# Every DLL that app.dll imports from outside Qt and the system (QCoro's,
# simdjson's) is installed beside Velmora.exe: Windows looks for a loaded
# library's imports in the program's folder, not in data.
has "$cmake_files" 'install(FILES $<TARGET_RUNTIME_DLLS:app> DESTINATION .)' ||
  fail "the DLLs app.dll imports are not installed beside the program"
for dependency in $(sed -n '/^target_link_libraries(app_core PUBLIC/,/)/p' "$src/src/CMakeLists.txt" |
  grep -oE '[A-Za-z0-9_]+::[A-Za-z0-9_]+' | grep -v '^Qt6::' | sort -u); do
  grep -qE "target_link_libraries\(app .*app_core" "$src/src/CMakeLists.txt" ||
    fail "app does not link app_core, so $dependency's DLL is not among its runtime DLLs"
done
grep -qE '^install\(TARGETS app .*ARCHIVE DESTINATION [^ ]+ EXCLUDE_FROM_ALL' "$src/src/CMakeLists.txt" ||
  fail "the install step would lay out app's import library (lib/app.lib)"
grep -qx '/out/' "$src/.gitignore" || fail "the install folder out/ is not ignored"
[[ "$(jq -r '.configurePresets[] | select(.name == "windows") | .cacheVariables.CMAKE_INSTALL_PREFIX' "$presets")" == '${sourceDir}/out/'* ]] ||
  fail "the Windows preset does not install under out/"
# The type faces: the first step makes its folder, and a missing face stops
# the Windows configure.
has "$windows_section" 'mkdir third_party\npm' || fail "the README's first step does not make third_party\npm"
sed -n '/NOT EXISTS ${latin}/,/endif()/p' "$src/cmake/AppResources.cmake" | grep -qF 'FATAL_ERROR' ||
  fail "a missing type face does not stop the Windows configure"
for where in woff2_decompress MaterialIcons-Regular.ttf material-design-icons qtenv2.bat; do
  has "$windows_section" "$where" || fail "the README's Windows section does not say where $where comes from"
done
# The build's tools by full path, never by a bare name (the tests are Linux's).
if cat "$src/CMakeLists.txt" "$src/host/CMakeLists.txt" "$src/src/CMakeLists.txt" "$src"/cmake/*.cmake |
  grep -nE 'COMMAND +(bash|convert|magick|ffmpeg)\b'; then
  fail "a build step calls a tool by its bare name"
fi
for tool in VELMORA_BASH VELMORA_MAGICK VELMORA_FFMPEG; do
  grep -qE "find_program\($tool " "$src/cmake/AppResources.cmake" || fail "the configure does not find $tool"
done
if grep -nE '^[^#]*\b(convert|ffmpeg) ' "$src/tools/make_splash_assets.sh"; then
  fail "the splash script calls a tool by its bare name"
fi
# The installer: the switches the update check gives it, and what it must do.
switches=$(grep -oE 'QStringLiteral\("/[A-Z]+"\)' "$src/src/services/windows_update_service.cpp" |
  grep -oE '/[A-Z]+' | tr '\n' ' ' | sed 's/ $//')
[ -n "$switches" ] || fail "no installer switches found in the update service"
has "$windows_section" "\`${switches}\`" || fail "the README does not give the installer's switches ($switches)"
has "$windows_section" 'start `Velmora.exe` itself' || fail "the README does not say the installer restarts the program"
has "$windows_section" 'What only a Windows machine can show' || fail "the README lacks what only Windows can show"
exit $((failures > 0))
