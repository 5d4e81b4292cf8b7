#!/usr/bin/env bash
# A device's backlog of 2,000 rows sent to pouchdb-server on this computer's
# loopback (its databases on disk, as a facility's would be): starts the
# server with a device user, runs the hub_backlog probe and prints its JSON.
#   bench/hub-backlog.sh PATH/TO/hub_backlog [ROWS]
set -euo pipefail
probe=${1:?usage: hub-backlog.sh PATH/TO/hub_backlog [ROWS]}
rows=${2:-2000}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
server="http://127.0.0.1:$port"
"$root/tests/tools/hub_server.sh" "$port" "$work/server" >"$work/server.txt" 2>&1 &
pid=$!
# The probe's status is the script's, not that of the server stopped after it.
trap 'status=$?; kill $pid 2>/dev/null; wait $pid 2>/dev/null || true; rm -rf "$work"; exit $status' EXIT
for _ in $(seq 300); do
  curl -s -o /dev/null "$server/" && break
  kill -0 "$pid" 2>/dev/null || { echo "pouchdb-server did not start" >&2; cat "$work/server.txt" >&2; exit 1; }
  sleep 0.1
done
curl -sf -X PUT "$server/_config/admins/admin" -d '"bench-admin"' >/dev/null
admin=(-sf -u admin:bench-admin -H 'Content-Type: application/json')
curl "${admin[@]}" -X PUT "$server/kettavo" >/dev/null
curl "${admin[@]}" -X PUT "$server/_users/org.couchdb.user:device-01" \
  -d '{"name":"device-01","password":"bench-pass","roles":[],"type":"user"}' >/dev/null
"$probe" "$server" kettavo device-01 bench-pass "$work/logs" "$rows"
