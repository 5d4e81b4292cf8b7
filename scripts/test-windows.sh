#!/usr/bin/env bash
# Tests the Windows build under Debian's Wine on a private Xvfb display: the
# unit tests cross-built (less tests/windows/unit_exclusions.txt), libcurl
# against servers on 127.0.0.1 (tests/e2e/windows_http_client.sh), the game
# played end to end from the portable folder (tests/e2e/windows_play.sh), and
# the installer installed and uninstalled for the current user
# (tests/e2e/windows_installer.sh). The Wine prefix is made once and cached
# (scripts/windows/wine-prefix.sh); each run works on a copy of it.
#   scripts/test-windows.sh [BUILD_DIR]     (default build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-windows}
out="$PWD/$build_dir/test-output"
log() { echo "test-windows: $*" >&2; }
began=$SECONDS

scripts/web/ensure-apt-packages.sh wine64 libwine wine xvfb xdotool x11-utils imagemagick \
  libx11-dev gcc python3 nodejs openssl curl
KETTAVO_WINDOWS_TESTS=ON scripts/build-windows.sh "$build_dir" >/dev/null
cached_prefix=$(scripts/windows/wine-prefix.sh | tail -n1)

mkdir -p "$out" "$build_dir/tools"
cc -O2 -o "$build_dir/tools/wm_close" tests/tools/wm_close.c -lX11

# A prefix of this run's own, copied from the cache: Wine rewrites its
# registry files in place, so a run must never write into the cached one.
export WINEPREFIX="$PWD/$build_dir/wine-prefix" WINEARCH=win64 WINEDEBUG=-all
finish() {
  wineserver -k 2>/dev/null || true
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
}
trap finish EXIT
rm -rf "$WINEPREFIX"
cp -a "$cached_prefix" "$WINEPREFIX"

# --- Unit tests -----------------------------------------------------------------
excluded=$(sed -e 's/#.*//' tests/windows/unit_exclusions.txt | awk 'NF { print $1 }' | paste -sd:)
log "unit tests under Wine, leaving out: ${excluded//:/ }"
. tests/e2e/xvfb_lib.sh
start_xvfb 1920x1080
trap finish EXIT  # start_xvfb set its own
unit_started=$SECONDS
status=0
(cd "$build_dir" && timeout 1200 wine kettavo/kettavo_tests.exe --gtest_brief=1 \
  --gtest_filter="-$excluded") >"$out/windows-unit.txt" 2>&1 || status=$?
grep -E '^\[  (PASSED|FAILED|SKIPPED) |tests? from .* ran' "$out/windows-unit.txt" >&2 || true
if [ "$status" -ne 0 ]; then
  grep -B30 '^\[  FAILED  \]' "$out/windows-unit.txt" | head -200 >&2
  log "unit tests failed (status $status); whole output: $out/windows-unit.txt"
  exit 1
fi
log "unit tests passed in $((SECONDS - unit_started)) s"

# --- libcurl against a CouchDB-compatible server and an HTTPS one ------------------
http_started=$SECONDS
tests/e2e/windows_http_client.sh "$build_dir/kettavo/kettavo_http_client_check.exe" \
  "$out/windows-http-client" >&2
log "HTTP client checked in $((SECONDS - http_started)) s"
kill "$XVFB_PID" 2>/dev/null || true
wineserver -k 2>/dev/null || true

# --- The game end to end, and the installer -------------------------------------
tests/e2e/windows_play.sh "$build_dir/dist/Kettavo" "$build_dir/tools/wm_close" "$out/windows-play"
wineserver -k 2>/dev/null || true
tests/e2e/windows_installer.sh "$build_dir"/dist/Kettavo-*-setup.exe "$out/windows-installer"
log "all passed in $((SECONDS - began)) s; screenshots in $out/windows-play/"
