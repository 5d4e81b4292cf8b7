#!/usr/bin/env bash
# Cross-builds the game for 64-bit Windows into build-windows/ and lays out
# what is shipped in build-windows/dist/: the portable folder Kettavo/ (the
# game in Kettavo/kettavo/, the family's shared folder in Kettavo/shared/),
# the same as a zip, and a per-user installer made with makensis. The SDL
# stack, libcurl and the Korean font come from caches outside the work tree
# (scripts/build-sdl-deps.sh windows, scripts/windows/build-curl.sh), so only
# the first run is slow.
#   scripts/build-windows.sh [BUILD_DIR]     (default build-windows)
# Environment: KETTAVO_WINDOWS_TESTS=ON also builds the unit tests
# (kettavo_tests.exe, for scripts/test-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-windows}
tests=${KETTAVO_WINDOWS_TESTS:-OFF}
version=1.0.0
log() { echo "build-windows: $*" >&2; }

scripts/web/ensure-apt-packages.sh nsis zip imagemagick
prefix=$(scripts/build-sdl-deps.sh windows | tail -n1)
curl_prefix=$(scripts/windows/build-curl.sh | tail -n1)
font=$(scripts/make-desktop-font.sh "$build_dir/bundled-font" | tail -n1)

cmake -S . -B "$build_dir" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_PREFIX_PATH="$prefix;$curl_prefix" -DCMAKE_FIND_ROOT_PATH="$prefix;$curl_prefix" \
  -DCMAKE_STRIP="$(command -v x86_64-w64-mingw32-strip)" \
  -DKETTAVO_BUNDLED_FONT="$font" -DKETTAVO_BUILD_TESTS="$tests" >/dev/null
cmake --build "$build_dir" -j2

dist="$build_dir/dist"
rm -rf "$dist"
cmake --install "$build_dir" --prefix "$dist/Kettavo" --strip >/dev/null
log "portable folder: $dist/Kettavo"
(cd "$dist" && zip -qr -X "Kettavo-$version-windows-x64.zip" Kettavo)
log "zip: $dist/Kettavo-$version-windows-x64.zip"
makensis -V2 -INPUTCHARSET UTF8 -DDIST="$PWD/$dist/Kettavo" -DVERSION="$version" \
  -DOUTFILE="$PWD/$dist/Kettavo-$version-windows-x64-setup.exe" packaging/windows/kettavo.nsi >&2
log "installer: $dist/Kettavo-$version-windows-x64-setup.exe"
echo "$PWD/$dist"
