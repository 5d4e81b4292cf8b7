# play_level_lib.sh: plays the first level of a started game window on a
# 1920x1080 display, by keyboard and by mouse, and goes on to level 2: five
# answers in one session. Source it after xvfb_lib.sh; uses $wid, $pid, $out.
key() { xdotool key "$1"; }
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; }
shot() { import -window "$wid" "$out/$1.png"; }
# The study panel (or first option) and the feedback toast of the 1440x900 frame.
probe_a="170 381"; probe_b="720 885"

play_first_level() {
  xdotool windowfocus --sync "$wid"
  wait_for other                      # the menu
  key space; wait_for study; shot study
  key space; wait_for choosing        # keyboard: end the study, pick option 2
  shot choosing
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
}
