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
. bench/serve_lib.sh
cleanup() {
  stop_site_servers
  rm -rf "$work"
}
trap cleanup EXIT
serve_site "$site" "$work" site || exit 1
url=$site_url
NODE_PATH="$node_modules" KETTAVO_HUB_MODULES="$hub_modules" KETTAVO_SITE="$site" node bench/hub_backlog_web.mjs "$url"
