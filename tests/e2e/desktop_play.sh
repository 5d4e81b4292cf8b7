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
play_a_level_and_close "$out/tree/kettavo/kettavo" "$LOG" "$wm_close"
echo "desktop play: ok"
