#!/usr/bin/env bash
# Builds the benchmarks and measures every performance figure of the game:
# frame costs (twice, as ratios to the floor of the same run), start-up,
# peak memory and idle CPU of the desktop process under Xvfb, and the browser
# build's transfer size and time to its first state record. Prints a summary
# with the targets and writes it, with the raw results, to build-bench/results/.
#   bench/run-benchmarks.sh [--skip-browser]      (or: make bench)
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-bench
extra=()
web_flag=--web
for arg in "$@"; do
  case "$arg" in
    --skip-browser) extra+=(--skip-browser); web_flag= ;;
    *) echo "unknown option: $arg" >&2; exit 2 ;;
  esac
done

scripts/install-deps.sh $web_flag
cmake -S . -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKETTAVO_BUILD_TESTS=OFF -DKETTAVO_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"${JOBS:-2}" >/dev/null

source tests/e2e/xvfb_lib.sh
start_xvfb 1920x1080
python3 bench/figures.py "$build" "$build/results" "${extra[@]}"
