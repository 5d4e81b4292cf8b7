#!/usr/bin/env bash
# Players on a shared device, played as people would: two players with
# Korean names and a guest each play a session, chosen by keys and clicks on
# "누가 하시나요?"; each row must land in that player's own file (the guest's
# in the device's file), in the device file's form; a player's session killed
# with SIGKILL gives one "stopped" row in that player's file at the next
# start; the records view opens by its key on the menu and by --records.
# Screenshots of each screen go to the output folder.
set -euo pipefail
game="$1"; wm_close="$2"; out="$3"
here="$(cd "$(dirname "$0")" && pwd)"

. "$here/xvfb_lib.sh"
copy_game_tree "$game"
logs=$LOGS
start_xvfb 1920x1080
full_frame_probes

kim=0f1e2d3c4b5a6978
park=a1b2c3d4e5f60718
mkdir -p "$logs"
cat >"$logs/vorlix_64_rhythm_memory_players.json" <<JSON
{"format":"kettavo-players 1","last_player":"","players":[
 {"key":"$kim","name":"김영희","colour":0,"hidden":false,"clear_colours":false,"changed_at":"2026-12-15T09:00:00"},
 {"key":"$park","name":"박철수","colour":1,"hidden":false,"clear_colours":true,"changed_at":"2026-12-15T09:00:00"}]}
JSON

run=0
launch() {
  run=$((run + 1))
  start_game_window "$out/tree/kettavo/kettavo" "$out/stdout$run.txt" "$out/stderr$run.txt" || exit 1
  pid=$GAME_PID
  wid=$GAME_WID
  xdotool windowfocus --sync "$wid"
  sleep 1
}
# The chooser's buttons on the 1440x900 frame: one column of three.
kim_button="720 210"; park_button="720 366"; guest_button="720 522"
# Waits until the chooser shows: the first player's mark, in its colour, at
# the left of the first button. A busy machine may take a while to draw it.
wait_chooser() {
  local colour
  for _ in $(seq 300); do
    import -window "$wid" "$out/probe.png"
    colour=$(convert "$out/probe.png" -format "%[hex:p{102,210}]" info:)
    [ "$colour" = 1D4ED8 ] && return 0
    sleep 0.1
  done
  echo "no chooser on the screen"; shot failure; kill "$pid"; exit 1
}

launch
key space; wait_chooser; shot chooser
key Return; wait_for study          # the first player, by keys
shot playing_kim
key Escape; wait_for other

key space; wait_chooser
click ${park_button% *} ${park_button#* }; wait_for study   # the second, by a click
shot playing_park_clear_colours
key space; wait_for choosing; key Return; wait_for feedback
wait_for study; key Escape; wait_for other

key space; wait_chooser
click ${guest_button% *} ${guest_button#* }; wait_for study  # a guest
key Escape; wait_for other

key space; wait_chooser; shot chooser_last_player_first
key Return; wait_for study          # the last player (not the guest), first in focus: 박철수
key space; wait_for choosing; key Return; wait_for feedback
kill -KILL "$pid"; wait "$pid" 2>/dev/null || true

launch                              # recovers 박철수's session into his file
key r; sleep 2; shot records_view
key Escape; sleep 1
"$wm_close" "$wid"; wait "$pid"

# The records view straight from the command line, as the launcher's action opens it.
run=$((run + 1))
"$out/tree/kettavo/kettavo" --records >"$out/stdout$run.txt" 2>"$out/stderr$run.txt" &
pid=$!
wid=$(wait_window '^Kettavo$'); sleep 2; shot records_from_command_line
"$wm_close" "$wid"; wait "$pid"

if grep -q . "$out"/stderr*.txt; then echo "standard error:"; cat "$out"/stderr*.txt; exit 1; fi
leftover=$(find "$logs" -name '*.journal*' | wc -l)
[ "$leftover" -eq 0 ] || { echo "journal files left:"; find "$logs"; exit 1; }
python3 - "$here/../tools" "$logs" "$kim" "$park" <<'PY'
import sys, os
sys.path.insert(0, sys.argv[1])
import read_csv
logs, kim, park = sys.argv[2:5]
name = "vorlix_64_rhythm_memory_sessions.csv"
def rows(path):
    result = read_csv.read(path)
    assert "error" not in result, (path, result)
    assert result["crlf"] and not result["bom"], path
    header, *body = result["rows"]
    return header, [dict(zip(header, r)) for r in body]
guest_header, guest = rows(os.path.join(logs, name))
kim_header, kim_rows = rows(os.path.join(logs, "players", kim, name))
park_header, park_rows = rows(os.path.join(logs, "players", park, name))
assert kim_header == park_header == guest_header and len(guest_header) == 12, kim_header
answers = lambda rs: [int(r["correct_actions"]) + int(r["wrong_actions"]) for r in rs]
assert answers(kim_rows) == [0], kim_rows
assert answers(park_rows) == [1, 1] and [r["status"] for r in park_rows] == ["stopped"] * 2, park_rows
assert answers(guest) == [0], guest
print("rows: 김영희 1, 박철수 2 (one recovered after SIGKILL), guest 1")
PY
echo "desktop players: ok"
