#!/usr/bin/env bash
# How long a browser device's backlog of 2,000 rows takes to reach the
# facility's server (bench/hub_backlog_web.mjs; the target is 30 s on the
# local network): the site built (scripts/build-web.sh) and served on
# 127.0.0.1, pouchdb-server in memory on loopback. Prints one JSON object.
#   bench/hub-backlog-web.sh
set -euo pipefail
cd "$(dirname "$0")/.."
site=$(scripts/build-web.sh | tail -n1)
node_modules=$(scripts/install-browser-test-deps.sh | tail -n1)
hub_modules=$(scripts/install-hub-deps.sh | tail -n1)
work=$(mktemp -d "${TMPDIR:-/tmp}/kettavo-hub-bench.XXXXXX")
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
/usr/bin/python3 scripts/web/serve_site.py "$site" >"$work/server.out" 2>"$work/server.log" &
server=$!
url=
for _ in $(seq 100); do
  url=$(sed -n 's/^serving //p' "$work/server.out")
  [ -n "$url" ] && break
  sleep 0.1
done
[ -n "$url" ] || { echo "hub-backlog-web: the site's server did not start" >&2; exit 1; }
NODE_PATH="$node_modules" KETTAVO_HUB_MODULES="$hub_modules" KETTAVO_SITE="$site" node bench/hub_backlog_web.mjs "$url"
