#!/usr/bin/env bash
# Builds the SDL stack for a cross target: SDL2, FreeType, SDL2_ttf and
# SDL2_image (stb backend) as static libraries, from Debian's source packages
# (with Debian's patches). `web` builds them for WebAssembly with Debian's
# Emscripten, `windows` for x86_64-w64-mingw32 with Debian's mingw-w64 (and,
# for the cross-built unit tests, GoogleTest from Debian's googletest
# sources). The result is an install prefix in a cache outside the work tree,
# keyed on the source package versions, the compiler's version and this
# script, so a second run only looks the key up and returns. Also makes the
# bundled Korean font (scripts/make-web-font.sh).
#
#   PREFIX=$(scripts/build-sdl-deps.sh web|windows | tail -n1)
#
# Environment: KETTAVO_CACHE (default ~/.cache/kettavo).
# Prints the prefix as the last line of stdout; progress goes to stderr.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
self="$here/$(basename "${BASH_SOURCE[0]}")"
cache=$(realpath -m "${KETTAVO_CACHE:-$HOME/.cache/kettavo}")
jobs=2
target=${1:-}
log() { echo "build-$target-deps: $*" >&2; }
die() { log "error: $*"; exit 1; }

case "$target" in
  web)
    # Debian's emcc wrapper runs the first python3 on PATH unless told; this node
    # does not look in Debian's module folder, where emcc's acorn lives.
    export EMSDK_PYTHON=/usr/bin/python3
    export NODE_PATH=/usr/share/nodejs
    export EMCC_SKIP_SANITY_CHECK=1
    "$here/web/ensure-apt-packages.sh" \
      emscripten binaryen dpkg-dev python3-fonttools chromium fonts-noto-cjk cmake make
    compiler="emscripten=$(dpkg-query -W -f='${Version}' emscripten)"
    configure=(emcmake cmake)
    # No threads: pthreads would need cross-origin isolation headers on the page.
    # Of SDL's subsystems the game starts video (with events and timers) alone,
    # and draws into the window's framebuffer, never through OpenGL: sound,
    # joysticks, the rest and the WebGL glue would be code every first visit
    # downloads.
    sdl_flags=(-DSDL_PTHREADS=OFF -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF
               -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_OPENGL=OFF
               -DSDL_OPENGLES=OFF
    # Of SDL's blitters, those the game's surfaces take (all 32-bit): the
    # plain copy, blending (SDL_blit_A.c) and conversion (SDL_blit_N.c), with
    # SDL's generic blit for anything else. Not the generated table for
    # colour-modulated and scaled blits, run-length encoded surfaces, 1- and
    # 8-bit sources or the 16-bit paths: some 110 kB of code none of its
    # frames runs.
               "-DCMAKE_C_FLAGS=-DSDL_HAVE_BLIT_AUTO=0 -DSDL_HAVE_RLE=0 -DSDL_HAVE_BLIT_0=0 -DSDL_HAVE_BLIT_1=0 -DSDL_HAVE_BLIT_N_RGB565=0")
    # SDL2_image reads PNG only: the game's pictures are PNG files.
    image_flags=(-DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_LBM=OFF
                 -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF
                 -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
                 -DSDL2IMAGE_JPG_SAVE=OFF -DSDL2IMAGE_PNG_SAVE=OFF)
    # FreeType with the modules the one face it opens needs (see below).
    freetype_modules=web
    # SDL's canvas framebuffer sets the pixels' alpha in compiled code rather
    # than a byte at a time in script.
    sdl_patch="$here/web/patch-sdl-framebuffer.py"
    description="Static WebAssembly SDL stack"
    ;;
  windows)
    "$here/web/ensure-apt-packages.sh" \
      g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
      mingw-w64-x86-64-dev googletest dpkg-dev python3-fonttools fonts-noto-cjk cmake make
    compiler="mingw=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)"
    compiler+=" googletest=$(dpkg-query -W -f='${Version}' googletest)"
    toolchain="$here/../cmake/mingw-w64-x86_64.cmake"
    configure=(cmake -DCMAKE_TOOLCHAIN_FILE="$toolchain")
    sdl_flags=()
    image_flags=()
    freetype_modules=all
    sdl_patch=
    description="Static x86_64-w64-mingw32 SDL stack"
    ;;
  *) echo "usage: $0 web|windows" >&2; exit 2 ;;
esac

# --- Source entries: the machine's own archive, with deb-src types -----------
debian_sources=/etc/apt/sources.list.d/debian.sources
src_list=/etc/apt/sources.list.d/kettavo-deb-src.sources
[ -f "$debian_sources" ] || die "$debian_sources not found"
if ! grep -Eq '^Types:.*deb-src' "$debian_sources"; then
  wanted=$(sed -E 's/^Types:[[:space:]]*deb[[:space:]]*$/Types: deb-src/' "$debian_sources")
  grep -q '^Types: deb-src$' <<<"$wanted" || die "no 'Types: deb' entry in $debian_sources"
  if [ ! -f "$src_list" ] || [ "$(cat "$src_list")" != "$wanted" ]; then
    log "writing $src_list and refreshing apt's lists"
    printf '%s\n' "$wanted" >"$src_list.tmp"
    mv "$src_list.tmp" "$src_list"
    apt-get -o DPkg::Lock::Timeout=600 -qq update >&2
  fi
