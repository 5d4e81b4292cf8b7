# play_level_lib.sh: plays the first level of a started game window on a
# 1920x1080 display, by keyboard and by mouse, and goes on to level 2: five
# answers in one session. Source it after xvfb_lib.sh; uses $out.

play_first_level() {
  xdotool windowfocus --sync "$wid"
  full_frame_probes
  wait_for other                      # the menu
  key space; wait_for study; shot study
  key space; wait_for choosing        # keyboard: end the study, pick option 2
  shot choosing
  key Down; key Return; wait_for feedback; shot feedback
  answer_rest_of_level_one; shot level_complete
  click 720 450; wait_for study       # level 2 starts in the same session
}

# Starts the program (argument 1) on a private 1920x1080 display, plays its
# first level into level 2 and closes the window as a window manager would
# (with the tool in argument 3): the process must end with status 0 and the
# session log (argument 2) hold one "stopped" row of the five answers.
play_a_level_and_close() {
  local game="$1" log="$2" wm_close="$3"
  start_xvfb 1920x1080
  start_game_window "$game" "$out/stdout.txt" "$out/stderr.txt" || exit 1
  pid=$GAME_PID
  wid=$GAME_WID
  play_first_level
  close_and_check_stopped_row "$wm_close" "$wid" "$pid" "$log" 5
}
