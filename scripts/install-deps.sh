#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the desktop build and its tests
# need and the machine lacks. Safe to run again: packages already present are
# skipped, and apt's lists are refreshed only when something must be installed.
#
#   scripts/install-deps.sh            desktop build, its package, tests and benchmarks
#   scripts/install-deps.sh --web      also the browser toolchain and test browser
set -euo pipefail

want_web=0
for arg in "$@"; do
  case "$arg" in
    --web) want_web=1 ;;
    *) echo "unknown option: $arg" >&2; exit 2 ;;
  esac
done

packages=(
  build-essential g++ cmake make pkg-config python3
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev
  libfontconfig-dev fontconfig fonts-noto-cjk libcurl4-openssl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xdotool x11-utils imagemagick
  fonts-dejavu-core clang libclang-rt-14-dev valgrind
  dpkg-dev librsvg2-bin desktop-file-utils appstream lintian
)
if [ "$want_web" = 1 ]; then
  packages+=(emscripten chromium binaryen python3-fonttools dpkg-dev pngquant)
fi

exec "$(dirname "${BASH_SOURCE[0]}")/web/ensure-apt-packages.sh" "${packages[@]}"
