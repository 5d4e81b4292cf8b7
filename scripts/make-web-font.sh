#!/usr/bin/env bash
# Makes the Korean font the browser build ships: the KR face (index 1) of
# Debian's Noto Sans CJK Regular collection, cut down to exactly the characters
# the game can draw (the build writes them from the text catalogue and the
# question generator: write_page_texts --characters). The result is cached
# outside the work tree, keyed on the font and fontTools package versions, the
# characters and this script, and copied to OUTPUT with the font's licence
# (OFL) beside it as OUTPUT.copyright.
#
#   scripts/make-web-font.sh CHARACTERS_FILE OUTPUT
#   scripts/make-web-font.sh      (only installs what the font is made from)
#
# Environment: KETTAVO_CACHE (default ~/.cache/kettavo).
# Progress goes to stderr.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cache=${KETTAVO_CACHE:-$HOME/.cache/kettavo}
log() { echo "make-web-font: $*" >&2; }

"$here/web/ensure-apt-packages.sh" fonts-noto-cjk python3-fonttools
[ $# -eq 0 ] && exit 0
if [ $# -ne 2 ] || [ ! -s "$1" ]; then
  echo "usage: make-web-font.sh [CHARACTERS_FILE OUTPUT]" >&2
  exit 2
fi
characters=$1
output=$2

collection=/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
licence=/usr/share/doc/fonts-noto-cjk/copyright
name=NotoSansCJKkr-Regular-subset.otf

versions=$(dpkg-query -W -f='${Package} ${Version}\n' fonts-noto-cjk python3-fonttools)
key=$(printf '%s\n' "$versions" | cat - "$characters" "${BASH_SOURCE[0]}" | sha256sum | cut -c1-16)
dir="$cache/web-font/$key"
font="$dir/$name"

if [ ! -s "$font" ] || [ ! -s "$dir/copyright" ]; then
  mkdir -p "$dir"
  tmp=$(mktemp "$dir/.subset.XXXXXX")
  trap 'rm -f "$tmp"' EXIT
  log "subsetting face 1 of $collection to $(wc -m <"$characters") characters"
  /usr/bin/python3 -m fontTools.subset "$collection" --font-number=1 \
    --text-file="$characters" --no-hinting --layout-features='' \
    --drop-tables+=vhea,vmtx,VORG --output-file="$tmp" >&2
  # Make sure the cut kept the face we meant and a glyph for every character.
  /usr/bin/python3 - "$tmp" "$characters" >&2 <<'PY'
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
family = f["name"].getDebugName(1)
if family != "Noto Sans CJK KR":
    sys.exit(f"subset has family {family!r}, expected 'Noto Sans CJK KR'")
cmap = f.getBestCmap()
with open(sys.argv[2], encoding="utf-8") as chars:
    need = {ord(c) for c in chars.read() if c not in "\r\n"}
lost = sorted(f"U+{c:04X}" for c in need if c not in cmap)
if lost:
    sys.exit(f"the font has no glyph for {' '.join(lost)}")
PY
  cp "$licence" "$dir/copyright"
  chmod 644 "$tmp"  # mktemp made it private; the font is served and shipped
  mv "$tmp" "$font"
  trap - EXIT
  log "wrote $font ($(stat -c %s "$font") bytes)"
fi

mkdir -p "$(dirname "$output")"
cp "$font" "$output"
cp "$dir/copyright" "$output.copyright"
