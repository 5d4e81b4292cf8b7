#!/usr/bin/env bash
# Makes the Korean font a desktop build without fontconfig bundles (Windows;
# a Mac build): the KR face of Debian's Noto Sans CJK cut to every Hangul
# syllable and jamo, Latin, punctuation and the beat marks it has, so that any
# Korean text can be drawn, not only the game's own. Cut and cached by
# make-web-font.sh; prints the font's path (its OFL licence beside it as
# FONT.copyright).
#
#   scripts/make-desktop-font.sh OUTPUT_DIR
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$(realpath -m "${1:?usage: make-desktop-font.sh OUTPUT_DIR}")
"$here/make-web-font.sh"  # its packages
mkdir -p "$out"
characters="$out/characters.txt"
/usr/bin/python3 - /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc "$characters" <<'PY'
import sys
from fontTools.ttLib import TTCollection
face = TTCollection(sys.argv[1]).fonts[1]  # the KR face
have = face.getBestCmap()
ranges = [(0x20, 0x7E), (0xA0, 0xFF), (0x2000, 0x206F), (0x2190, 0x21FF), (0x2500, 0x257F),
          (0x25A0, 0x25FF), (0x3000, 0x303F), (0x1100, 0x11FF), (0x3130, 0x318F),
          (0xAC00, 0xD7A3)]
text = "".join(chr(c) for lo, hi in ranges for c in range(lo, hi + 1) if c in have)
with open(sys.argv[2], "w", encoding="utf-8") as f:
    f.write(text)
PY
font="$out/NotoSansCJKkr-Regular-subset.otf"
"$here/make-web-font.sh" "$characters" "$font"
echo "$font"
