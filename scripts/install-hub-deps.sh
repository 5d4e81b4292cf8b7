#!/usr/bin/env bash
# Installs what a facility's server takes on the build machine, from npm
# (exact, pinned versions, into the cache outside the work tree): PouchDB for
# the browser build and esbuild that bundles it with the QR code maker at
# build time (with events, the EventEmitter PouchDB's browser code imports,
# which only node has built in), and pouchdb-server, the CouchDB-compatible server the tests and
# benchmarks start on this computer's loopback address.
#
#   scripts/install-hub-deps.sh     prints the node_modules folder last
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exec "$here/web/npm-install-pinned.sh" hub-pouchdb9-server4.2-esbuild0.28-events3.3 \
  pouchdb-browser@9.0.0 pouchdb-server@4.2.0 esbuild@0.28.2 qrcode-generator@2.0.4 events@3.3.0
