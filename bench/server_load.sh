#!/usr/bin/env bash
# Load figures of tumbra-server beside nginx, on loopback, in one run:
#   GET of a ranking node of 1,000 records (tumbra-server vs nginx serving the same JSON as a file)
#   PATCH of one ranking record as the verifier writes it (acknowledged writes a second)
#   10,000 open event streams with one write a second fanned out to all of them: resident memory
#   and the latency of GETs beside them
#   hostile clients (nested bodies, endless headers, trickled headers, password guesses, a guest
#   filling its record, oversized ranking records), against the server with its shipped limits:
#   peak resident memory and the latency of a probe GET during each
#   the nine patterns of one guest or of no account (held bodies, unread answers, nested listeners,
#   listener slots, farmed guests, sorted queries of a 100k board, analytics batches, held headers,
#   a password storm): peak resident memory, the probe's p99 and an honest player's operations
#   writers (PATCH) beside 100 and beside 9,000 listeners that never read
# Usage: bench/server_load.sh [path/to/tumbra-server]
#   (DURATION=10s CONNECTIONS=64 THREADS=4 STREAMS=10000 NGINX_WORKERS=<server threads>;
#    SKIP_HOSTILE=1 for the first two only; PATTERNS="bodies held ..." for some of the nine;
#    SKIP_CAPACITY=1 for the hostile clients only; ATTACKS="" for the nine patterns alone;
#    DURABLE=1 for durable PATCH beside pgbench alone, ROUNDS=3 times, with medians;
#    SMOKE=1: every part for a second or so, against 20 streams, so that the script and the server are
#    seen to work together; the figures mean nothing then, and the run fails when a part got no answer)
set -euo pipefail

if [ -n "${SMOKE:-}" ]; then
  : "${DURATION:=1s}" "${CONNECTIONS:=4}" "${THREADS:=1}" "${STREAMS:=20}"
fi
here="$(cd "$(dirname "$0")/.." && pwd)"
server="${1:-${TUMBRA_SERVER:-$here/build/release/bin/tumbra-server}}"
duration="${DURATION:-10s}"
connections="${CONNECTIONS:-64}"
threads="${THREADS:-4}"
"$here/scripts/setup" bench
[ -x "$server" ] || { echo "server_load: no tumbra-server at $server; build the release preset first" >&2; exit 1; }

work="$(mktemp -d)"
server_pid="" nginx_pid="" pg_running=""
# PostgreSQL from Debian, for the durable-update figure beside the PATCH one; it refuses to run as root.
pg_bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
as_pg() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
cleanup() {
  [ -n "$pg_running" ] && as_pg "$pg_bin/pg_ctl" -D "$work/pg/data" -m fast stop >/dev/null 2>&1
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# tumbra-server on a free port with the shipped settings and a one-run operator token.
operator_token="bench-$(head -c 24 /dev/urandom | od -An -tx1 | tr -d ' \n')"
# The load comes from one address and one account: the rate limits would measure themselves, so
# they are off; the figures are the server's capacity.
# A server with budgets for one client gets them lifted too, for the same reason.
# Every commit waits for the disk, as durable writes do: the PATCH figure is set beside PostgreSQL's.
if "$server" --print-settings | grep -q maxStreamsPerAccount; then
  echo '{"rateLimits": null, "sync": "full", "maxConnectionsPerAddress": 100000, "addressBytesInFlight": 134217728,
         "maxStreamsPerAccount": 100000, "maxStreamsPerAddress": 100000, "queriesPerAddress": 1000}' \
    >"$work/no-limits.json"
else
  echo '{"rateLimits": null, "sync": "full"}' >"$work/no-limits.json"
fi
# Starts tumbra-server on the data folder with the given arguments; sets server_pid and base.
start_server() {
  TUMBRA_SERVER_OPERATOR_TOKEN="$operator_token" "$server" --port 0 --data-dir "$work/data" "$@" \
    >"$work/server.out" 2>"$work/server.log" &
  server_pid=$!
  for _ in $(seq 100); do grep -q "listening on" "$work/server.out" 2>/dev/null && break; sleep 0.1; done
  base="$(grep -o 'http://[0-9.:]*' "$work/server.out" | head -1)"
  [ -n "$base" ] || { echo "server_load: tumbra-server did not start:" >&2; cat "$work/server.log" >&2; exit 1; }
  host="${base#http://}"; port="${host##*:}"; host="${host%:*}"
}
start_server --settings "$work/no-limits.json"
api_key="$("$server" --print-settings | python3 -c 'import json,sys; print(json.load(sys.stdin)["apiKey"])')"
# nginx gets as many workers as the server has connection threads, so the two are held to the
# same cores (NGINX_WORKERS=auto gives it one a core).
nginx_workers="${NGINX_WORKERS:-$("$server" --print-settings | python3 -c 'import json,sys; print(json.load(sys.stdin)["threads"])')}"

