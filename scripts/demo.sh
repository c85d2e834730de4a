#!/usr/bin/env bash
# Builds the client and runs it against the local demo server: the stand-in
# catalog server and account portal (tools/standin) on 127.0.0.1 over HTTPS,
# with the test certificate and media made once into build/. Everything the
# demo starts stops with the client: close its window, or press Ctrl+C here.
#
# The key store needs a session bus with a Secret Service (the client never
# falls back to a plain file): a desktop session has both, and the demo uses
# them. Elsewhere (a server, a container, a terminal as root) the demo starts
# its own for as long as it runs: a private bus and a key ring unlocked with a
# throw-away password, whose files are removed with the demo.
#
# VELMORA_BUILD_DIR picks another build folder, VELMORA_STANDIN_ASSETS_DIR the
# folder of the stand-ins' certificate and media when that build takes them
# from another one (the sanitizer build does); VELMORA_STANDIN_CATALOG_PORT
# and VELMORA_STANDIN_PORTAL_PORT fix the servers' ports (free ones otherwise).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export VELMORA_BUILD_DIR=${VELMORA_BUILD_DIR:-$here/build}
build=$VELMORA_BUILD_DIR
# Only what the demo runs: the program (and the library it loads), the
# stand-ins, their certificate and media. The tests are built by test.sh.
bash "$here/scripts/build.sh" Velmora velmora-standin standin_assets

assets=${VELMORA_STANDIN_ASSETS_DIR:-$build}
certs=$assets/standin-cert
media=$assets/standin-media
# Kept after the demo, for a look at what the client asked.
requests=$build/demo-requests.log

fail() {
  echo "demo: $*" >&2
  exit 1
}

# The demo's own files: the stand-ins' output, the private bus and key ring.
state=$(mktemp -d "${TMPDIR:-/tmp}/velmora-demo.XXXXXX")
: >"$state/pids"
# Whatever ends this script (the window closed, Ctrl+C, a kill, even one that
# cannot be caught), this pipe closes: the reaper behind it then stops what the
# demo started, the last first, and removes the demo's files. Every process
# started below leaves the pipe's end behind ({lifeline}>&-).
exec {lifeline}> >(
  set +e
  trap '' INT TERM HUP
  cat >/dev/null
  pids=$(tac "$state/pids")
  for pid in $pids; do kill -TERM "$pid" 2>/dev/null; done
  for _ in $(seq 1 50); do
    alive=""
    for pid in $pids; do kill -0 "$pid" 2>/dev/null && alive=1; done
    [ -n "$alive" ] || break
    sleep 0.1
  done
  for pid in $pids; do kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$state"
)
reaper=$!
started() { echo "$1" >>"$state/pids"; }
finish() {
  exec {lifeline}>&-
  wait "$reaper" 2>/dev/null || true
  wait # what the reaper stopped, so that none is left unreaped
}
trap finish EXIT
trap 'exit 130' INT TERM HUP

# A Secret Service running on the session bus. One the bus could only start
# on demand would be locked, and would want a prompt to unlock it.
has_secret_service() {
  timeout 5 dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'
}

if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR=$state/run
  mkdir -m 700 "$XDG_RUNTIME_DIR"
fi
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && [ -S "$XDG_RUNTIME_DIR/bus" ]; then
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
fi
if [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] && has_secret_service; then
  keys="le trousseau de la session"
else
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$state/bus
  dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" \
    </dev/null >/dev/null 2>"$state/bus.log" {lifeline}>&- &
  started $!
  for _ in $(seq 1 50); do
    [ -S "$state/bus" ] && break
    sleep 0.1
  done
  [ -S "$state/bus" ] || { cat "$state/bus.log" >&2; fail "le bus de session n’a pas démarré."; }
  # The password only unlocks this throw-away key ring; its files stay here.
  password=$(head -c 18 /dev/urandom | base64)
  XDG_DATA_HOME=$state/data gnome-keyring-daemon --foreground --unlock --components=secrets \
    --control-directory="$state/keyring" <<<"$password" >/dev/null 2>"$state/keyring.log" {lifeline}>&- &
  started $!
  unset password
  for _ in $(seq 1 50); do
    has_secret_service && break
    sleep 0.1
  done
  has_secret_service || { cat "$state/keyring.log" >&2; fail "le trousseau protégé n’a pas démarré."; }
  keys="un trousseau de démonstration, effacé à la fin"
fi

# The stand-ins' standard output carries their addresses, then the "e-mails"
# they send (sign-in codes, links); each request goes to the request log.
out=$state/standin.out
"$build/bin/velmora-standin" --tls "$certs" --media "$media" --request-log "$requests" \
  --catalog-port "${VELMORA_STANDIN_CATALOG_PORT:-0}" --portal-port "${VELMORA_STANDIN_PORTAL_PORT:-0}" \
  </dev/null >"$out" {lifeline}>&- &
standin_pid=$!
started $standin_pid
for _ in $(seq 1 100); do
  grep -q '^ready$' "$out" && break
  kill -0 "$standin_pid" 2>/dev/null || break
  sleep 0.1
done
grep -q '^ready$' "$out" || { cat "$out" >&2; fail "les serveurs de démonstration n’ont pas démarré."; }

export VELMORA_CATALOG_URL=$(awk '$1 == "catalog" { print $2 }' "$out")
export VELMORA_PORTAL_URL=$(awk '$1 == "portal" { print $2 }' "$out")
export VELMORA_DEV_CA_FILE=$certs/ca.pem
# The trailer's web engine keeps its own list of authorities: there, trust the
# demo server's own key, and no other.
spki=$(openssl x509 -in "$certs/server.pem" -pubkey -noout | openssl pkey -pubin -outform der |
  openssl dgst -sha256 -binary | base64)
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:+$QTWEBENGINE_CHROMIUM_FLAGS }--ignore-certificate-errors-spki-list=$spki"
# Qt WebEngine (the trailer's web view) refuses to start as root with its sandbox.
[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
# The client's warnings and errors, not its running commentary.
export QT_LOGGING_RULES="${QT_LOGGING_RULES:-*.debug=false;*.info=false}"

cat <<EOF
Démonstration Velmora
  Catalogue : $VELMORA_CATALOG_URL   Portail : $VELMORA_PORTAL_URL
  Comptes : spectateur@velmora.test / Spectateur-2024 (spectateur)
            admin@velmora.test / Admin-2024 (administrateur)
  Identifiants mémorisés dans $keys.
  Les codes de connexion et les liens envoyés par e-mail s’affichent ci-dessous.
  Requêtes reçues par les serveurs : $requests
EOF
# The stand-ins write each line whole, so they never cut into the client's.
tail -n +4 -f "$out" {lifeline}>&- &
started $!

"$build/bin/Velmora" "$@" {lifeline}>&- &
client=$!
started $client
status=0
wait "$client" || status=$?
exit "$status"
