#!/usr/bin/env bash
# Makes a fresh 64-bit Wine prefix once and keeps it in the cache, keyed on
# Wine's version and this script; later runs find it there. Each test run
# copies it (Wine rewrites its registry files in place, so runs must not share
# one). Prints how long the prefix took on stderr, the prefix on stdout.
#   PREFIX=$(scripts/windows/wine-prefix.sh | tail -n1)
# Environment: KETTAVO_CACHE (default ~/.cache/kettavo).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cache=$(realpath -m "${KETTAVO_CACHE:-$HOME/.cache/kettavo}")
log() { echo "wine-prefix: $*" >&2; }

"$here/../web/ensure-apt-packages.sh" wine64 libwine wine xvfb xdotool x11-utils imagemagick \
  libx11-dev gcc
wine_version=$(dpkg-query -W -f='${Version}' wine64)
key=$(printf '%s\n' "$wine_version" | cat - "${BASH_SOURCE[0]}" | sha256sum | cut -c1-12)
dir="$cache/wine/$key"
prefix="$dir/prefix"
stamp="$dir/made"

mkdir -p "$dir"
exec 9>"$dir/.lock"
flock 9
if [ -f "$stamp" ]; then
  log "cached: $prefix ($(cat "$stamp"))"
  echo "$prefix"
  exit 0
fi
rm -rf "$prefix"
started=$(date +%s%N)
# No display: wineboot needs none, and a prefix made without one has no
# window-manager settings that a test display would not match.
env -u DISPLAY WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all \
  WINEDLLOVERRIDES="mscoree,mshtml=" wineboot --init >/dev/null 2>&1
WINEPREFIX="$prefix" wineserver --wait
ms=$(( ($(date +%s%N) - started) / 1000000 ))
seconds=$((ms / 1000)).$(( ms % 1000 / 100 ))
[ -f "$prefix/system.reg" ] || { log "error: wineboot made no prefix"; exit 1; }
echo "made in $seconds s with wine $wine_version" >"$stamp"
log "made a fresh prefix in $seconds s: $prefix"
echo "$prefix"
