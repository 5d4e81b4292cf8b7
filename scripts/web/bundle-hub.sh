#!/usr/bin/env bash
# Bundles the browser build's facility-server code with its npm libraries
# (scripts/install-hub-deps.sh, cached outside the work tree) into two site
# files the page loads only when they are wanted: kettavo-hub-sync.js
# (PouchDB and the sending) on a device with a server set, kettavo-hub-qr.js
# (the QR code maker) when the caregivers open the server's form. Neither is
# among the service worker's files, so a plain device never downloads them.
#
#   scripts/web/bundle-hub.sh SITE_DIR
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
site=${1:?usage: bundle-hub.sh SITE_DIR}
modules=$("$here/scripts/install-hub-deps.sh" | tail -n1)
mkdir -p "$site"
bundle() {
  NODE_PATH="$modules" "$modules/.bin/esbuild" "$here/web/hub/$1" --bundle --minify --format=iife \
    --platform=browser --target=es2020 --log-level=warning --outfile="$site/$2"
}
bundle sync-entry.mjs kettavo-hub-sync.js
bundle qr-entry.mjs kettavo-hub-qr.js
