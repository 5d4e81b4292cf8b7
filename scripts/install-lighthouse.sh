#!/usr/bin/env bash
# Installs npm's lighthouse (an exact, pinned version that runs on Debian's
# node) into a cache outside the work tree, for bench/first-visit.mjs, which
# runs it against Debian's chromium.
#
#   scripts/install-lighthouse.sh     prints lighthouse's node_modules folder last
#
# Environment: KETTAVO_CACHE (default ~/.cache/kettavo). Safe to run again:
# an installed version is left alone.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cache=$(realpath -m "${KETTAVO_CACHE:-$HOME/.cache/kettavo}")
# 12.2.3: later 12.x and 13.x want a newer node than Debian 12's.
version=12.2.3

"$here/web/ensure-apt-packages.sh" chromium

dir="$cache/node/lighthouse-$version"
modules="$dir/node_modules"
installed() {
  [ -f "$modules/lighthouse/package.json" ] &&
    grep -Eq "^  \"version\": \"${version//./\\.}\"," "$modules/lighthouse/package.json"
}

if ! installed; then
  echo "install-lighthouse: installing lighthouse@$version" >&2
  mkdir -p "$cache/node"
  exec 9>"$cache/node/.lock"
  flock 9
  if ! installed; then
    # Installed beside the final folder and moved in place, so an interrupted
    # run never leaves a half-filled folder that looks installed.
    tmp=$(mktemp -d "$cache/node/.install.XXXXXX")
    chmod 755 "$tmp"
    trap 'rm -rf "$tmp"' EXIT
    npm install --prefix "$tmp" --cache "$cache/npm-cache" --no-audit --no-fund --save-exact \
      "lighthouse@$version" >&2
    rm -rf "$dir"
    mv "$tmp" "$dir"
    trap - EXIT
    installed || { echo "install-lighthouse: install check failed" >&2; exit 1; }
  fi
fi

echo "$modules"