signup="$(curl -sf -X POST -H 'Content-Type: application/json' -d '{"returnSecureToken":true}' \
  "$base/v1/accounts:signUp?key=$api_key")"
token="$(python3 -c 'import json,sys; print(json.loads(sys.argv[1])["idToken"])' "$signup")"
uid="$(python3 -c 'import json,sys; print(json.loads(sys.argv[1])["localId"])' "$signup")"

# 999 other players and the signed-in one: 1,000 records of "score,milliseconds".
python3 - "$uid" >"$work/seed.json" <<'PY'
import json, random, sys, time
now = int(time.time() * 1000)
random.seed(7)
records = {"player%04d" % i + "x" * 16: "%d,%d" % (random.randint(0, 500), now - random.randint(0, 86_000_000))
           for i in range(999)}
records[sys.argv[1]] = "1,%d" % now
print(json.dumps(records))
PY
curl -sf -X PUT --data-binary @"$work/seed.json" "$base/ranking.json?ns=Ranking&auth=$operator_token&print=silent"
mkdir -p "$work/www"
curl -sf "$base/ranking.json?ns=Ranking&auth=$token" >"$work/www/ranking.json"
records="$(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))))' "$work/www/ranking.json")"

# nginx serving the same bytes as a static file, its own config and folders.
nginx_port="$(free_port)"
# nginx's workers run as an unprivileged user and must reach the file; the server's own data
# folder stays owner-only.
chmod 755 "$work"
chmod -R a+rX "$work/www"
mkdir -p "$work/nginx"
cat >"$work/nginx/nginx.conf" <<CONF
daemon off;
worker_processes $nginx_workers;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log warn;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/www;
    location / { default_type application/json; }
  }
}
CONF
nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" &
nginx_pid=$!
for _ in $(seq 50); do curl -sf "http://127.0.0.1:$nginx_port/ranking.json" >/dev/null 2>&1 && break; sleep 0.1; done
cmp -s <(curl -sf "http://127.0.0.1:$nginx_port/ranking.json") "$work/www/ranking.json" \
  || { echo "server_load: nginx does not serve the ranking" >&2; exit 1; }

cat >"$work/patch.lua" <<LUA
-- PATCH of one player's ranking record, a new score each time, as the verifier writes it (the board
-- is the operator's alone to write).
local n = 0
wrk.method = "PATCH"
wrk.headers["Content-Type"] = "application/json"
request = function()
  n = n + 1
  local body = string.format('{"ranking/$uid": "%d,%d"}', n, 1700000000000 + n)
  return wrk.format(nil, "/.json?ns=Ranking&print=silent&auth=$operator_token", nil, body)
end
LUA

# Requests a second, and requests answered 2xx a second, from wrk's summary.
rates() {
  local out="$1"
  python3 - "$out" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
total = int(re.search(r"(\d+) requests in", text).group(1))
secs = float(re.search(r"requests in ([\d.]+)s", text).group(1))
bad = re.search(r"Non-2xx or 3xx responses: (\d+)", text)
errors = re.search(r"Socket errors: (.*)", text)
bad = int(bad.group(1)) if bad else 0
print("%.0f %.0f %s" % (total / secs, (total - bad) / secs, (errors.group(1).strip() if errors else "none").replace(" ", "_")))
PY
}

run() { wrk -t"$threads" -c"$connections" -d"$duration" --latency "$@"; }
echo "records: $records, ranking JSON: $(wc -c <"$work/www/ranking.json") bytes, wrk -t$threads -c$connections -d$duration"
if [ -z "${SKIP_CAPACITY:-}" ] && [ -z "${DURABLE:-}" ]; then
run "http://127.0.0.1:$nginx_port/ranking.json" >"$work/nginx.txt"
run "$base/ranking.json?ns=Ranking&auth=$token" >"$work/get.txt"
run -s "$work/patch.lua" "$base" >"$work/patch.txt"
stored="$(curl -sf "$base/ranking/$uid.json?ns=Ranking&auth=$token")"
fi

