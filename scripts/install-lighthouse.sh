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
# 12.2.3: later 12.x and 13.x want a newer node than Debian 12's.
version=12.2.3

"$here/web/ensure-apt-packages.sh" chromium

exec "$here/web/npm-install-pinned.sh" "lighthouse-$version" "lighthouse@$version"
