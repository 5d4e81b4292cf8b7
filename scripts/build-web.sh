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

emcmake cmake -S . -B "$build_dir" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" >/dev/null
# The whole site: the program, the page and the service worker written from both.
cmake --build "$build_dir" -j2 --target kettavo_site
echo "$(realpath -m "$build_dir")/site"
