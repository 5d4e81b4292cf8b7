#!/usr/bin/env bash
# Makes the Korean font the browser build ships: the KR face (index 1) of
# Debian's Noto Sans CJK Regular collection, cut down to printable ASCII, the
# few symbols the game draws, CJK punctuation, full-width forms and all
# precomposed Hangul syllables. The result is cached outside the work tree,
# keyed on the font and fontTools package versions and on this script, with
# the font's licence (OFL) copied beside it.
#
#   scripts/make-web-font.sh
#
# Environment: KETTAVO_CACHE (default ~/.cache/kettavo).
# Prints the font's path as the last line of stdout; progress goes to stderr.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cache=${KETTAVO_CACHE:-$HOME/.cache/kettavo}
log() { echo "make-web-font: $*" >&2; }

"$here/web/ensure-apt-packages.sh" fonts-noto-cjk python3-fonttools

collection=/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
licence=/usr/share/doc/fonts-noto-cjk/copyright
name=NotoSansCJKkr-Regular-subset.otf
unicodes="U+0020-007E,U+00B7,U+2501,U+25CF,U+AC00-D7A3,U+3000-303F,U+FF01-FF5E"

versions=$(dpkg-query -W -f='${Package} ${Version}\n' fonts-noto-cjk python3-fonttools)
key=$(printf '%s\n' "$versions" | cat - "${BASH_SOURCE[0]}" | sha256sum | cut -c1-16)
dir="$cache/web-font/$key"
font="$dir/$name"

if [ ! -s "$font" ] || [ ! -s "$dir/copyright" ]; then
  mkdir -p "$dir"
  tmp=$(mktemp "$dir/.subset.XXXXXX")
  trap 'rm -f "$tmp"' EXIT
  log "subsetting face 1 of $collection"
  /usr/bin/python3 -m fontTools.subset "$collection" --font-number=1 \
    --unicodes="$unicodes" --no-hinting --layout-features='' \
    --drop-tables+=vhea,vmtx,VORG --output-file="$tmp" >&2
  # Make sure the cut kept the face we meant and the glyphs the game draws.
  /usr/bin/python3 - "$tmp" >&2 <<'PY'
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
family = f["name"].getDebugName(1)
if family != "Noto Sans CJK KR":
    sys.exit(f"subset has family {family!r}, expected 'Noto Sans CJK KR'")
cmap = f.getBestCmap()
need = [0x41, 0xB7, 0x2501, 0x25CF, 0x3001, 0xAC00, 0xB2E8, 0xD7A3, 0xFF01]
lost = [hex(c) for c in need if c not in cmap]
if lost:
    sys.exit(f"subset lacks {lost}")
PY
  cp "$licence" "$dir/copyright"
  chmod 644 "$tmp"  # mktemp made it private; the font is served and shipped
  mv "$tmp" "$font"
  trap - EXIT
  log "wrote $font ($(stat -c %s "$font") bytes)"
fi

echo "$font"
