#!/usr/bin/env bash
# Starts pouchdb-server, the CouchDB-compatible server from npm, for the
# facility-server tests and benchmarks: on 127.0.0.1 only, in memory or with
# its databases in a folder, its configuration (the admin) in that folder.
# Exits 77 when node is missing, so a caller can say why it skips.
#
#   tests/tools/hub_server.sh PORT FOLDER [--in-memory]
set -euo pipefail
port=${1:?usage: hub_server.sh PORT FOLDER [--in-memory]}
folder=${2:?usage: hub_server.sh PORT FOLDER [--in-memory]}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
if ! command -v node >/dev/null 2>&1; then
  echo "hub_server: node is missing (scripts/install-hub-deps.sh needs Debian's nodejs)" >&2
  exit 77
fi
modules=$("$here/scripts/install-hub-deps.sh" | tail -n 1)
mkdir -p "$folder"
cd "$folder"
store=(-d "$folder")
[ "${3:-}" = "--in-memory" ] && store=(--in-memory)
# Stops by itself after half an hour, should whoever started it not stop it.
exec timeout 1800 node "$modules/pouchdb-server/bin/pouchdb-server" -o 127.0.0.1 -p "$port" -n \
  -c "$folder/config.json" "${store[@]}"
