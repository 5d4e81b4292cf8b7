#!/usr/bin/env bash
# Makes apt offer source packages from the machine's own archive: adds a
# deb-src entry derived from /etc/apt/sources.list.d/debian.sources (once, and
# refreshes apt's lists then), unless that file already has one. Cheap when
# nothing is to be done, so callers may run it on every invocation.
#
#   scripts/web/ensure-deb-src.sh
set -euo pipefail
log() { echo "ensure-deb-src: $*" >&2; }

debian_sources=/etc/apt/sources.list.d/debian.sources
src_list=/etc/apt/sources.list.d/kettavo-deb-src.sources
[ -f "$debian_sources" ] || { log "error: $debian_sources not found"; exit 1; }
grep -Eq '^Types:.*deb-src' "$debian_sources" && exit 0
wanted=$(sed -E 's/^Types:[[:space:]]*deb[[:space:]]*$/Types: deb-src/' "$debian_sources")
grep -q '^Types: deb-src$' <<<"$wanted" || { log "error: no 'Types: deb' entry in $debian_sources"; exit 1; }
if [ ! -f "$src_list" ] || [ "$(cat "$src_list")" != "$wanted" ]; then
  log "writing $src_list and refreshing apt's lists"
  printf '%s\n' "$wanted" >"$src_list.tmp"
  mv "$src_list.tmp" "$src_list"
  apt-get -o DPkg::Lock::Timeout=600 -qq update >&2
fi
