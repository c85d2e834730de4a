#!/usr/bin/env bash
# Builds the client and runs it against the local demo server: the stand-in
# catalog server and account portal (tools/standin) on 127.0.0.1 over HTTPS,
# with the test certificate and media made once into build/. The stand-ins
# stop when the client exits: close its window, or press Ctrl+C here.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# Only what the demo runs: the program (and the library it loads), the
# stand-ins, their certificate and media. The tests are built by test.sh.
bash "$here/scripts/build.sh" Velmora velmora-standin standin_assets

build=$here/build
certs=$build/standin-cert
media=$build/standin-media

log=$(mktemp)
standin_pid=""
tail_pid=""
stop_standins() {
  [ -n "$tail_pid" ] && kill "$tail_pid" 2>/dev/null || true
  if [ -n "$standin_pid" ]; then
    kill "$standin_pid" 2>/dev/null || true
    for _ in $(seq 1 30); do kill -0 "$standin_pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -f "$log"
}
trap stop_standins EXIT
trap 'exit 130' INT TERM

# The stand-ins read their standard input from this script: should the script
# be killed outright, the pipe closes and they end too.
exec {lifeline}> >(exec "$build/bin/velmora-standin" --tls "$certs" --media "$media" --until-stdin-closes --verbose \
  --catalog-port "${VELMORA_STANDIN_CATALOG_PORT:-0}" --portal-port "${VELMORA_STANDIN_PORTAL_PORT:-0}" \
  > "$log" 2>&1)
standin_pid=$!

for _ in $(seq 1 100); do
  grep -q '^ready$' "$log" && break
  if ! kill -0 "$standin_pid" 2>/dev/null; then
    cat "$log" >&2
    echo "demo: les serveurs de démonstration n’ont pas démarré." >&2
    exit 1
  fi
  sleep 0.1
done
grep -q '^ready$' "$log" || { cat "$log" >&2; echo "demo: serveurs de démonstration muets." >&2; exit 1; }

export VELMORA_CATALOG_URL=$(awk '$1 == "catalog" { print $2 }' "$log")
export VELMORA_PORTAL_URL=$(awk '$1 == "portal" { print $2 }' "$log")
export VELMORA_DEV_CA_FILE=$certs/ca.pem
# The trailer's web engine keeps its own list of authorities: there, trust the
# demo server's own key, and no other.
spki=$(openssl x509 -in "$certs/server.pem" -pubkey -noout | openssl pkey -pubin -outform der |
  openssl dgst -sha256 -binary | base64)
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:+$QTWEBENGINE_CHROMIUM_FLAGS }--ignore-certificate-errors-spki-list=$spki"
# Qt WebEngine (the trailer's web view) refuses to start as root with its sandbox.
[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1

echo "Catalogue : $VELMORA_CATALOG_URL   Portail : $VELMORA_PORTAL_URL"
echo "Comptes : spectateur@velmora.test / Spectateur-2024   admin@velmora.test / Admin-2024"
# Sign-in codes and verification links the stand-ins "send" show up here.
tail -n +4 -f --pid=$$ "$log" {lifeline}>&- &
tail_pid=$!

status=0
"$build/bin/Velmora" "$@" {lifeline}>&- || status=$?
exit "$status"
