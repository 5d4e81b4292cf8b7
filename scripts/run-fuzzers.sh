#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (a CMake configure of its
# own) and runs each for a bounded time from its committed seed corpus.
#   scripts/run-fuzzers.sh [BUILD_DIR]       default build-fuzz
#   FUZZ_SECONDS=N                           time per target, default 10
# New inputs go to BUILD_DIR/corpus/<target>/ (the committed seeds stay as
# they are); a crash leaves its input in BUILD_DIR/artifacts/ and fails.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-10}
jobs=${JOBS:-2}
cxx=${FUZZ_CXX:-clang++}

cmake -S fuzz -B "$build" -G "Unix Makefiles" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$build" -j"$jobs"

mkdir -p "$build/artifacts"
status=0
for seeds in fuzz/corpus/*/; do
  name=$(basename "$seeds")
  target="$build/fuzz_$name"
  work="$build/corpus/$name"
  mkdir -p "$work"
  echo "== fuzz_$name: ${seconds}s"
  if ! "$target" "$work" "$seeds" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/${name}-" \
      >"$build/fuzz_$name.log" 2>&1; then
    echo "fuzz_$name FAILED; see $build/fuzz_$name.log and $build/artifacts/" >&2
    tail -n 40 "$build/fuzz_$name.log" >&2
    status=1
  else
    grep -E '^stat::number_of_executed_units' "$build/fuzz_$name.log" || true
  fi
done
exit $status
