#!/usr/bin/env bash
# Plays the first level of the real program on a 1920x1080 display, by
# keyboard and by mouse, goes on to level 2 and then asks the window manager
# to close the window: the session log must hold exactly one row, "stopped",
# counting the five answers, and the process must end with status 0.
# The game runs from a copy beside its own shared folder, so the row lands
# under the output folder and never in the build tree's log.
set -euo pipefail
game="$1"; wm_close="$2"; out="$3"
here="$(cd "$(dirname "$0")" && pwd)"

. "$here/xvfb_lib.sh"
copy_game_tree "$game"
log=$LOG
start_xvfb 1920x1080
start_game_window "$out/tree/kettavo/kettavo" "$out/stdout.txt" "$out/stderr.txt" || exit 1
pid=$GAME_PID
wid=$GAME_WID
xdotool windowfocus --sync "$wid"

key() { xdotool key "$1"; }
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; }
shot() { import -window "$wid" "$out/$1.png"; }
# The study panel (or first option) and the feedback toast of the 1440x900 frame.
probe_a="170 381"; probe_b="720 885"

wait_for other                      # the menu
key space; wait_for study; shot study
key space; wait_for choosing        # keyboard: end the study, pick option 2
key Down; key Return; wait_for feedback; shot feedback
wait_for study
click 700 600; wait_for choosing    # mouse: a click ends the study, no answer
click 720 663; wait_for feedback    # option 3
wait_for study
key Return; wait_for choosing; key Return; wait_for feedback
wait_for study
click 200 880; wait_for choosing; click 720 385; wait_for feedback
wait_for study
key space; wait_for choosing; key Up; key Return; wait_for feedback
wait_for other; shot level_complete
click 720 450; wait_for study       # level 2 starts in the same session

close_and_check_stopped_row "$wm_close" "$wid" "$pid" "$log" 5
echo "desktop play: ok"
