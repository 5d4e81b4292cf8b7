#!/usr/bin/env bash
# Checks the Debian package as a caregiver's machine would get it: lintian
# finds no error, the launcher entry and AppStream record pass Debian's
# validators, the dependencies name the runtime libraries and the font, and
# the package unpacked into a throw-away root runs: --version, --help and a
# wrong argument answer as they should, and a level played from its launcher's
# command ends with status 0 and one row in the user's data folder (a
# throw-away HOME), without a warning and without a shared folder anywhere.
#   package_install.sh <package.deb> <wm_close tool> <output folder>
set -euo pipefail
deb="$(realpath "$1")"; wm_close="$(realpath "$2")"; out="$3"
here="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$out"
mkdir -p "$out"
out="$(realpath "$out")"

fail() { echo "package: $*" >&2; exit 1; }

status=0; lintian --fail-on error --display-info "$deb" >"$out/lintian.txt" 2>&1 || status=$?
grep -v 'running with root privileges' "$out/lintian.txt" || true  # said to root on every run
[ "$status" -eq 0 ] || fail "lintian reports an error (see above)"

depends="$(dpkg-deb -f "$deb" Depends)"
for needed in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 libfontconfig1 fontconfig \
              fonts-noto-cjk; do
  grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done

root="$out/root"
dpkg -x "$deb" "$root"
desktop-file-validate "$root"/usr/share/applications/*.desktop
appstreamcli validate --no-net --strict "$root"/usr/share/metainfo/*.metainfo.xml
entry="$(ls "$root"/usr/share/applications/*.desktop)"
# The entry's command and its records action's: the same program, the
# action with --records.
command="$(sed -n 's/^Exec=//p' "$entry" | head -n1)"
game="$root/usr/bin/$command"
[ -x "$game" ] || fail "the launcher's command $command is not in /usr/bin"
[ "$(sed -n 's/^Exec=//p' "$entry" | sed -n 2p)" = "$command --records" ] ||
  fail "the launcher's records action does not run $command --records"
icon="$(sed -n 's/^Icon=//p' "$entry")"
for size in 48 64 128 256 512; do
  [ -f "$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png" ] || fail "no $size px icon"
done

# The installed game, from a throw-away home: nothing of the test machine's
# own user is read or written.
export HOME="$out/home"
unset XDG_DATA_HOME
mkdir -p "$HOME"

status=0; version="$("$game" --version)" || status=$?
[ "$status" -eq 0 ] && [[ "$version" =~ ^kettavo\ [0-9]+\.[0-9]+\.[0-9]+$ ]] \
  || fail "--version: status $status, printed '$version'"
status=0; "$game" --help >"$out/help.txt" || status=$?
[ "$status" -eq 0 ] && grep -q -- '--version' "$out/help.txt" || fail "--help: status $status"
status=0; "$game" --no-such-option >"$out/bad.out" 2>"$out/bad.err" || status=$?
[ "$status" -eq 2 ] && [ ! -s "$out/bad.out" ] && [ "$(wc -l <"$out/bad.err")" -eq 1 ] \
  || fail "a wrong argument: status $status, $(cat "$out/bad.err")"

log="$HOME/.local/share/cognitive-training/vorlix_64_rhythm_memory/session_logs/vorlix_64_rhythm_memory_sessions.csv"
. "$here/xvfb_lib.sh"
. "$here/play_level_lib.sh"
play_a_level_and_close "$game" "$log" "$wm_close"

if grep -q 'session log' "$out/stderr.txt"; then fail "warning: $(cat "$out/stderr.txt")"; fi
shared="$(find "$root" "$out/home" -name shared -type d)"
[ -z "$shared" ] || fail "a shared folder was made: $shared"
echo "package install and play: ok"
