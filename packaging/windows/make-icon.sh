#!/usr/bin/env bash
# Draws the game's Windows icon: a short and a long beat ("●━") in the game's
# slate on its accent colour, at the sizes Windows asks for (16 to 256 px).
#   packaging/windows/make-icon.sh OUT.ico
set -euo pipefail
out=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
convert -size 256x256 xc:none \
  -fill 'rgb(250,191,96)' -draw 'roundrectangle 8,8 247,247 48,48' \
  -fill 'rgb(48,50,62)' -draw 'circle 74,128 74,96' \
  -draw 'roundrectangle 122,112 222,144 10,10' \
  "$tmp/icon.png"
convert "$tmp/icon.png" -depth 8 -define icon:auto-resize=256,64,48,32,24,16 "$tmp/icon.ico"
mv "$tmp/icon.ico" "$out"
