#!/usr/bin/env bash
# Installs the Windows installer silently under Wine as a user without
# administrator rights asks for nothing, then uninstalls it: the game, its
# Start-menu entry (the Korean name, the game's icon) and its uninstall entry
# come and go, while the session records in shared\ stay.
#   tests/e2e/windows_installer.sh SETUP_EXE OUT
# Expects WINEPREFIX (a prefix of its own) in the environment.
set -euo pipefail
setup="$1"; out="$2"
here="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$out"
mkdir -p "$out"
export WINEARCH=win64 WINEDEBUG=-all
fail() { echo "windows installer: $*"; exit 1; }

# The manifest asks to run as the invoking user, so Windows shows no UAC prompt.
grep -aq 'level="asInvoker"' "$setup" || fail "the installer asks for more than the user's rights"

name=$(sed -n 's/^!define DISPLAY_NAME "\(.*\)"$/\1/p' "$here/../../packaging/windows/kettavo.nsi")
[ -n "$name" ] || fail "no DISPLAY_NAME in kettavo.nsi"
unix_path() { winepath -u "$(wine cmd /c echo "$1" | tr -d '\r')" 2>/dev/null; }
install_dir="$(unix_path '%LOCALAPPDATA%')/Programs/Kettavo"
shortcut="$(unix_path '%APPDATA%')/Microsoft/Windows/Start Menu/Programs/$name.lnk"
records_shortcut="$(unix_path '%APPDATA%')/Microsoft/Windows/Start Menu/Programs/$name - 기록 보기.lnk"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kettavo'

timeout 120 wine "$setup" /S
timeout 60 wineserver --wait
[ -f "$install_dir/kettavo/kettavo.exe" ] || fail "no kettavo.exe in $install_dir/kettavo"
[ -f "$install_dir/kettavo/assets/fonts/NotoSansCJKkr-Regular-subset.otf" ] || fail "no bundled font"
[ -f "$install_dir/kettavo/assets/fonts/NotoSansCJKkr-LICENSE.txt" ] || fail "no font licence"
[ -f "$install_dir/kettavo/licenses/curl.txt" ] || fail "no libcurl licence"
[ -d "$install_dir/shared/session_logs" ] || fail "no shared\\session_logs"
[ -f "$shortcut" ] || fail "no Start-menu entry $shortcut"
# A shell link names its icon's file, as UTF-16 in a Unicode link.
python3 -c 'import sys; d = open(sys.argv[1], "rb").read()
sys.exit(0 if "kettavo.ico".encode("utf-16-le") in d or b"kettavo.ico" in d else 1)' "$shortcut" ||
  fail "the Start-menu entry has not the game's icon"
# The caregivers' entry opens the game on its records view.
[ -f "$records_shortcut" ] || fail "no Start-menu entry $records_shortcut"
python3 -c 'import sys; d = open(sys.argv[1], "rb").read()
sys.exit(0 if "--records".encode("utf-16-le") in d or b"--records" in d else 1)' "$records_shortcut" ||
  fail "the records entry does not pass --records"
wine reg query "$uninstall_key" /v DisplayName >"$out/registered.txt" 2>&1 ||
  fail "no uninstall entry"

# A caregiver's records, then the uninstaller as Windows' settings start it.
printf 'game,status\r\nkettavo,stopped\r\n' >"$install_dir/shared/session_logs/records.csv"
timeout 120 wine "$install_dir/uninstall.exe" /S
timeout 60 wineserver --wait
[ ! -e "$install_dir/kettavo" ] || fail "the game's folder is still there"
[ ! -e "$shortcut" ] || fail "the Start-menu entry is still there"
[ ! -e "$records_shortcut" ] || fail "the records entry is still there"
[ ! -e "$install_dir/uninstall.exe" ] || fail "the uninstaller is still there"
! wine reg query "$uninstall_key" >/dev/null 2>&1 || fail "the uninstall entry is still there"
[ "$(cat "$install_dir/shared/session_logs/records.csv")" = $'game,status\r\nkettavo,stopped\r' ] ||
  fail "the session records did not survive"
echo "windows installer: ok"