# PostgreSQL on loopback in a folder of its own, with synchronous_commit=on: the durable write rate
# of a database server on this machine in this run. pg_start fails when it is not installed.
pg_start() {
  [ -x "$pg_bin/postgres" ] && command -v pgbench >/dev/null || return 1
  mkdir -p "$work/pg"
  [ "$(id -u)" -eq 0 ] && chown postgres "$work/pg"
  pg_port="$(free_port)"
  as_pg "$pg_bin/initdb" -D "$work/pg/data" -A trust >/dev/null 2>&1
  as_pg "$pg_bin/pg_ctl" -D "$work/pg/data" -l "$work/pg/log" -w \
    -o "-p $pg_port -k $work/pg -c listen_addresses='' -c synchronous_commit=on -c fsync=on -c max_connections=200" \
    start >/dev/null 2>&1 || return 1
  pg_running=1
  as_pg pgbench -h "$work/pg" -p "$pg_port" -i -s 1 postgres >/dev/null 2>&1
}
pg_stop() { as_pg "$pg_bin/pg_ctl" -D "$work/pg/data" -m fast stop >/dev/null 2>&1 && pg_running=""; }
# pgbench's tps for updates of one row a transaction, the row drawn from the first $1 of its
# 100,000 (1: every client updates the same row, as the PATCH figure writes one record), at the
# same clients and threads as wrk.
pg_rate() {
  printf '%s\n' "\\set aid random(1, $1)" \
    'UPDATE pgbench_accounts SET abalance = abalance + 1 WHERE aid = :aid;' >"$work/pg/update-$1.sql"
  as_pg pgbench -h "$work/pg" -p "$pg_port" -n -c "$connections" -j "$threads" -T "${duration%s}" \
    -f "$work/pg/update-$1.sql" postgres >"$work/pg/out-$1.txt" 2>&1 || true
  grep -o 'tps = [0-9.]*' "$work/pg/out-$1.txt" | head -1 | cut -d' ' -f3
}
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# DURABLE=1: only durable PATCH beside pgbench, ROUNDS times (3) taking turns, and their medians.
if [ -n "${DURABLE:-}" ]; then
  pg_start || { echo "server_load: PostgreSQL is needed for DURABLE=1" >&2; exit 1; }
  patch_runs=() one_runs=() thousand_runs=() spread_runs=()
  for round in $(seq "${ROUNDS:-3}"); do
    run -s "$work/patch.lua" "$base" >"$work/patch-$round.txt"
    patch_runs+=("$(rates "$work/patch-$round.txt" | cut -d' ' -f2)")
    one_runs+=("$(pg_rate 1)") thousand_runs+=("$(pg_rate 1000)") spread_runs+=("$(pg_rate 100000)")
    echo "round $round: PATCH ${patch_runs[-1]}/s; pgbench rows 1: ${one_runs[-1]}, 1,000: ${thousand_runs[-1]}, 100,000: ${spread_runs[-1]} tps"
  done
  pg_stop
  patch_median="$(median "${patch_runs[@]}")"
  python3 - "$patch_median" "$(median "${one_runs[@]}")" "$(median "${thousand_runs[@]}")" \
    "$(median "${spread_runs[@]}")" <<'PY'
import sys
patch, one, thousand, spread = map(float, sys.argv[1:5])
print("medians: durable PATCH %.0f/s; pgbench update (synchronous_commit=on) of one row %.0f tps (ratio %.2f),"
      " of 1,000 rows %.0f tps (ratio %.2f), of 100,000 rows %.0f tps (ratio %.2f)"
      % (patch, one, patch / one, thousand, patch / thousand, spread, patch / spread))
PY
  exit 0
fi

# pgbench's update of a random row of 100,000, beside the PATCH figure.
pgbench_rate=""
if [ -z "${SKIP_CAPACITY:-}" ] && [ -z "${SMOKE:-}" ] && pg_start; then
  pgbench_rate="$(pg_rate 100000)"
  pg_stop
fi

clients="$here/bench/server_clients.py"
rss_mb() { awk -v key="$1:" '$1 == key {printf "%.0f", $2 / 1024}' "/proc/$server_pid/status"; }
p99() { grep -o 'p99 [^ ]*' "$1" | cut -d' ' -f2; }
failures() { grep -o 'failures [0-9]*' "$1" | cut -d' ' -f2; }
# The peak resident size counts from here.
reset_peak() { echo 5 >"/proc/$server_pid/clear_refs" 2>/dev/null || true; }
# The latency of GETs beside a load: four connections, each request timed on its own. (wrk's
# latency figures beside the streams came out larger than its own request count allows, so the
# probe times requests itself.)
probe() { python3 "$clients" probe "$host" "$port" "$1" 4 "${duration%s}"; }

