#!/usr/bin/env bash
# Has the Windows compiler (mingw-w64) read the Windows branches of the
# Qt-side code: every source of the library and of the host that has a
# Windows branch or a Windows name, parsed for x86_64-w64-mingw32 against this
# machine's Qt headers (-fsyntax-only: nothing is generated, linked or run).
# Qt for mingw is not installed here; the Linux Qt headers pick their Windows
# branches from the compiler's own _WIN32.
#   qt_syntax_check.sh SOURCE_DIR OUT_DIR QT_HEADERS_DIR QCORO_INCLUDE_DIR...
set -euo pipefail
src=$1
out=$2
qt=$3
shift 3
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
  -DVELMORA_FORMER_WEB_DOMAIN='"former.invalid"' -DVELMORA_PUBLISHER='"Publisher"' "${includes[@]}")

# The Qt headers must have taken their Windows side, or nothing below is proved.
printf '#include <QtGlobal>\n#ifndef Q_OS_WIN\n#error "Qt did not see a Windows target"\n#endif\n' \
  >"$out/probe.cpp"
"$cxx" "${flags[@]}" "$out/probe.cpp"

# The list: any source with _WIN32 or Q_OS_WIN, or "windows" / "win/" in its
# path. host/win and host/core are compiled in full by cross_check.sh.
mapfile -t files < <(cd "$src" && {
  grep -rlE '_WIN32|Q_OS_WIN' --include='*.cpp' src host
  find src host -name '*.cpp' \( -name '*windows*' -o -path '*/win/*' \)
} | grep -vE '^host/(win|core)/' | sort -u)
if [ "${#files[@]}" -eq 0 ]; then
  echo "no Windows sources found under $src" >&2
  exit 1
fi

failed=0
printf '%s\n' "${files[@]}" >"$out/files.txt"
for f in "${files[@]}"; do
  if "$cxx" "${flags[@]}" "$src/$f" 2>"$out/errors.txt"; then
    echo "read by the Windows compiler: $f"
  else
    echo "FAILED for Windows: $f"
    cat "$out/errors.txt"
    failed=1
  fi
done
exit $failed
