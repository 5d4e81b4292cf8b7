# serve_lib.sh: sourced by the browser benchmarks to serve a built site on
# this computer's loopback address as a plain static host would
# (scripts/web/serve_site.py) and wait until it listens.
#   serve_site DIR WORK_DIR NAME   sets $site_url; the server's pid is added
#                                  to $site_servers, for the caller's clean-up

site_servers=()

serve_site() {
  local dir=$1 work=$2 name=$3
  /usr/bin/python3 scripts/web/serve_site.py "$dir" >"$work/server-$name.out" 2>"$work/server-$name.log" &
  site_servers+=($!)
  site_url=
  for _ in $(seq 100); do
    site_url=$(sed -n 's/^serving //p' "$work/server-$name.out")
    [ -n "$site_url" ] && return 0
    sleep 0.1
  done
  echo "the server for $dir did not start: $(cat "$work/server-$name.log")" >&2
  return 1
}

stop_site_servers() {
  local pid
  for pid in "${site_servers[@]}"; do kill "$pid" 2>/dev/null || true; done
}
