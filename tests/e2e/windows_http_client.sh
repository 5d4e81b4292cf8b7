#!/usr/bin/env bash
# Runs the Windows build's HTTP client check (tests/windows/http_client_check.cpp)
# under Wine against servers on 127.0.0.1 only: a pouchdb-server in memory
# (scripts/install-hub-deps.sh) and an HTTPS server with a certificate made
# for this run (tests/windows/loopback_https_server.py), which Wine's
# Schannel meets. Both stop by themselves within a minute.
#   tests/e2e/windows_http_client.sh CHECK_EXE OUT
# Expects WINEPREFIX (a prefix of its own) in the environment.
set -euo pipefail
check_exe="$1"; out="$2"
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../.."
rm -rf "$out"
mkdir -p "$out/pouchdb"
: "${WINEPREFIX:?a Wine prefix of its own}"
export WINEARCH=win64 WINEDEBUG=-all
fail() { echo "windows http client: $*"; exit 1; }

modules=$("$root/scripts/install-hub-deps.sh" | tail -n1)
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
http_port=$(free_port)
closed_port=$(free_port)

pids=()
finish() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap finish EXIT
# pouchdb-server writes its config and log into the folder it starts in.
(cd "$out/pouchdb" && exec timeout 60 node "$modules/pouchdb-server/bin/pouchdb-server" \
  --in-memory --host 127.0.0.1 --port "$http_port" --no-stdout-logs) >"$out/pouchdb.txt" 2>&1 &
pids+=($!)

# A certificate for this computer alone (localhost, 127.0.0.1), and its public key's SHA-256 as curl's
# pin takes it.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 \
  -subj /CN=localhost -addext subjectAltName=DNS:localhost,IP:127.0.0.1 \
  -keyout "$out/key.pem" -out "$out/cert.pem" 2>/dev/null
pin="sha256//$(openssl x509 -in "$out/cert.pem" -pubkey -noout | openssl pkey -pubin -outform der |
  openssl dgst -sha256 -binary | base64)"
timeout 60 python3 "$root/tests/windows/loopback_https_server.py" "$out/cert.pem" "$out/key.pem" \
  "$out/https-port" 55 >"$out/https.txt" 2>&1 &
pids+=($!)

for _ in $(seq 100); do
  [ -s "$out/https-port" ] && curl -s -o /dev/null "http://127.0.0.1:$http_port/" && break
  sleep 0.1
done
[ -s "$out/https-port" ] || fail "the HTTPS server did not start: $(cat "$out/https.txt")"
curl -s -o /dev/null "http://127.0.0.1:$http_port/" || fail "pouchdb-server did not start"

status=0
timeout 120 wine "$check_exe" "http://127.0.0.1:$http_port" "http://127.0.0.1:$closed_port" \
  "$(cat "$out/https-port")" "$(winepath -w "$out/cert.pem")" "$pin" \
  >"$out/check.txt" 2>&1 || status=$?
tr -d '\r' <"$out/check.txt"
[ "$status" -eq 0 ] || fail "the check failed (status $status)"
echo "windows http client: ok"