streams="${STREAMS:-10000}"
if [ -z "${SKIP_CAPACITY:-}" ]; then
stream_secs=$(( ${duration%s} + 130 ))
python3 "$clients" streams "$host" "$port" "/ranking.json?ns=Ranking&auth=$token" "$streams" "$stream_secs" \
  "$work/streams.ready" >"$work/streams.txt" &
streams_pid=$!
# Every listener first gets the whole ranking; the figures are taken once they all have it.
for _ in $(seq 1200); do [ -f "$work/streams.ready" ] && break; sleep 0.1; done
if [ ! -f "$work/streams.ready" ]; then
  echo "server_load: not every stream had its first event after 120 s" >&2
  [ -z "${SMOKE:-}" ] || exit 1
fi
# One write a second, fanned out to every listener.
( for i in $(seq $(( ${duration%s} + 5 ))); do
    curl -s -o /dev/null -X PUT -d "\"$i,1700000000000\"" \
      "$base/ranking/$uid.json?ns=Ranking&print=silent&auth=$operator_token"
    sleep 1
  done ) &
writer_pid=$!
probe "/ranking.json?ns=Ranking&auth=$token" >"$work/beside.txt"
streams_rss="$(rss_mb VmRSS)"
wait "$writer_pid"
touch "$work/streams.ready.stop"
wait "$streams_pid"

# Writers beside listeners that never read: the operator's, so that no listener cap stops them.
beside_listeners() {
  touch "$work/idle.ready.stop"; rm -f "$work/idle.ready" "$work/idle.ready.stop"
  python3 "$clients" listeners "$host" "$port" "/ranking.json?ns=Ranking&auth=$operator_token" "$1" \
    $(( ${duration%s} + 120 )) "$work/idle.ready" >"$work/idle-$1.txt" &
  local idle_pid=$!
  for _ in $(seq 1200); do [ -f "$work/idle.ready" ] && break; sleep 0.1; done
  run -s "$work/patch.lua" "$base" >"$work/patch-beside-$1.txt"
  touch "$work/idle.ready.stop"
  wait "$idle_pid"
  rates "$work/patch-beside-$1.txt" | cut -d' ' -f2
}
if [ -n "${SMOKE:-}" ]; then few_listeners=10 many_listeners=50; else few_listeners=100 many_listeners=9000; fi
writes_few="$(beside_listeners "$few_listeners")"
writes_many="$(beside_listeners "$many_listeners")"
fi

hostile=""
if [ -z "${SKIP_HOSTILE:-}" ]; then
  # Hostile clients meet the server as shipped, its rate limits on.
  kill "$server_pid"; wait "$server_pid" 2>/dev/null || true
  start_server
  export TUMBRA_API_KEY="$api_key"
  for attack in ${ATTACKS-nesting headers slowloris signin quota ranking}; do
    reset_peak
    python3 "$clients" attack "$attack" "$host" "$port" $(( ${duration%s} + 4 )) >"$work/$attack.answers" &
    attack_pid=$!
    sleep 2
    probe "/time" >"$work/$attack.txt"
    wait "$attack_pid"
    hostile+="$(printf '%-10s peak resident %5s MB   probe GET p99 %s (failed requests: %s)' "$attack" "$(rss_mb VmHWM)" \
      "$(p99 "$work/$attack.txt")" "$(failures "$work/$attack.txt")")  $(cat "$work/$attack.answers")"$'\n'
  done
  # The nine patterns, each against a fresh server, so that one's leftovers do not weigh on the next.
  # The smoke run keeps to its time: the patterns only when asked for by name.
  if [ -n "${SMOKE:-}" ]; then : "${PATTERNS:=}"; fi
  patterns="${PATTERNS-bodies unread nested slots farm sorted analytics held storm}"
  export TUMBRA_STORM_EMAIL="storm-victim@example.com"
  for attack in $patterns; do
    kill "$server_pid"; wait "$server_pid" 2>/dev/null || true
    rm -rf "$work/data"
    start_server
    if [ "$attack" = storm ]; then
      curl -sf -o /dev/null -X POST -H 'Content-Type: application/json' \
        -d "{\"email\":\"$TUMBRA_STORM_EMAIL\",\"password\":\"the-right-one\",\"returnSecureToken\":true}" \
        "$base/v1/accounts:signUp?key=$api_key"
    fi
    if [ "$attack" = sorted ]; then
      # A board of 100,000 records, written by the operator in parts below the body limit.
      for part in $(seq 0 9); do
        python3 - "$part" >"$work/part.json" <<'PY'
