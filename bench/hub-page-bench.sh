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
. bench/serve_lib.sh
cleanup() {
  stop_site_servers
  rm -rf "$out"
}
trap cleanup EXIT
serve_site "$site" "$out" site || exit 1
url=$site_url
NODE_PATH="$node_modules" node bench/hub_page_bench.mjs "$url" "$@"
