#!/usr/bin/env bash
# Plays the Windows build under Wine on a 1920x1080 Xvfb display, from a copy
# of the portable folder: the banner on standard output, a 1440x900 window
# captioned "Kettavo", the game guide, a level played by keyboard and mouse,
# then the window manager's close request: exit status 0 and one "stopped"
# row, ended by CR LF, in Kettavo/shared/session_logs/. Screenshots of the
# menu, the guide and the choosing screen land in the output folder.
#   tests/e2e/windows_play.sh DIST_KETTAVO_FOLDER WM_CLOSE OUT
# Expects WINEPREFIX (a prefix of its own) in the environment.
set -euo pipefail
portable="$1"; wm_close="$2"; out="$3"
here="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$out"
mkdir -p "$out/tree"
cp -a "$portable" "$out/tree/Kettavo"
log="$out/tree/Kettavo/shared/session_logs/vorlix_64_rhythm_memory_sessions.csv"
export WINEARCH=win64 WINEDEBUG=-all

. "$here/xvfb_lib.sh"
start_xvfb 1920x1080
started=$(date +%s%N)
# Through timeout: a Wine run must never outlive the test.
printf '#!/bin/sh\nexec timeout 300 wine "%s"\n' "$out/tree/Kettavo/kettavo/kettavo.exe" >"$out/run"
chmod +x "$out/run"
start_game_window "$out/run" "$out/stdout.txt" "$out/stderr.txt" || { cat "$out/stderr.txt"; exit 1; }
pid=$GAME_PID
wid=$GAME_WID
echo "window after $(( ($(date +%s%N) - started) / 1000000 )) ms"

geometry=$(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: //p')
[ "$geometry" = 1440x900 ] || { echo "window is $geometry, not 1440x900"; exit 1; }
xdotool windowfocus --sync "$wid"

key() { xdotool key "$1"; }
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; }
shot() { import -window "$wid" "$out/$1.png"; }
# The study panel (or first option) and the feedback toast of the 1440x900 frame.
probe_a="170 381"; probe_b="720 885"

wait_for other; sleep 1; shot menu
key i; sleep 1; shot guide
key Escape; wait_for other
key space; wait_for study
key space; wait_for choosing; shot choosing
key Down; key Return; wait_for feedback
wait_for study
click 700 600; wait_for choosing    # mouse: a click ends the study
click 720 663; wait_for feedback    # option 3
wait_for study
key Return; wait_for choosing; key Return; wait_for feedback
wait_for study
click 200 880; wait_for choosing; click 720 385; wait_for feedback
wait_for study
key space; wait_for choosing; key Up; key Return; wait_for feedback
wait_for other; shot level_complete

# Wine misses a close request now and then on a display without a window
# manager: ask again every few seconds until the process ends.
for _ in $(seq 15); do
  "$wm_close" "$wid" 2>/dev/null || true
  for _ in $(seq 30); do kill -0 "$pid" 2>/dev/null || break 2; sleep 0.1; done
done
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { echo "exit status $status"; cat "$out/stderr.txt"; exit 1; }
check_stopped_row "$log" 5
# The C run time ends lines with CR LF on a pipe.
tr -d '\r' <"$out/stdout.txt" | grep -qx "현재 플랫폼: Windows" ||
  { echo "no Windows banner line in:"; cat "$out/stdout.txt"; exit 1; }
echo "windows play: ok"
