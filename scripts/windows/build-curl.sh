#!/usr/bin/env bash
# Builds libcurl for x86_64-w64-mingw32 from Debian's curl source package
# (with Debian's patches, its security fixes among them), the HTTP client of
# the desktop's sending to a facility's server: HTTP and HTTPS only, TLS by
# Windows' own Schannel (no OpenSSL to ship, the system's certificate store),
# no other protocol and nothing that needs another library (no zlib, brotli,
# zstd, nghttp2, libidn2, libpsl, libssh2). A static library, as the SDL stack
# is, so kettavo.exe still needs no DLL beyond Windows' own. The result is an
# install prefix in a cache outside the work tree, keyed on the source
# package's version, the compiler's version, this script and the toolchain
# file, in which `find_package(CURL REQUIRED)` finds curl's own CMake package
# with its target CURL::libcurl (and CURL_STATICLIB for its users). It has its
# own key, apart from the SDL stack's (scripts/build-sdl-deps.sh), so that
# changing one does not rebuild the other.
#
#   CURL_PREFIX=$(scripts/windows/build-curl.sh | tail -n1)
#
# Environment: KETTAVO_CACHE (default ~/.cache/kettavo).
# Prints the prefix as the last line of stdout; progress goes to stderr.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
self="$here/$(basename "${BASH_SOURCE[0]}")"
toolchain=$(realpath "$here/../../cmake/mingw-w64-x86_64.cmake")
cache=$(realpath -m "${KETTAVO_CACHE:-$HOME/.cache/kettavo}")
jobs=2
log() { echo "build-windows-curl: $*" >&2; }
die() { log "error: $*"; exit 1; }

"$here/../web/ensure-apt-packages.sh" \
  gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev dpkg-dev cmake make
"$here/../web/ensure-deb-src.sh"

# --- Version and cache key ------------------------------------------------------
# The newest version apt offers of the source package.
newest_curl() {
  local v best=""
  while read -r v; do
    if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$best"; then best=$v; fi
  done < <(apt-cache showsrc --only-source curl 2>/dev/null | sed -n 's/^Version: //p')
  printf '%s' "$best"
}
version=$(newest_curl)
if [ -z "$version" ]; then
  log "apt has no source entry for curl yet; refreshing its lists"
  apt-get -o DPkg::Lock::Timeout=600 -qq update >&2
  version=$(newest_curl)
fi
[ -n "$version" ] || die "apt knows no source package curl"

upstream=${version#*:}; upstream=${upstream%-*}; upstream=${upstream%%[+~]*}
summary="curl=$version mingw=$(dpkg-query -W -f='${Version}' gcc-mingw-w64-x86-64-posix)"
hash=$(printf '%s\n' "$summary" | cat - "$self" "$toolchain" | sha256sum | cut -c1-12)
key="curl$upstream-$hash"
key=${key//[^A-Za-z0-9._+-]/_}
keydir="$cache/windows-deps/$key"
P="$keydir/prefix"
stamp="$P/.kettavo-windows-curl-complete"

if [ -f "$stamp" ]; then
  log "up to date: $P"
  echo "$P"
  exit 0
fi

# --- Build ----------------------------------------------------------------------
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
mkdir -p "$keydir/build" "$keydir/logs"

# Runs a step with its output in a log, showing the log's end if it fails.
step() {
  local name=$1; shift
  if ! "$@" >>"$keydir/logs/$name.log" 2>&1; then
    tail -n 40 "$keydir/logs/$name.log" >&2
    die "$name failed; full log: $keydir/logs/$name.log"
  fi
}

# The download folder is the one the SDL stack's script shares between targets
# and keys, under the same lock; the file names carry the version.
downloads="$cache/deb-sources"
mkdir -p "$downloads"
(
  flock 8
  cd "$downloads"
  log "fetching source curl $version"
  step fetch-curl apt-get source -qq --download-only "curl=$version"
) 8>"$downloads/.lock"
src="$keydir/src"
step unpack-curl dpkg-source -x "$downloads/curl_${version#*:}.dsc" "$src"

# HTTP_ONLY turns every other protocol off; the rest names each optional
# library off rather than have it picked up from whatever the sysroot holds.
# The authentication schemes that remain (Basic, Digest, NTLM, Negotiate) come
# from Windows' SSPI, no library of their own. The threaded resolver (on by
# default on Windows) keeps name look-ups from blocking a transfer's time-outs.
log "building curl"
step curl cmake -DCMAKE_TOOLCHAIN_FILE="$toolchain" -S "$src" -B "$keydir/build/curl" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$P" -DBUILD_SHARED_LIBS=OFF \
  -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF -DHTTP_ONLY=ON \
  -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF \
  -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF -DUSE_WIN32_IDN=OFF \
  -DCURL_USE_LIBPSL=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF -DCURL_USE_GSSAPI=OFF \
  -DENABLE_UNIX_SOCKETS=OFF
grep -q 'Enabled SSL backends: Schannel$' "$keydir/logs/curl.log" ||
  die "curl's configure did not choose Schannel; see $keydir/logs/curl.log"
grep -q 'Enabled protocols: HTTP HTTPS$' "$keydir/logs/curl.log" ||
  die "curl's configure enabled more than HTTP and HTTPS; see $keydir/logs/curl.log"
step curl cmake --build "$keydir/build/curl" -j"$jobs"
step curl cmake --install "$keydir/build/curl"
# The licence travels with every copy of the game that links the library.
install -D -m 644 "$src/COPYING" "$P/share/doc/curl/COPYING"

# Prove the prefix works for a consumer as the game uses it: CMake's own
# FindCURL (module mode), which defers to curl's package, then a static link.
check="$keydir/build/consumer-check"
mkdir -p "$check"
cat >"$check/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(consumer_check C)
find_package(CURL REQUIRED)
add_executable(consumer_check main.c)
target_link_libraries(consumer_check PRIVATE CURL::libcurl -static)
CMAKE
cat >"$check/main.c" <<'C'
#include <curl/curl.h>
int main(void) {
  const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
  return !(info->features & CURL_VERSION_SSL) + curl_global_init(CURL_GLOBAL_DEFAULT);
}
C
log "checking the prefix with a consumer project"
step consumer-check cmake -DCMAKE_TOOLCHAIN_FILE="$toolchain" -S "$check" -B "$check/build" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$P" -DCMAKE_FIND_ROOT_PATH="$P"
step consumer-check cmake --build "$check/build" -j"$jobs"

{
  echo "# Static x86_64-w64-mingw32 libcurl (HTTP, Schannel) built by Kettavo's scripts/windows/build-curl.sh"
  echo "$summary"
  echo "built $(date -u +%Y-%m-%dT%H:%M:%SZ) in $((SECONDS - started)) s"
} >"$stamp.tmp"
mv "$stamp.tmp" "$stamp"
rm -rf "$keydir/build" "$keydir/src"
log "done in $((SECONDS - started)) s"
echo "$P"
