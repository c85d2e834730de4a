#!/usr/bin/env bash
# Builds the client and runs it against the local demo server.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/build.sh"
exec "$here/build/bin/Velmora" "$@"
