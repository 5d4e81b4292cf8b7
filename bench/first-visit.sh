#!/usr/bin/env bash
# A first and a second visit to the browser build on a throttled tablet
# (bench/first_visit.mjs: 150 ms round trip, 1.6 Mbit/s down, 4 × CPU
# slowdown, 1024 × 768 with touch) and Lighthouse's mobile scores, each site
# served on 127.0.0.1 by scripts/web/serve_site.py (gzip or the site's own
# .br/.gz copies, ETag and Last-Modified).
#   bench/first-visit.sh [NAME=SITE_DIR...]
# With no site: builds this tree's (scripts/build-web.sh) as "site". To put
# another build beside it, e.g. main's, build that in a worktree of its own
# and name both: bench/first-visit.sh before=../main/build-web/site after=build-web/site
# Environment: KETTAVO_FIRST_VISIT_RUNS (default 3), KETTAVO_LIGHTHOUSE_RUNS
# (default 3; 0 leaves Lighthouse out). Prints one JSON object on stdout.
set -euo pipefail
cd "$(dirname "$0")/.."

sites=("$@")
if [ "${#sites[@]}" -eq 0 ]; then
  sites=("site=$(scripts/build-web.sh | tail -n1)")
fi
node_modules=$(scripts/install-browser-test-deps.sh | tail -n1)
lighthouse=$(scripts/install-lighthouse.sh | tail -n1)
work=$(mktemp -d "${TMPDIR:-/tmp}/kettavo-first-visit.XXXXXX")
. bench/serve_lib.sh
cleanup() {
  stop_site_servers
  rm -rf "$work"
}
trap cleanup EXIT

urls=()
for i in "${!sites[@]}"; do
  name=${sites[$i]%%=*}
  dir=${sites[$i]#*=}
  [ -f "$dir/index.html" ] || { echo "first-visit: no index.html in $dir" >&2; exit 1; }
  serve_site "$dir" "$work" "$i" || exit 1
  urls+=("$name=$site_url")
done

NODE_PATH="$node_modules" node bench/first_visit.mjs --lighthouse "$lighthouse" \
  --runs "${KETTAVO_FIRST_VISIT_RUNS:-3}" --lighthouse-runs "${KETTAVO_LIGHTHOUSE_RUNS:-3}" "${urls[@]}"