fi

# --- Versions and cache key ---------------------------------------------------
source_packages=(libsdl2 freetype libsdl2-ttf libsdl2-image)

# Reads the newest version apt offers of each source package into $version,
# with one apt-cache call for all of them.
declare -A version
read_source_versions() {
  local pkg="" v
  version=()
  while read -r field v; do
    case "$field" in
      Package:) pkg=$v ;;
      Version:)
        if [ -z "${version[$pkg]:-}" ] || dpkg --compare-versions "$v" gt "${version[$pkg]}"; then
          version[$pkg]=$v
        fi ;;
    esac
  done < <(apt-cache showsrc --only-source "${source_packages[@]}" 2>/dev/null || true)
}

read_source_versions
if [ "${#version[@]}" -ne "${#source_packages[@]}" ]; then
  log "apt has no source entries yet; refreshing its lists"
  apt-get -o DPkg::Lock::Timeout=600 -qq update >&2
  read_source_versions
fi
for p in "${source_packages[@]}"; do
  [ -n "${version[$p]:-}" ] || die "apt knows no source package $p"
done

upstream() { local v=${1#*:}; v=${v%-*}; printf '%s' "${v%%[+~]*}"; }
summary="libsdl2=${version[libsdl2]} freetype=${version[freetype]} libsdl2-ttf=${version[libsdl2-ttf]} libsdl2-image=${version[libsdl2-image]} $compiler"
hash=$(printf '%s\n' "$summary" | cat - "$self" ${toolchain:+"$toolchain"} ${sdl_patch:+"$sdl_patch"} |
  sha256sum | cut -c1-12)
key="sdl$(upstream "${version[libsdl2]}")-ft$(upstream "${version[freetype]}")-ttf$(upstream "${version[libsdl2-ttf]}")-img$(upstream "${version[libsdl2-image]}")-$hash"
key=${key//[^A-Za-z0-9._+-]/_}
keydir="$cache/$target-deps/$key"
P="$keydir/prefix"
stamp="$P/.kettavo-$target-deps-complete"

font=$("$here/make-web-font.sh" | tail -n1)
log "font: $font"

if [ -f "$stamp" ]; then
  log "up to date: $P"
  echo "$P"
  exit 0
fi

# --- Build --------------------------------------------------------------------
mkdir -p "$keydir"
exec 9>"$keydir/.lock"
flock 9
if [ -f "$stamp" ]; then  # another run finished it while we waited
  echo "$P"
  exit 0
fi

log "building into $P ($summary)"
started=$SECONDS
rm -rf "$P" "$keydir/build" "$keydir/logs" "$keydir/src"
mkdir -p "$keydir/src" "$keydir/build" "$keydir/logs"

# Runs a step with its output in a log, showing the log's end if it fails.
step() {
  local name=$1; shift
  if ! "$@" >>"$keydir/logs/$name.log" 2>&1; then
    tail -n 40 "$keydir/logs/$name.log" >&2
    die "$name failed; full log: $keydir/logs/$name.log"
  fi
}

# Source packages are downloaded into a folder shared by all targets and keys
# (their file names carry their versions; apt skips files already there whose
# checksums match, and completes an interrupted download) and unpacked, with
# Debian's patches applied, per key.
downloads="$cache/deb-sources"
mkdir -p "$downloads"
declare -A srcdir
(
  flock 8
  cd "$downloads"
  for p in "${source_packages[@]}"; do
    log "fetching source $p ${version[$p]}"
    step "fetch-$p" apt-get source -qq --download-only "$p=${version[$p]}"
  done
) 8>"$downloads/.lock"
for p in "${source_packages[@]}"; do
  v=${version[$p]#*:}
  srcdir[$p]="$keydir/src/$p-$v"
  step "unpack-$p" dpkg-source -x "$downloads/${p}_$v.dsc" "${srcdir[$p]}"
done

common=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$P" -DCMAKE_PREFIX_PATH="$P"
        -DCMAKE_FIND_ROOT_PATH="$P" -DBUILD_SHARED_LIBS=OFF)

build() {
  local p=$1 src=$2; shift 2
  local b="$keydir/build/$p" t=$SECONDS
  log "building $p"
  step "$p" "${configure[@]}" -S "$src" -B "$b" "${common[@]}" "$@"
  step "$p" cmake --build "$b" -j"$jobs"
  step "$p" cmake --install "$b"
  log "built $p in $((SECONDS - t)) s"
}

if [ -n "$sdl_patch" ]; then
  step "patch-libsdl2" /usr/bin/python3 "$sdl_patch" "${srcdir[libsdl2]}"
fi
if [ "$freetype_modules" = web ]; then
  # The browser build opens one face, the CFF-flavoured OpenType font it
  # bundles: FreeType's CFF driver (whose own engine hints its glyphs) with the
  # PostScript helpers and SFNT tables it reads through, and the smooth
  # rasteriser of its blended texts (the game renders no one-bit text). The
  # other font drivers, the auto-hinter, the SDF and SVG renderers were a
  # sixth of the game's WebAssembly, and never ran; the monochrome rasteriser
  # and zlib (for WOFF files, which a bundled OTF face is not) some 30 kB more.
  cat >"${srcdir[freetype]}/include/freetype/config/ftmodule.h" <<'MODULES'
/* Written by Kettavo's scripts/build-sdl-deps.sh for the browser build. */
FT_USE_MODULE( FT_Driver_ClassRec, cff_driver_class )
FT_USE_MODULE( FT_Module_Class, psaux_module_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
/* EOF */
MODULES
  ft_options="${srcdir[freetype]}/include/freetype/config/ftoption.h"
  sed -i 's|^#define FT_CONFIG_OPTION_USE_ZLIB$|/* #define FT_CONFIG_OPTION_USE_ZLIB (not in the browser build) */|' "$ft_options"
  grep -q '^/\* #define FT_CONFIG_OPTION_USE_ZLIB (not' "$ft_options" ||
    die "could not switch zlib off in $ft_options"
fi
build libsdl2 "${srcdir[libsdl2]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF "${sdl_flags[@]}"
build freetype "${srcdir[freetype]}" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_ZLIB=ON
build libsdl2-ttf "${srcdir[libsdl2-ttf]}" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
  -DSDL2TTF_SAMPLES=OFF
build libsdl2-image "${srcdir[libsdl2-image]}" -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_BACKEND_WIC=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
  -DSDL2IMAGE_WEBP=OFF "${image_flags[@]}"
if [ "$target" = windows ]; then
  # Only the unit tests use it; gmock is not needed.
  build googletest /usr/src/googletest -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON
fi

# SDL2_image's config asks for JPEG and PNG packages whenever those formats are
# on, although the stb backend decodes them itself and links neither; a
# consumer would then fail with "Could NOT find JPEG".
image_config="$P/lib/cmake/SDL2_image/SDL2_imageConfig.cmake"
sed -i -E \
  -e 's/^if\(SDL2IMAGE_(JPG|PNG) AND NOT SDL2IMAGE_VENDORED /if(SDL2IMAGE_\1 AND NOT SDL2IMAGE_BACKEND_STB AND NOT SDL2IMAGE_VENDORED /' \
  -e '1i # Adjusted by Kettavo'"'"'s scripts/build-sdl-deps.sh: no JPEG/PNG packages under the stb backend.' \
  "$image_config"
[ "$(grep -c 'AND NOT SDL2IMAGE_BACKEND_STB AND NOT SDL2IMAGE_VENDORED ' "$image_config")" = 2 ] ||
  die "could not adjust $image_config (its JPEG/PNG checks changed?)"

# Prove the prefix works for a consumer: find all three packages through their
# CMake configs and link a program that starts each library.
check="$keydir/build/consumer-check"
mkdir -p "$check"
cat >"$check/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(consumer_check C)
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(SDL2_image CONFIG REQUIRED)
add_executable(consumer_check main.c)
if(TARGET SDL2::SDL2main)
  target_link_libraries(consumer_check PRIVATE SDL2::SDL2main)
endif()
target_link_libraries(consumer_check PRIVATE
  SDL2_ttf::SDL2_ttf-static SDL2_image::SDL2_image-static)
if(TARGET SDL2::SDL2-static)
  target_link_libraries(consumer_check PRIVATE SDL2::SDL2-static -static)
else()
  target_link_libraries(consumer_check PRIVATE SDL2::SDL2)
endif()
CMAKE
cat >"$check/main.c" <<'C'
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
int main(int argc, char **argv) {
  (void)argc; (void)argv;
  return SDL_Init(0) + TTF_Init() + IMG_Init(IMG_INIT_PNG) + (TTF_OpenFont("", 12) != NULL);
}
C
log "checking the prefix with a consumer project"
step consumer-check "${configure[@]}" -S "$check" -B "$check/build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$P" -DCMAKE_FIND_ROOT_PATH="$P"
step consumer-check cmake --build "$check/build" -j"$jobs"

{
  echo "# $description built by Kettavo's scripts/build-sdl-deps.sh"
  echo "$summary"
  echo "built $(date -u +%Y-%m-%dT%H:%M:%SZ) in $((SECONDS - started)) s"
} >"$stamp.tmp"
mv "$stamp.tmp" "$stamp"
rm -rf "$keydir/build" "$keydir/src"
log "done in $((SECONDS - started)) s"
echo "$P"
