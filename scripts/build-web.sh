#!/usr/bin/env bash
# Builds the browser build into build-web/site (index.html, kettavo.js,
# kettavo.wasm, kettavo.data and the page files). The SDL stack for
# WebAssembly comes from a cache outside the work tree
# (scripts/build-web-deps.sh), so only the first run is slow; the build cuts
# the Korean font down (scripts/make-web-font.sh, cached likewise), draws
# the app's icons with librsvg's rsvg-convert and pngquant and writes .br and
# .gz copies of the site's files with brotli and gzip.
#   scripts/build-web.sh [BUILD_DIR]     (default build-web)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-web}

export EMSDK_PYTHON=/usr/bin/python3
export NODE_PATH=/usr/share/nodejs
export EMCC_SKIP_SANITY_CHECK=1

prefix=$(scripts/build-web-deps.sh | tail -n1)
scripts/web/ensure-apt-packages.sh librsvg2-bin pngquant brotli

# A build folder configured against another build of the stack (a changed
# scripts/build-sdl-deps.sh is a new one) is configured afresh: CMake keeps the
# packages' folders it found and would link the previous build's libraries.
stack_stamp="$build_dir/.kettavo-web-deps"
if [ -f "$build_dir/CMakeCache.txt" ] && [ "$(cat "$stack_stamp" 2>/dev/null)" != "$prefix" ]; then
  rm -f "$build_dir/CMakeCache.txt"
fi
mkdir -p "$build_dir"
printf '%s\n' "$prefix" >"$stack_stamp"
emcmake cmake -S . -B "$build_dir" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" >/dev/null
# The whole site: the program, the page and the service worker written from both.
cmake --build "$build_dir" -j2 --target kettavo_site
echo "$(realpath -m "$build_dir")/site"
