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
. "$here/play_level_lib.sh"
copy_game_tree "$game"
log=$LOG
start_xvfb 1920x1080
start_game_window "$out/tree/kettavo/kettavo" "$out/stdout.txt" "$out/stderr.txt" || exit 1
pid=$GAME_PID
wid=$GAME_WID
play_first_level

close_and_check_stopped_row "$wm_close" "$wid" "$pid" "$log" 5
echo "desktop play: ok"
