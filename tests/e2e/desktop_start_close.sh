#!/usr/bin/env bash
# Starts the game on a 1920x1080 display: it must print exactly the banner,
# open a 1440x900 window captioned "Kettavo", and exit with status 0 when the
# window manager's close request arrives.
set -euo pipefail
game="$1"; wm_close="$2"; out="$3"
mkdir -p "$out"
. "$(dirname "$0")/xvfb_lib.sh"
start_xvfb 1920x1080

start_game_window "$game" "$out/stdout.txt" "$out/stderr.txt" || exit 1
pid=$GAME_PID
wid=$GAME_WID
sleep 0.5
geometry=$(xdotool getwindowgeometry "$wid" | awk '/Geometry/ {print $2}')
[ "$geometry" = "1440x900" ] || { echo "window is $geometry, expected 1440x900"; exit 1; }
import -window "$wid" "$out/menu.png"
"$wm_close" "$wid"
status=0
wait $pid || status=$?
[ "$status" -eq 0 ] || { echo "exit status $status"; exit 1; }

expected=$(printf '%s\n' \
  "============================================================" \
  "Kettavo" \
  "길고 짧은 리듬 무늬를 외운 뒤 같은 것을 골라 보세요." \
  "============================================================" \
  "현재 플랫폼: Linux")
if [ "$(cat "$out/stdout.txt")" != "$expected" ]; then
  echo "unexpected standard output:"; cat "$out/stdout.txt"; exit 1
fi
echo "desktop start/close: ok"
