#!/usr/bin/env bash
# Builds the browser build and serves it on this machine only.
#   scripts/serve-web.sh [PORT]      (default 8765)
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8765}
site=$(scripts/build-web.sh | tail -n1)
echo "Kettavo in the browser: http://127.0.0.1:$port/"
exec /usr/bin/python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
