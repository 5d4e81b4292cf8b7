#!/usr/bin/env bash
# Installs exact, pinned npm packages into a folder of their own in the cache
# outside the work tree, once: the folder's name says which versions it holds,
# and it is filled beside its final place and moved in, so an interrupted run
# never leaves a half-filled folder that looks installed. Prints the
# node_modules folder as the last line of stdout; progress goes to stderr.
#
#   scripts/web/npm-install-pinned.sh FOLDER_NAME name@version [name@version ...]
#
# Environment: KETTAVO_CACHE (default ~/.cache/kettavo).
set -euo pipefail

name=${1:?usage: npm-install-pinned.sh FOLDER_NAME name@version ...}
shift
[ "$#" -gt 0 ] || { echo "npm-install-pinned: no packages named" >&2; exit 2; }
cache=$(realpath -m "${KETTAVO_CACHE:-$HOME/.cache/kettavo}")
dir="$cache/node/$name"
modules="$dir/node_modules"

installed() {
  local spec pkg version
  for spec in "$@"; do
    pkg=${spec%@*}
    version=${spec##*@}
    [ -f "$modules/$pkg/package.json" ] &&
      grep -Eq "^  \"version\": \"${version//./\\.}\"," "$modules/$pkg/package.json" || return 1
  done
}

if ! installed "$@"; then
  echo "npm-install-pinned: installing $*" >&2
  mkdir -p "$cache/node"
  exec 9>"$cache/node/.lock"
  flock 9
  if ! installed "$@"; then
    tmp=$(mktemp -d "$cache/node/.install.XXXXXX")
    chmod 755 "$tmp"
    trap 'rm -rf "$tmp"' EXIT
    npm install --prefix "$tmp" --cache "$cache/npm-cache" --no-audit --no-fund --save-exact \
      "$@" >&2
    rm -rf "$dir"
    mv "$tmp" "$dir"
    trap - EXIT
    installed "$@" || { echo "npm-install-pinned: install check failed" >&2; exit 1; }
  fi
fi

echo "$modules"
