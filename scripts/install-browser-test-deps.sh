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
playwright_core_version=1.66.0
axe_core_version=4.14.1

"$here/web/ensure-apt-packages.sh" chromium

# playwright-core downloads no browser of its own.
PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 exec "$here/web/npm-install-pinned.sh" \
  "$playwright_core_version-axe-$axe_core_version" \
  "playwright-core@$playwright_core_version" "axe-core@$axe_core_version"
