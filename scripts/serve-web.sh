#!/usr/bin/env bash
# Builds the browser build and serves it on this machine only, as a static
# host that sends the site's .br and .gz copies would (scripts/web/serve_site.py).
#   scripts/serve-web.sh [PORT]      (default 8765)
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8765}
site=$(scripts/build-web.sh | tail -n1)
echo "Kettavo in the browser: http://127.0.0.1:$port/"
exec /usr/bin/python3 scripts/web/serve_site.py "$site" "$port"
