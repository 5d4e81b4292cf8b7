#!/usr/bin/env bash
# A device prepared for a facility's server as a caregiver would: a
# kettavo-hub.json in the session log's folder, pouchdb-server on this
# computer's loopback. The first level played and left: its row must reach
# the server while the game runs, the password must be gone from the logs'
# folder and be in the user's own file (mode 0600), and the next start must
# send nothing twice. Skips (77) where node is missing.
set -euo pipefail
game="$1"; wm_close="$2"; out="$3"
here="$(cd "$(dirname "$0")" && pwd)"

. "$here/xvfb_lib.sh"
. "$here/play_level_lib.sh"
copy_game_tree "$game"
export XDG_DATA_HOME="$out/user-data"   # the user's own data area, for this test

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
server="http://127.0.0.1:$port"
"$here/../tools/hub_server.sh" "$port" "$out/server" --in-memory >"$out/server.txt" 2>&1 &
server_pid=$!
trap 'kill $server_pid 2>/dev/null' EXIT
for _ in $(seq 300); do
  curl -s -o /dev/null "$server/" && break
  if ! kill -0 "$server_pid" 2>/dev/null; then
    wait "$server_pid" && status=0 || status=$?
    [ "$status" -eq 77 ] && { echo "skipped: node is missing"; exit 77; }
    echo "pouchdb-server did not start"; cat "$out/server.txt"; exit 1
  fi
  sleep 0.1
done
curl -sf -X PUT "$server/_config/admins/admin" -d '"admin-pass"' >/dev/null
admin=(-sf -u admin:admin-pass -H 'Content-Type: application/json')
curl "${admin[@]}" -X PUT "$server/kettavo" >/dev/null
curl "${admin[@]}" -X PUT "$server/_users/org.couchdb.user:tablet-3" \
  -d '{"name":"tablet-3","password":"a pass phrase","roles":[],"type":"user"}' >/dev/null

mkdir -p "$LOGS"
printf '{"url":"%s","database":"kettavo","user":"tablet-3","password":"a pass phrase","device_name":"태블릿 3"}\n' \
  "$server" >"$LOGS/kettavo-hub.json"

sessions_on_server() {
  curl "${admin[@]}" "$server/kettavo/_all_docs?include_docs=true" |
    python3 -c 'import json,sys; print(sum(1 for r in json.load(sys.stdin)["rows"] if r["doc"].get("type")=="session"))'
}

start_xvfb 1920x1080
trap 'kill $XVFB_PID $server_pid 2>/dev/null' EXIT   # start_xvfb set its own
start_game_window "$out/tree/kettavo/kettavo" "$out/stdout.txt" "$out/stderr.txt" || exit 1
pid=$GAME_PID
wid=$GAME_WID
play_first_level
key Escape; wait_for other                  # left during level 2: the row is written now
for _ in $(seq 300); do
  [ "$(sessions_on_server)" = 1 ] && break
  sleep 0.1
done
[ "$(sessions_on_server)" = 1 ] || { echo "the row did not reach the server"; cat "$out/stderr.txt"; exit 1; }
"$wm_close" "$wid"
wait "$pid"
check_stopped_row "$LOG" 5

python3 - "$LOGS/kettavo-hub.json" "$XDG_DATA_HOME/cognitive-training/vorlix_64_rhythm_memory/hub_settings.json" "$server" <<'PY'
import json, os, stat, sys
prepared, kept, server = sys.argv[1:4]
left = json.load(open(prepared, encoding="utf-8"))
assert "password" not in left and left["url"] == server, left
assert left["device_name"] == "태블릿 3", left
assert stat.S_IMODE(os.stat(kept).st_mode) == 0o600, oct(os.stat(kept).st_mode)
assert json.load(open(kept, encoding="utf-8"))["password"] == "a pass phrase"
PY
curl "${admin[@]}" "$server/kettavo/_all_docs?include_docs=true" | python3 -c '
import json,sys
docs=[r["doc"] for r in json.load(sys.stdin)["rows"]]
s=[d for d in docs if d.get("type")=="session"][0]
assert s["status"]=="stopped" and s["correct_actions"]+s["wrong_actions"]==5, s
assert s["player"]=={"key":"guest","name":"손님"}, s
d=[d for d in docs if d.get("type")=="device"][0]
assert d["name"]=="태블릿 3" and d["platform"]=="linux" and d["last_sync"], d
'
if grep -rq "a pass phrase" "$LOGS" "$out/stdout.txt" "$out/stderr.txt"; then
  echo "the password is in the logs' folder or the program's output"; exit 1
fi

# The next start: the row of the last session sent, nothing twice.
start_game_window "$out/tree/kettavo/kettavo" "$out/stdout2.txt" "$out/stderr2.txt" || exit 1
pid=$GAME_PID
wid=$GAME_WID
sleep 3
"$wm_close" "$wid"
wait "$pid"
[ "$(sessions_on_server)" = 1 ] || { echo "a row sent twice"; exit 1; }
echo "desktop facility server: ok"
