#!/usr/bin/env bash
# Installs the named Debian packages that are not installed yet. Does no apt
# work at all when every package is already there, so callers may run it on
# every invocation. Progress goes to stderr.
#
#   scripts/web/ensure-apt-packages.sh PACKAGE...
set -euo pipefail

# One dpkg-query for all names: this runs on every build, so keep it cheap.
installed=$'\n'$(dpkg-query -W -f='${Status} ${Package}\n' "$@" 2>/dev/null |
  sed -n 's/^install ok installed //p' || true)$'\n'
missing=()
for p in "$@"; do
  [[ $installed == *$'\n'"$p"$'\n'* ]] || missing+=("$p")
done
[ "${#missing[@]}" -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# Other builds on the same machine may hold the dpkg lock for a while.
apt_opts=(-o DPkg::Lock::Timeout=600 -qq)
echo "ensure-apt-packages: installing ${missing[*]}" >&2
# The lock timeout covers dpkg's lock but not that of apt's lists, which a
# concurrent `apt-get update` holds for a minute or so: try again a while.
# Any other failure is final at once.
with_lock_retries() {
  local try log
  log=$(mktemp)
  for try in $(seq 30); do
    if "$@" 2> >(tee "$log" >&2); then rm -f "$log"; return 0; fi
    wait
    grep -q 'lock' "$log" || { rm -f "$log"; return 1; }
    echo "ensure-apt-packages: apt is busy; trying again ($try)" >&2
    sleep 10
  done
  rm -f "$log"
  return 1
}
with_lock_retries $SUDO apt-get "${apt_opts[@]}" update >&2
with_lock_retries $SUDO apt-get "${apt_opts[@]}" install -y --no-install-recommends "${missing[@]}" >&2
