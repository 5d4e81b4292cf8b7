#!/usr/bin/env bash
# Starts the desktop game many times under Xvfb, with busy processes beside it
# to load the cores, and reports how long each start took until its window
# existed and until its first frame was presented, with the slowest step of
# each start (the game's KETTAVO_TRACE_STARTUP log). For chasing slow or
# stalled starts; not part of make bench.
#   bench/start-many.sh GAME [STARTS (default 20)] [BUSY PROCESSES (default 3)]
set -euo pipefail
game=$(realpath "$1")
starts=${2:-20}
busy=${3:-3}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/e2e/xvfb_lib.sh"
start_xvfb 1920x1080

work=$(mktemp -d "${TMPDIR:-/tmp}/kettavo-starts.XXXXXX")
busy_pids=()
cleanup() {
  for p in "${busy_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap 'cleanup; kill $XVFB_PID 2>/dev/null' EXIT
for _ in $(seq "$busy"); do
  (while :; do :; done) &
  busy_pids+=($!)
done

printf 'start\twindow_ms\tfirst_frame_ms\tslowest step\n'
for i in $(seq "$starts"); do
  t0=$(date +%s%N)
  KETTAVO_TRACE_STARTUP=1 "$game" >/dev/null 2>"$work/trace.$i" &
  pid=$!
  window=""
  for _ in $(seq 300); do
    if xdotool search --name '^Kettavo$' >/dev/null 2>&1; then
      window=$(( ($(date +%s%N) - t0) / 1000000 ))
      break
    fi
    sleep 0.05
  done
  for _ in $(seq 100); do
    grep -q "first frame presented" "$work/trace.$i" && break
    sleep 0.05
  done
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  frame=$(awk '/first frame presented/ {print $2}' "$work/trace.$i")
  slowest=$(sed -n 's/^kettavo-startup: *[0-9.]* ms (+ *\([0-9.]*\)) \(.*\) \[.*$/\1 ms \2/p' "$work/trace.$i" |
    sort -rn | head -n1)
  printf '%s\t%s\t%s\t%s\n' "$i" "${window:-NONE}" "${frame:-NONE}" "$slowest"
  [ -n "$window" ] || { echo "no window; its trace:"; cat "$work/trace.$i"; }
done
