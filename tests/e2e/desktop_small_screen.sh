#!/usr/bin/env bash
# Starts the game on a display too small for its frame, with part of the
# screen taken by a panel: the window must open whole inside the usable area,
# scaled down with the frame's proportions, and a click on the fourth option
# (in window pixels) must answer, while a click in the gap above it must not.
# Usage: desktop_small_screen.sh GAME WM_CLOSE OUT SCREEN WORKAREA FRAME WINDOW
#   SCREEN 1280x720, WORKAREA x,y,w,h (what a desktop's panels leave),
#   FRAME the frame size the size rule gives, WINDOW the expected window size.
# The game runs from a copy beside its own shared folder, so the row lands
# under the output folder and never in the build tree's log.
set -euo pipefail
game="$1"; wm_close="$2"; out="$3"; screen="$4"; workarea="$5"; frame="$6"; expected="$7"
here="$(cd "$(dirname "$0")" && pwd)"
IFS=, read -r ax ay aw ah <<<"$workarea"
fw=${frame%x*}; fh=${frame#*x}

. "$here/xvfb_lib.sh"
copy_game_tree "$game"
log=$LOG
start_xvfb "$screen"
# Desktops publish their usable area on the root window, and SDL reads it
# there. A bare X server drops properties when its last client leaves, so a
# watching client stays connected, as a desktop's own programs would.
xprop -root -spy _NET_WORKAREA >"$out/workarea.txt" 2>&1 &
spy=$!
trap 'kill $spy 2>/dev/null; kill $XVFB_PID 2>/dev/null' EXIT
for _ in $(seq 100); do [ -s "$out/workarea.txt" ] && break; sleep 0.1; done  # it has connected
xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "$workarea"
xprop -root _NET_WORKAREA | grep -q "= ${workarea//,/, }\$" || { echo "work area not set"; exit 1; }

start_game_window "$out/tree/kettavo/kettavo" "$out/stdout.txt" "$out/stderr.txt" || exit 1
pid=$GAME_PID
wid=$GAME_WID
sleep 0.5
info=$(xwininfo -id "$wid")
field() { awk -F: -v k="$1" '$1 ~ k {gsub(/ /, "", $2); print $2}' <<<"$info"; }
wx=$(field "Absolute upper-left X"); wy=$(field "Absolute upper-left Y")
ww=$(field "Width"); wh=$(field "Height")
echo "window ${ww}x${wh} at $wx,$wy; usable area $workarea"
[ "${ww}x${wh}" = "$expected" ] || { echo "window is ${ww}x${wh}, expected $expected"; exit 1; }
if [ "$wx" -lt "$ax" ] || [ "$wy" -lt "$ay" ] || [ $((wx + ww)) -gt $((ax + aw)) ] ||
   [ $((wy + wh)) -gt $((ay + ah)) ]; then
  echo "window ${ww}x${wh}+$wx+$wy reaches outside the usable area $workarea"; exit 1
fi
xdotool windowfocus --sync "$wid"

# Frame pixels to window pixels, through the same fit as the game's presentation.
if [ $((ww * fh)) -gt $((wh * fw)) ]; then vw=$((wh * fw / fh)); vh=$wh; else vw=$ww; vh=$((ww * fh / fw)); fi
vx=$(((ww - vw) / 2)); vy=$(((wh - vh) / 2))
wpx() { echo $((vx + $1 * vw / fw)) $((vy + $2 * vh / fh)); }
click() { local p; p=$(wpx "$1" "$2"); xdotool mousemove --window "$wid" ${p% *} ${p#* } click 1; }
shot() { import -window root "$out/$1.png"; }

# What the frame shows, read from two pixels: left in the board's width at the
# height of the first option, the study panel's fill while studying and the
# option's white while choosing; under the feedback toast's text, its white.
probe_a=$(wpx $((fw / 2 - 540)) 345); probe_b=$(wpx $((fw / 2)) $((fh - 19)))

# The options stand 99 frame pixels apart from y = 328, each 75 high, in a
# 1120-wide column centred on the frame.
wait_for other; shot menu           # the menu
click $((fw / 2)) 200; wait_for study
click $((fw / 2)) 200; wait_for choosing
click $((fw / 2)) 613               # the gap between options 3 and 4
sleep 1
[ "$(state)" = choosing ] || { echo "a click between the options answered"; shot failure; exit 1; }
shot choosing
click $((fw / 2 - 400)) 662; wait_for feedback; shot feedback   # option 4

close_and_check_stopped_row "$wm_close" "$wid" "$pid" "$log" 1
echo "desktop small screen $screen: ok"
