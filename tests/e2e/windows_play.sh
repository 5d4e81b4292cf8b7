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
# Wine names its window before it maps it; focus and size need it mapped.
for _ in $(seq 100); do
  xwininfo -id "$wid" 2>/dev/null | grep -q 'Map State: IsViewable' && break
  sleep 0.1
done
echo "window after $(( ($(date +%s%N) - started) / 1000000 )) ms"

geometry=$(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: //p')
[ "$geometry" = 1440x900 ] || { echo "window is $geometry, not 1440x900"; exit 1; }
xdotool windowfocus --sync "$wid"

full_frame_probes

# The menu is drawn once the background colour shows where the study panel will be.
for _ in $(seq 100); do
  import -window "$wid" "$out/probe.png"
  [ "$(convert "$out/probe.png" -format "%[hex:p{${probe_a% *},${probe_a#* }}]" info:)" = FAF9F5 ] &&
    break
  sleep 0.1
done
shot menu
# The guide has no probe of its own: wait until the window shows something else.
key i
for _ in $(seq 100); do
  shot guide
  [ "$(compare -metric AE "$out/menu.png" "$out/guide.png" null: 2>&1)" != 0 ] && break
  sleep 0.1
done
key Escape; wait_for other
key space; wait_for study
key space; wait_for choosing; shot choosing
key Down; key Return; wait_for feedback
answer_rest_of_level_one; shot level_complete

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
