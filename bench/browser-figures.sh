#!/usr/bin/env bash
# Measures the browser build's figures on this machine:
#   transfer            every file of the site (what the page loads: the page,
#                       its style and script, kettavo.js/.wasm/.data with the
#                       font inside) raw and as `gzip -9` would send it, and
#                       the totals (the build's own .br/.gz copies left out);
#   first_set_state_ms  navigation start to the game's first state record,
#                       in headless chromium on a fresh profile, over 5 runs
#                       against the site served on 127.0.0.1
#                       (bench/browser_figures.mjs).
# Builds the site first (scripts/build-web.sh). Prints one JSON object on
# stdout; progress and build output go to stderr.
#   bench/browser-figures.sh
set -euo pipefail
cd "$(dirname "$0")/.."

site=$(scripts/build-web.sh | tail -n1)
node_modules=$(scripts/install-browser-test-deps.sh | tail -n1)
work=$(mktemp -d "${TMPDIR:-/tmp}/kettavo-bench.XXXXXX")
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Sizes: one "name raw gzip" line per file of the site, but for the facility
# server's bundles, which only a device with a server set loads.
while IFS= read -r name; do
  raw=$(wc -c <"$site/$name")
  gz=$(gzip -9 -c "$site/$name" | wc -c)
  printf '%s\t%d\t%d\n' "$name" "$raw" "$gz" >>"$work/sizes.tsv"
# The caregivers' page (hub.html, hub-*) and the facility server's bundles
# (loaded only by a device that has a server set) are no part of what the
# game's page loads.
done < <(find "$site" -type f ! -name '*.br' ! -name '*.gz' ! -name 'hub.html' ! -name 'hub-*' \
           ! -name 'kettavo-hub-sync.js' ! -name 'kettavo-hub-qr.js' -printf '%P\n' | LC_ALL=C sort)
[ -s "$work/sizes.tsv" ] || { echo "browser-figures: no files in $site" >&2; exit 1; }

port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
/usr/bin/python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site" >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 50); do
  /usr/bin/python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/')" 2>/dev/null && break
  sleep 0.1
done

echo "browser-figures: timing the first setState against http://127.0.0.1:$port/" >&2
NODE_PATH="$node_modules" node bench/browser_figures.mjs "http://127.0.0.1:$port/" 5 >"$work/browser.json"

/usr/bin/python3 - "$work/sizes.tsv" "$work/browser.json" <<'PY'
import json, sys
files = {}
with open(sys.argv[1]) as f:
    for line in f:
        name, raw, gz = line.rstrip('\n').split('\t')
        files[name] = {"raw": int(raw), "gzip": int(gz)}
with open(sys.argv[2]) as f:
    figures = json.load(f)
out = {"transfer": {"files": files,
                    "total_raw": sum(v["raw"] for v in files.values()),
                    "total_gzip": sum(v["gzip"] for v in files.values())}}
out.update(figures)
print(json.dumps(out))
PY
