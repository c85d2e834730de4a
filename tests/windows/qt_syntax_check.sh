#!/usr/bin/env bash
# Has the Windows compiler (mingw-w64) read every source that the Windows
# build compiles: each source of the library and of the host, parsed for
# x86_64-w64-mingw32 against this machine's Qt headers (-fsyntax-only:
# nothing is generated, linked or run). A file need not name Windows to break
# there: Qt's headers declare Windows-only overloads that change what any file
# compiles to. Qt for mingw is not installed here; the Linux Qt headers pick
# their Windows branches from the compiler's own _WIN32. Every file gets what
# the Windows build gives it: the definitions Qt's CMake adds there, and the
# library's force-included headers for the library's sources.
#   qt_syntax_check.sh SOURCE_DIR OUT_DIR QT_HEADERS_DIR DEFINITIONS \
#     PRECOMPILED_HEADERS QCORO_INCLUDE_DIR...
# (DEFINITIONS and PRECOMPILED_HEADERS are CMake lists.)
set -euo pipefail
src=$1
out=$2
qt=$3
IFS=';' read -r -a definitions <<<"$4"
IFS=';' read -r -a headers <<<"$5"
shift 5
cxx=x86_64-w64-mingw32-g++-posix
command -v "$cxx" >/dev/null || cxx=x86_64-w64-mingw32-g++
if ! command -v "$cxx" >/dev/null; then
  echo "mingw-w64 not installed: the Windows code was not checked" >&2
  exit 1
fi

# The header-only libraries the sources use live in the system's own include
# folder, which the Windows compiler must not see whole: only these names.
shim=$out/shim
mkdir -p "$shim"
for name in nlohmann mpv simdjson.h; do
  [ -e "/usr/include/$name" ] && ln -sfn "/usr/include/$name" "$shim/$name"
done

includes=(-I"$src/src" -I"$src/host" -isystem "$shim")
for dir in "$@"; do
  case $dir in
  /usr/include | /usr/include/ | /usr/local/include) ;; # the Linux system's own
  *) includes+=(-isystem "$dir") ;;
  esac
done
includes+=(-isystem "$qt")
for module in QtCore QtGui QtNetwork QtQml QtQmlIntegration QtQmlModels QtQuick QtQuickControls2 \
  QtWidgets QtOpenGL; do
  includes+=(-isystem "$qt/$module")
done
flags=(-std=c++20 -fsyntax-only -Wall -Wextra -Werror
  -DVELMORA_VERSION_TEXT='"0.0.0+0"' -DVELMORA_CATALOG_URL='"https://catalog.invalid"'
  -DVELMORA_PORTAL_URL='"https://portal.invalid"' -DVELMORA_WEB_DOMAIN='"velmora.invalid"'
  -DVELMORA_FORMER_WEB_DOMAIN='"former.invalid"' -DVELMORA_PUBLISHER='"Publisher"'
  -DVELMORA_PUBLISHER_ORGANIZATION='"Organisation"' -DVELMORA_PUBLISHER_COUNTRY='"FR"' "${includes[@]}"
  "${definitions[@]/#/-D}")
# The same flags make the precompiled header, which must be written.
pch_flags=()
for flag in "${flags[@]}"; do
  [ "$flag" = -fsyntax-only ] || pch_flags+=("$flag")
done
# The application library's sources (the DLL's entry is not one of them)
# include the force-included headers first, through one header read once
# into a precompiled header: the same text, parsed once instead of per file
# (GCC reads the header itself should the precompiled one not fit).
forced=()
if [ "${#headers[@]}" -gt 0 ]; then
  mkdir -p "$out/forced"
  printf '#include %s\n' "${headers[@]}" >"$out/forced/forced.h.new"
  # Rewritten only when the list changed: ninja then reads nothing again.
  if cmp -s "$out/forced/forced.h.new" "$out/forced/forced.h"; then
    rm "$out/forced/forced.h.new"
  else
    mv "$out/forced/forced.h.new" "$out/forced/forced.h"
  fi
  forced=(-include "$out/forced/forced.h")
fi

# The Qt headers must have taken their Windows side, or nothing below is proved.
printf '#include <QtGlobal>\n#ifndef Q_OS_WIN\n#error "Qt did not see a Windows target"\n#endif\n' \
  >"$out/probe.cpp"
"$cxx" "${flags[@]}" "$out/probe.cpp"

# The list: every source of src/ and host/ but the Linux platform layer of
# the host, which the Windows build leaves out.
mapfile -t files < <(cd "$src" && find src host -name '*.cpp' ! -path 'host/linux/*' | sort)
if [ "${#files[@]}" -eq 0 ]; then
  echo "no sources found under $src" >&2
  exit 1
fi
printf '%s\n' "${files[@]}" >"$out/files.txt"

# Read by ninja, one compiler per core: a file is read again only when it, a
# header it includes or the compile line changed; one that failed, at every run.
# A file read again loses its stamp first: a failure never leaves an earlier
# success's stamp behind.
q() { local s; s=$(printf '%q ' "$@"); printf '%s' "${s//\$/\$\$}"; }
{
  echo "rule read"
  echo "  command = rm -f \$out && $(q "$cxx" "${flags[@]}") \$forced -MD -MF \$out.d -MT \$out \$in && touch \$out"
  echo "  depfile = \$out.d"
  echo "  deps = gcc"
  echo "  description = $cxx \$in"
  echo "rule precompile"
  echo "  command = $(q "$cxx" "${pch_flags[@]}") -x c++-header -MD -MF \$out.d -MT \$out \$in -o \$out"
  echo "  depfile = \$out.d"
  echo "  deps = gcc"
  echo "  description = $cxx \$in (precompiled)"
  pch=
  if [ "${#forced[@]}" -gt 0 ]; then
    pch=$out/forced/forced.h.gch
    echo "build $(q "$pch"): precompile $(q "$out/forced/forced.h")"
  fi
  for f in "${files[@]}"; do
    case $f in
    src/main_windows.cpp) echo "build read/$f.ok: read $src/$f" ;;
    src/*)
      echo "build read/$f.ok: read $src/$f${pch:+ | $(q "$pch")}"
      [ "${#forced[@]}" -eq 0 ] || echo "  forced = $(q "${forced[@]}")"
      ;;
    *) echo "build read/$f.ok: read $src/$f" ;;
    esac
  done
} >"$out/build.ninja"
failed=0
ninja -C "$out" -k 0 -j "$(nproc)" --quiet || failed=1

for f in "${files[@]}"; do
  if [ -f "$out/read/$f.ok" ]; then
    echo "read by the Windows compiler: $f"
  else
    echo "FAILED for Windows: $f"
    failed=1
  fi
done
echo "${#files[@]} sources read"
exit $failed
