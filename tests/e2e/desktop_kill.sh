#!/usr/bin/env bash
# Kills the real program with SIGKILL at several points of a game (the first
# study phase, the feedback after an answer, a level summary) and starts it
# again each time: after the last start the session log must hold exactly one
# "stopped" row per killed session, counting the answers it had, no journal
# may be left, and the last copy, closed from its menu, adds nothing.
# The game runs from a copy beside its own shared folder, as desktop_play.sh.
set -euo pipefail
game="$1"; wm_close="$2"; out="$3"
here="$(cd "$(dirname "$0")" && pwd)"

. "$here/xvfb_lib.sh"
copy_game_tree "$game"
logs=$LOGS
log=$LOG
start_xvfb 1920x1080

key() { xdotool key "$1"; }
shot() { import -window "$wid" "$out/$1.png"; }
# The study panel (or first option) and the feedback toast of the 1440x900 frame.
probe_a="170 381"; probe_b="720 885"
run=0

# Starts a copy of the game (its start-up recovers what the last one left)
# and checks the log then holds $1 rows.
start() {
  run=$((run + 1))
  start_game_window "$out/tree/kettavo/kettavo" "$out/stdout$run.txt" "$out/stderr$run.txt" || exit 1
  pid=$GAME_PID
  wid=$GAME_WID
  xdotool windowfocus --sync "$wid"
  wait_for other                    # the menu
  local rows=0
  [ -f "$log" ] && rows=$(($(grep -c $'\r$' "$log") - 1))
  [ "$rows" -eq "$1" ] || { echo "run $run: $rows rows at start-up, expected $1"; exit 1; }
}

# One answer, from a question's study phase to its feedback.
answer() { wait_for study; key space; wait_for choosing; key Return; wait_for feedback; }

kill_game() {
  shot "killed_$1"
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null || true
}

start 0
key space; wait_for study
kill_game study                     # no answer yet

start 1
key space; answer; answer
kill_game feedback                  # two answers, the toast still up

start 2
key space; answer; answer; answer; answer; answer
wait_for other
kill_game level_summary             # five answers, the level summary up

start 3
"$wm_close" "$wid"                  # closed from the menu: no row of its own
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { echo "exit status $status"; exit 1; }

leftover=$(find "$logs" -name '*.journal*' | wc -l)
[ "$leftover" -eq 0 ] || { echo "journal files left:"; ls -la "$logs"; exit 1; }
if grep -q . "$out"/stderr*.txt; then echo "standard error:"; cat "$out"/stderr*.txt; exit 1; fi
python3 - "$here/../tools" "$log" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import read_csv
result = read_csv.read(sys.argv[2])
assert "error" not in result, result
header, *rows = result["rows"]
rows = [dict(zip(header, r)) for r in rows]
assert [r["status"] for r in rows] == ["stopped"] * 3, rows
answers = [int(r["correct_actions"]) + int(r["wrong_actions"]) for r in rows]
assert answers == [0, 2, 5], rows
for r in rows:
    assert r["game"] == "vorlix_64_rhythm_memory", r
    assert r["score"] == r["correct_actions"], r
    assert int(r["duration_seconds"]) >= 0, r
print("kill points: study, feedback, level summary; rows recovered:", len(rows), "; duplicates: 0")
PY
echo "desktop kill: ok"