import json, random, sys
part = int(sys.argv[1])
random.seed(part)
print(json.dumps({"ranking/p%06d" % i: "%d,%d" % (random.randint(0, 5000), 1700000000000 + i)
                  for i in range(part * 10000, (part + 1) * 10000)}))
PY
        curl -sf -o /dev/null -X PATCH --data-binary @"$work/part.json" "$base/.json?ns=Ranking&auth=$operator_token&print=silent"
      done
    fi
    reset_peak
    python3 "$clients" attack "$attack" "$host" "$port" $(( ${duration%s} + 6 )) >"$work/$attack.answers" 2>&1 &
    attack_pid=$!
    sleep 3
    python3 "$clients" honest "$attack" "$host" "$port" "${duration%s}" >"$work/$attack.honest" 2>&1 &
    honest_pid=$!
    probe "/time" >"$work/$attack.txt"
    wait "$honest_pid" || true
    peak="$(rss_mb VmHWM)"
    wait "$attack_pid" || true
    hostile+="$(printf '%-10s peak resident %5s MB   probe GET p99 %-9s (failed: %s)  %s' "$attack" "$peak" \
      "$(p99 "$work/$attack.txt")" "$(failures "$work/$attack.txt")" "$(tail -1 "$work/$attack.honest")")  $(tail -1 "$work/$attack.answers")"$'\n'
  done
fi

if [ -z "${SKIP_CAPACITY:-}" ]; then
read -r nginx_rps _ nginx_err <<<"$(rates "$work/nginx.txt")"
read -r get_rps get_ok get_err <<<"$(rates "$work/get.txt")"
read -r patch_rps patch_ok patch_err <<<"$(rates "$work/patch.txt")"
python3 - "$nginx_rps" "$get_rps" "$get_ok" "$patch_rps" "$patch_ok" "$stored" "$pgbench_rate" <<'PY'
import sys
nginx, get, get_ok, patch, patch_ok = map(float, sys.argv[1:6])
print("nginx GET            %10.0f req/s" % nginx)
print("tumbra-server GET    %10.0f req/s (2xx %.0f/s)  ratio to nginx %.2f  (aim >= 0.80)" % (get, get_ok, get_ok / nginx))
print("tumbra-server PATCH  %10.0f req/s (2xx %.0f/s acknowledged, every commit on disk)  (aim >= 20000/s)" % (patch, patch_ok))
print("last stored record   %s" % sys.argv[6])
if sys.argv[7]:
    pg = float(sys.argv[7])
    print("pgbench one-row UPDATE %8.0f tps (synchronous_commit=on)  PATCH ratio to it %.2f  (aim >= 1)" % (pg, patch_ok / pg))
PY
echo "socket errors: nginx $nginx_err, GET $get_err, PATCH $patch_err"
for run in nginx get patch; do
  printf 'latency %-6s p50 %s  p99 %s\n' "$run" \
    "$(awk '$1 == "50%" {print $2}' "$work/$run.txt")" "$(awk '$1 == "99%" {print $2}' "$work/$run.txt")"
done
echo "streams: $(cat "$work/streams.txt"); resident $streams_rss MB (aim < 300); GET beside them p99 $(p99 "$work/beside.txt") (aim < 20ms)"
python3 - "$writes_few" "$writes_many" "$few_listeners" "$many_listeners" <<'PY'
import sys
few, many = float(sys.argv[1] or 0), float(sys.argv[2] or 0)
print("PATCH beside %s idle listeners %8.0f/s, beside %s %8.0f/s  ratio %.2f  (aim >= 0.80)"
      % (sys.argv[3], few, sys.argv[4], many, many / few if few else 0))
PY
fi
[ -n "$hostile" ] && printf 'hostile clients (aim: peak < 200 MB, probe p99 < 50ms):\n%s' "$hostile"
if [ -n "${SMOKE:-}" ]; then
  python3 - "$get_ok" "$patch_ok" "$streams" "$(cat "$work/streams.txt")" <<'PY'
import sys
get_ok, patch_ok = float(sys.argv[1]), float(sys.argv[2])
streams, opened = int(sys.argv[3]), sys.argv[4].split()
faults = []
if get_ok <= 0: faults.append("no GET was answered 2xx")
if patch_ok <= 0: faults.append("no PATCH was answered 2xx")
if opened[1] != str(streams): faults.append("%s of %d streams opened" % (opened[1], streams))
for fault in faults: print("server_load: " + fault, file=sys.stderr)
sys.exit(1 if faults else 0)
PY
fi
