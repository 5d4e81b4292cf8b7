#!/usr/bin/env bash
# Builds the browser build and runs its end-to-end tests in headless
# Chromium (npm playwright-core driving Debian's chromium), against the site
# served on 127.0.0.1, then the game's tests again with the page's wake call
# cut off. Screenshots go to build-web/test-output/.
set -euo pipefail
cd "$(dirname "$0")/.."
site=$(scripts/build-web.sh | tail -n1)
node_modules=$(scripts/install-browser-test-deps.sh | tail -n1)
# pouchdb-server, the facility's server the hub tests start on loopback.
hub_modules=$(scripts/install-hub-deps.sh | tail -n1)
out="$PWD/build-web/test-output"
mkdir -p "$out"

# Served as a host that sends the site's .br and .gz copies would serve it.
/usr/bin/python3 scripts/web/serve_site.py "$site" >"$out/server.out" 2>"$out/server.log" &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
url=
for _ in $(seq 100); do
  url=$(sed -n 's/^serving //p' "$out/server.out")
  [ -n "$url" ] && break
  sleep 0.1
done
[ -n "$url" ] || { echo "test-web: the site's server did not start" >&2; exit 1; }

export NODE_PATH="$node_modules"
# pouchdb-server, which the caregivers' page's tests start (tests/web/hub_server.mjs).
export KETTAVO_HUB_MODULES=$(scripts/install-hub-deps.sh | tail -n1)
export KETTAVO_URL="$url"
export KETTAVO_SHOTS="$out"
export KETTAVO_HUB_MODULES="$hub_modules"
export KETTAVO_SITE="$site"  # the offline tests serve copies of it
node --test --test-concurrency=1 tests/web/
# The game's tests once more on a page whose call of the build's wake
# function goes nowhere (tests/web/browser.mjs): a host page that keeps only
# the __mivraGameUi contract must be served as well. Some 3.5 minutes, most
# of it the whole game; KETTAVO_NO_PAGE_WAKE_TESTS=tests/web/ runs every
# test this way (7 minutes more).
KETTAVO_NO_PAGE_WAKE=1 node --test --test-concurrency=1 ${KETTAVO_NO_PAGE_WAKE_TESTS:-tests/web/game.test.mjs tests/web/tablet.test.mjs}
