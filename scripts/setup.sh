#!/usr/bin/env bash
# Installs what the build, the demo and the tests need on Debian 12 (as root).
# Idempotent and quick once done: one look at the installed packages, and
# apt only for those missing; npm fonts are fetched once.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  cmake ninja-build g++ lld pkg-config git ca-certificates openssl
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev qt6-declarative-dev qt6-declarative-dev-tools
  qt6-qpa-plugins libqt6opengl6-dev qt6-5compat-dev qt6-svg-dev qt6-shadertools-dev qt6-shader-baker
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-shapes
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qt5compat-graphicaleffects
  qt6-webview-dev qml6-module-qtwebview qt6-webview-plugins qt6-webengine-dev qml6-module-qtwebengine
  libmpv-dev libpulse-dev libxcb1-dev qcoro-qt6-dev libsimdjson-dev nlohmann-json3-dev libcpp-httplib-dev libssl-dev
  qtkeychain-qt6-dev gnome-keyring dbus libsecret-tools
  libgtest-dev libgmock-dev googletest libbenchmark-dev mpv
  xvfb xauth x11-apps x11-utils xdotool imagemagick jq fonts-dejavu-core
  ffmpeg woff2 fontforge-nox fonts-material-design-icons-iconfont qt6-translations-l10n
  libnss3-tools mingw-w64 g++-mingw-w64-x86-64-posix wine64 osslsigncode
  clang-14 libclang-rt-14-dev
)

# One query for the whole list (a query per package costs a couple of
# seconds): only what it lacks goes to apt.
declare -A installed=()
while read -r state name; do
  if [ "$state" = ii ]; then installed[$name]=1; fi
done < <(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Fonts from npm, outside the repository's tracked files. Node may come from
# elsewhere than Debian; install Debian's only when there is none.
if ! command -v npm >/dev/null 2>&1; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends nodejs npm
fi
fonts="$here/third_party/npm"
if [ ! -d "$fonts/node_modules/@fontsource/fraunces" ] || [ ! -d "$fonts/node_modules/@fontsource/work-sans" ]; then
  mkdir -p "$fonts"
  (cd "$fonts" && { [ -f package.json ] || echo '{"name":"velmora-fonts","private":true}' > package.json; } \
    && npm install --no-audit --no-fund --silent @fontsource/fraunces@5 @fontsource/work-sans@5)
fi
