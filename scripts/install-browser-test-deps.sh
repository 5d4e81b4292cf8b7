#!/usr/bin/env bash
# Installs what the browser tests drive: npm's playwright-core and axe-core
# (exact, pinned versions, into a cache outside the work tree) and Debian's
# chromium. playwright-core downloads no browser; tests launch
# /usr/bin/chromium, and axe-core's script is injected into the page.
#
#   scripts/install-browser-test-deps.sh
#   NODE_PATH=$(scripts/install-browser-test-deps.sh | tail -n1) node test.mjs
#     (ES modules ignore NODE_PATH: import it through createRequire or by path)
#
# Environment: KETTAVO_CACHE (default ~/.cache/kettavo).
# Prints the node_modules folder as the last line of stdout; progress goes to
# stderr. Safe to run again: an installed version is left alone.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cache=$(realpath -m "${KETTAVO_CACHE:-$HOME/.cache/kettavo}")
playwright_core_version=1.66.0
axe_core_version=4.14.1

"$here/web/ensure-apt-packages.sh" chromium

dir="$cache/node/$playwright_core_version-axe-$axe_core_version"
modules="$dir/node_modules"
installed() {
  [ -f "$modules/playwright-core/package.json" ] &&
    grep -Eq "^  \"version\": \"${playwright_core_version//./\\.}\"," "$modules/playwright-core/package.json" &&
    [ -f "$modules/axe-core/package.json" ] &&
    grep -Eq "^  \"version\": \"${axe_core_version//./\\.}\"," "$modules/axe-core/package.json"
}

if ! installed; then
  echo "install-browser-test-deps: installing playwright-core@$playwright_core_version axe-core@$axe_core_version" >&2
  mkdir -p "$cache/node"
  exec 9>"$cache/node/.lock"
  flock 9
  if ! installed; then
    # Install beside the final folder and move it in place, so an interrupted
    # run never leaves a half-filled folder that looks installed.
    tmp=$(mktemp -d "$cache/node/.install.XXXXXX")
    chmod 755 "$tmp"
    trap 'rm -rf "$tmp"' EXIT
    PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm install --prefix "$tmp" \
      --cache "$cache/npm-cache" --no-audit --no-fund --save-exact \
      "playwright-core@$playwright_core_version" "axe-core@$axe_core_version" >&2
    rm -rf "$dir"
    mv "$tmp" "$dir"
    trap - EXIT
    installed || { echo "install-browser-test-deps: install check failed" >&2; exit 1; }
  fi
fi

echo "$modules"
