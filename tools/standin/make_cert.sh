#!/usr/bin/env bash
# Makes the stand-in's test CA and its server certificate (localhost, 127.0.0.1)
# into the folder given as argument: ca.pem, server.pem, server.key.
# Idempotent: a complete set valid for at least another day is kept.
set -euo pipefail
out=${1:?usage: make_cert.sh <folder>}
mkdir -p "$out"

if [ -s "$out/ca.pem" ] && [ -s "$out/server.pem" ] && [ -s "$out/server.key" ] \
  && openssl x509 -checkend 86400 -noout -in "$out/server.pem" >/dev/null 2>&1 \
  && openssl verify -CAfile "$out/ca.pem" "$out/server.pem" >/dev/null 2>&1; then
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 \
  -keyout "$work/ca.key" -out "$work/ca.pem" \
  -subj "/O=Velmora stand-in/CN=Velmora stand-in CA" \
  -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null

openssl req -newkey rsa:2048 -nodes -sha256 \
  -keyout "$work/server.key" -out "$work/server.csr" \
  -subj "/O=Velmora stand-in/CN=localhost" 2>/dev/null

cat > "$work/server.ext" <<'EOF'
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=DNS:localhost,IP:127.0.0.1
EOF

# 397 days: browsers' engines refuse longer-lived server certificates.
openssl x509 -req -sha256 -days 397 -in "$work/server.csr" \
  -CA "$work/ca.pem" -CAkey "$work/ca.key" -CAcreateserial \
  -extfile "$work/server.ext" -out "$work/server.pem" 2>/dev/null

chmod 600 "$work/server.key"
# The CA key is not kept: a new set is made whenever one is needed.
mv -f "$work/server.key" "$out/server.key"
mv -f "$work/server.pem" "$out/server.pem"
mv -f "$work/ca.pem" "$out/ca.pem"
