#!/usr/bin/env bash
# The facility server's screens in a real window on a small display, with a
# service that asks no network (tests/tools/hub_screens_demo.cpp): the
# records view's line, the caregivers' area held open, its form filled in by
# keys, a check answered by the service's thread ("서버에 연결하는 중입니다."
# first, then the wrong password's text, its mark in the problem's colour),
# the password put right and saved (the mark in the good colour, "연결 끊기"
# there), and the records view's line after it. Screenshots go to the output
# folder for a person to look at.
# Usage: desktop_hub_screens.sh DEMO WM_CLOSE OUT SCREEN (1280x720, 1024x768)
set -euo pipefail
game="$1"; wm_close="$2"; out="$3"; screen="$4"
here="$(cd "$(dirname "$0")" && pwd)"
sw=${screen%x*}; sh=${screen#*x}
# The size rule's frame for this display (content/constants.cpp).
fw=$(( sw - 60 > 1440 ? 1440 : (sw - 60 < 1100 ? 1100 : sw - 60) ))
fh=$(( sh - 90 > 900 ? 900 : (sh - 90 < 740 ? 740 : sh - 90) ))

. "$here/xvfb_lib.sh"
copy_game_tree "$game"
start_xvfb "$screen"
start_game_window "$out/tree/kettavo/$(basename "$game")" "$out/stdout.txt" "$out/stderr.txt" || exit 1
pid=$GAME_PID
wid=$GAME_WID
xdotool windowfocus --sync "$wid"
sleep 1
info=$(xwininfo -id "$wid")
field() { awk -F: -v k="$1" '$1 ~ k {gsub(/ /, "", $2); print $2}' <<<"$info"; }
ww=$(field "Width"); wh=$(field "Height")
echo "display $screen, frame ${fw}x${fh}, window ${ww}x${wh}"
# Frame pixels to window pixels, through the same fit as the game's presentation.
if [ $((ww * fh)) -gt $((wh * fw)) ]; then vw=$((wh * fw / fh)); vh=$wh; else vw=$ww; vh=$((ww * fh / fw)); fi
vx=$(((ww - vw) / 2)); vy=$(((wh - vh) / 2))
wpx() { echo $((vx + $1 * vw / fw)) $((vy + $2 * vh / fh)); }
move() { local p; p=$(wpx "$1" "$2"); xdotool mousemove --window "$wid" ${p% *} ${p#* }; }
click() { move "$1" "$2"; xdotool click 1; sleep 0.3; }
shot() { import -window "$wid" "$out/$1.png"; }
key() { xdotool key --window "$wid" "$@"; sleep 0.2; }
type_text() { xdotool type --window "$wid" --delay 30 "$1"; sleep 0.2; }
# Whether the frame's rectangle (x y w h) holds a pixel of the colour (hex),
# each channel within 6 of it: the window shows the frame scaled.
has_colour() {
  local a b
  a=$(wpx "$2" "$3"); b=$(wpx $(($2 + $4)) $(($3 + $5)))
  convert "$out/$1.png" -crop "$(( ${b% *} - ${a% *} ))x$(( ${b#* } - ${a#* } ))+${a% *}+${a#* }" \
    txt:"$out/pixels.txt"
  python3 -c '
import re, sys
want = [int(sys.argv[1][i:i + 2], 16) for i in (0, 2, 4)]
for line in sys.stdin:
    m = re.search(r"#([0-9A-Fa-f]{6})", line)
    if m and all(abs(int(m.group(1)[i * 2:i * 2 + 2], 16) - want[i]) <= 6 for i in range(3)):
        sys.exit(0)
sys.exit(1)' "$6" <"$out/pixels.txt"
}
fail() { echo "$1"; shot failure; kill "$pid" 2>/dev/null; exit 1; }

# Where the screens put things on this frame (core/hub_form.cpp,
# core/shared_device_screens.cpp): the small face's size, the records view's
# band and buttons, the caregivers' area's buttons, the form's answer and buttons.
small=$(( fh * 38 / 1000 < 28 ? 28 : fh * 38 / 1000 ))
band_h=$(( 2 * (small * 3 / 2) + 8 )); band_y=$(( fh - band_h - 4 ))
records_buttons_y=$(( band_y - 4 - 72 ))
form_buttons_y=$(( fh - 16 - 72 )); news_h=$band_h; news_y=$(( form_buttons_y - 12 - news_h ))

sleep 1; shot records_not_connected
has_colour records_not_connected 60 "$band_y" 24 "$band_h" C4B494 || fail "no mark of the line on sending"

# The caregivers' area: its button held for two seconds.
move $((60 + 320 + 16 + 170)) $((records_buttons_y + 36))
xdotool mousedown 1; sleep 2.6; xdotool mouseup 1; sleep 0.5
shot caregivers_area
click $((fw - 576 + 150)) $((fh - 90 - 72 + 36))     # "기관 서버 연결"
sleep 0.5; shot form_empty

type_text "https://hub.example:6984"; key Tab
type_text "kettavo"; key Tab
type_text "device-01"; key Tab
type_text "not-it"; key Tab
type_text "Office PC"
click 160 $((form_buttons_y + 36))                     # "연결 확인"
shot form_checking
has_colour form_checking 60 "$news_y" 24 "$news_h" FABF60 || fail "no waiting mark while checking"
sleep 2; shot form_problem
has_colour form_problem 60 "$news_y" 24 "$news_h" D75F5F || fail "no problem mark after the check"

# The password put right, by keys: up from "연결 확인" to this device's name,
# up to the user, across to the password; erased, typed again, and saved.
key Up; key Up; key Right
for _ in 1 2 3 4 5 6; do key BackSpace; done
type_text "right"
click $((60 + 216 + 160)) $((form_buttons_y + 36))      # "저장하고 연결하기"
sleep 2; shot form_connected
has_colour form_connected 60 "$news_y" 24 "$news_h" 49AB70 || fail "no good mark after saving"
has_colour form_connected $((60 + 552 + 20)) $((form_buttons_y + 14)) 10 10 FFFFFF ||
  fail "no \"연결 끊기\" after saving"

key Escape; key Escape; sleep 0.5; shot records_connected
has_colour records_connected 60 "$band_y" 24 "$band_h" FABF60 || fail "no waiting mark on the records line"

"$wm_close" "$wid"; wait "$pid"

# A device already connected: the form opens filled in but for the password,
# with how the sending stands and "연결 끊기", which disconnects it.
printf '#!/bin/sh\nexec "$(dirname "$0")/%s" --connected\n' "$(basename "$game")" \
  >"$out/tree/kettavo/connected.sh"
chmod +x "$out/tree/kettavo/connected.sh"
start_game_window "$out/tree/kettavo/connected.sh" "$out/stdout2.txt" "$out/stderr2.txt" || exit 1
pid=$GAME_PID
wid=$GAME_WID
xdotool windowfocus --sync "$wid"
sleep 1
move $((60 + 320 + 16 + 170)) $((records_buttons_y + 36))
xdotool mousedown 1; sleep 2.6; xdotool mouseup 1; sleep 0.5
click $((fw - 576 + 150)) $((fh - 90 - 72 + 36))
sleep 0.5; shot form_opened_connected
has_colour form_opened_connected 60 "$news_y" 24 "$news_h" FABF60 ||
  fail "no line on sending on the connected form"
click $((60 + 552 + 100)) $((form_buttons_y + 36))      # "연결 끊기"
sleep 0.5; shot form_disconnected
has_colour form_disconnected $((60 + 552 + 20)) $((form_buttons_y + 14)) 10 10 FFFFFF &&
  fail "\"연결 끊기\" still there after disconnecting"
key Escape; key Escape; sleep 0.5; shot records_disconnected
has_colour records_disconnected 60 "$band_y" 24 "$band_h" C4B494 || fail "the records line still connected"
"$wm_close" "$wid"; wait "$pid"

if grep -q . "$out"/stderr*.txt; then echo "standard error:"; cat "$out"/stderr*.txt; exit 1; fi
echo "desktop hub screens $screen: ok"
