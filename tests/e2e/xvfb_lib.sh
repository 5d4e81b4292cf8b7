# Sanitized builds: under X the program loads and unloads system libraries
# (display drivers) whose allocations LeakSanitizer can no longer attribute,
# so leaks are checked by the unit tests rather than here; address and
# undefined-behaviour errors still fail the run.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
# xvfb_lib.sh: start a private Xvfb display for one test and stop it on exit.
# Usage: source it, then `start_xvfb 1920x1080`; DISPLAY is exported.
start_xvfb() {
  local size="$1" numbers n=""
  # The server picks a free display number itself and writes it to fd 3 once
  # it accepts clients: choosing one here could race with another test (or
  # another user's) starting a server at the same moment.
  numbers=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$numbers" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do
    n=$(head -n1 "$numbers")
    [ -n "$n" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$numbers"
  if [ -z "$n" ]; then
    kill "$XVFB_PID" 2>/dev/null
    echo "could not start Xvfb" >&2
    return 1
  fi
  export DISPLAY=":$n"
  trap 'kill $XVFB_PID 2>/dev/null' EXIT
}

# Copies the game (argument: the built program) with its assets to
# $out/tree/kettavo, beside a shared folder of its own, so its rows land under
# the output folder and never in the build tree's log; sets LOGS and LOG, the
# session-log folder and file of that copy. Empties $out first.
copy_game_tree() {
  local game="$1"
  rm -rf "$out"
  mkdir -p "$out/tree/kettavo"
  cp "$game" "$out/tree/kettavo/"
  cp -r "$(dirname "$game")/assets" "$out/tree/kettavo/"
  LOGS="$out/tree/shared/session_logs"
  LOG="$LOGS/vorlix_64_rhythm_memory_sessions.csv"
}

# Waits for a window whose name matches and prints its id. A loaded machine
# (or a sanitized build) can take many seconds to open it.
wait_window() {
  local name="$1" id
  for _ in $(seq 600); do
    id=$(xdotool search --name "$name" 2>/dev/null | head -n1)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  return 1
}

# Starts the game (arguments: program, stdout file, stderr file) and waits for
# its window; sets GAME_PID and GAME_WID. On a heavily loaded machine the
# window has been seen not to appear at all; the start is then tried once
# more, and said so.
start_game_window() {
  local program="$1" out="$2" err="$3" attempt
  for attempt in 1 2; do
    "$program" >"$out" 2>"$err" &
    GAME_PID=$!
    if GAME_WID=$(wait_window '^Kettavo$'); then return 0; fi
    kill "$GAME_PID" 2>/dev/null || true
    wait "$GAME_PID" 2>/dev/null || true
    echo "no window after attempt $attempt"
  done
  return 1
}

# Closes the game's window as a window manager would (arguments: the wm_close
# tool, window id, process id, the session log, the answers the session
# gave) and checks what a caregiver would then find: exit status 0 and one
# "stopped" row of this game with those answers, its score its right answers.
close_and_check_stopped_row() {
  local wm_close="$1" wid="$2" pid="$3" log="$4" answers="$5" status=0
  "$wm_close" "$wid"
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || { echo "exit status $status"; return 1; }
  check_stopped_row "$log" "$answers"
}

# The session log (argument 1) holds exactly one row, "stopped", of this game
# with the given number of answers (argument 2), every record ended by CR LF.
check_stopped_row() {
  local log="$1" answers="$2"
  [ -f "$log" ] || { echo "no session log at $log"; return 1; }
  python3 - "$(dirname "${BASH_SOURCE[0]}")/../tools" "$log" "$answers" <<'EOF'
import sys
sys.path.insert(0, sys.argv[1])
import read_csv
result = read_csv.read(sys.argv[2])
assert "error" not in result, result
assert result["crlf"] and not result["bom"], result
header, *rows = result["rows"]
assert len(rows) == 1, rows
row = dict(zip(header, rows[0]))
assert row["game"] == "vorlix_64_rhythm_memory", row
assert row["status"] == "stopped", row
assert int(row["correct_actions"]) + int(row["wrong_actions"]) == int(sys.argv[3]), row
assert row["score"] == row["correct_actions"], row
EOF
}

# What the game's window shows, read from two window pixels ("x y" each, in
# $probe_a and $probe_b, set by the script for its frame): the study panel's
# fill at probe_a while studying, the first option's white there while
# choosing, and the feedback toast's white fill at probe_b. Uses $wid, $out.
state() {
  local study toast
  import -window "$wid" "$out/probe.png"
  read -r study toast < <(convert "$out/probe.png" -format \
    "%[hex:p{${probe_a% *},${probe_a#* }}] %[hex:p{${probe_b% *},${probe_b#* }}]" info:)
  if [ "$toast" = FFFFFF ]; then echo feedback
  elif [ "$study" = F6F2E8 ]; then echo study
  elif [ "$study" = FFFFFF ]; then echo choosing
  else echo other; fi
}

# Waits until state says $1; otherwise a screenshot (the script's shot), the
# game stopped ($pid) and the script ends. Frames are counted, not timed, so
# a busy machine only makes them slower.
wait_for() {
  local now
  for _ in $(seq 300); do
    now=$(state)
    [ "$now" = "$1" ] && return 0
    sleep 0.1
  done
  echo "expected $1, the screen shows $now"; shot failure; kill "$pid"; exit 1
}

# Input and screenshots for a game window at its full 1440x900 frame ($wid,
# screenshots into $out), with the probes state reads for that frame: the
# study panel (or first option) and the feedback toast.
key() { xdotool key "$1"; }
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; }
shot() { import -window "$wid" "$out/$1.png"; }
full_frame_probes() { probe_a="170 381"; probe_b="720 885"; }

# Level 1 after its first answer, at the full frame: the four other answers,
# by mouse and keyboard in turn, ending on the level summary.
answer_rest_of_level_one() {
  wait_for study
  click 700 600; wait_for choosing    # mouse: a click ends the study, no answer
  click 720 663; wait_for feedback    # option 3
  wait_for study
  key Return; wait_for choosing; key Return; wait_for feedback
  wait_for study
  click 200 880; wait_for choosing; click 720 385; wait_for feedback
  wait_for study
  key space; wait_for choosing; key Up; key Return; wait_for feedback
  wait_for other
}
