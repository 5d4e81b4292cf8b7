#!/usr/bin/env bash
# The caregivers' page at a large facility's scale (bench/hub_page_bench.mjs):
# 50 devices × 2,000 sessions in pouchdb-server on 127.0.0.1, the time from
# logging in until every player is listed. Builds the site first
# (scripts/build-web.sh). Prints one JSON object on stdout; progress goes to stderr.
#   bench/hub-page-bench.sh [--runs N] [--devices N] [--sessions N]
set -euo pipefail
cd "$(dirname "$0")/.."
site=$(scripts/build-web.sh | tail -n1)
node_modules=$(scripts/install-browser-test-deps.sh | tail -n1)
export KETTAVO_HUB_MODULES=$(scripts/install-hub-deps.sh | tail -n1)
out=$(mktemp -d "${TMPDIR:-/tmp}/kettavo-hub-bench.XXXXXX")
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  rm -rf "$out"
}
trap cleanup EXIT
/usr/bin/python3 scripts/web/serve_site.py "$site" >"$out/server.out" 2>"$out/server.log" &
server=$!
url=
for _ in $(seq 100); do
  url=$(sed -n 's/^serving //p' "$out/server.out")
  [ -n "$url" ] && break
  sleep 0.1
done
[ -n "$url" ] || { echo "hub-page-bench: the site's server did not start" >&2; exit 1; }
NODE_PATH="$node_modules" node bench/hub_page_bench.mjs "$url" "$@"
