#!/usr/bin/env bash
# How many recorded runs replay to their own result: the autoplay bot plays SESSIONS headless sessions
# of SECONDS each (seeds 1..SESSIONS), each session's record file is replayed, and
# the runs that replay alike are counted, the first of a session apart from the ones after Home.
# A verifier refuses a run that does not replay alike, so every miss here is an honest run refused.
# Usage: bench/verifier_replay_sessions.sh [SESSIONS] [SECONDS] [BUILD_DIR] [JOBS]
set -euo pipefail
sessions="${1:-200}"
seconds="${2:-600}"
build="${3:-build/release}"
jobs="${4:-3}"
tumbra="$build/bin/tumbra"
[ -x "$tumbra" ] || { echo "verifier_replay_sessions: no $tumbra; build it first" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

one() {
  local seed="$1" dir="$work/$1"
  mkdir -p "$dir"
  XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" "$tumbra" --headless --autoplay \
    --seconds "$seconds" --seed "$seed" --backend http://127.0.0.1:9 --record "$dir/runs" >/dev/null 2>&1 || true
  [ -s "$dir/runs" ] || { echo "$seed none"; return; }
  XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" "$tumbra" --replay "$dir/runs" --report "$dir/replay.json" \
    >/dev/null 2>&1 || true
  python3 - "$seed" "$dir/replay.json" <<'PY'
import json, sys
seed, path = sys.argv[1], sys.argv[2]
try:
    runs = json.load(open(path))["replays"]
except Exception:
    print(seed, "unreadable"); sys.exit()
for i, run in enumerate(runs):
    print(seed, "first" if i == 0 else "later", "same" if run["same"] else "differs", run["differences"].replace(" ", "_"))
PY
}
export -f one
export work seconds tumbra
seq 1 "$sessions" | xargs -P "$jobs" -I{} bash -c 'one {}' >"$work/all.txt"
awk '{n[$2" "$3]++} END {for (k in n) print k, n[k]}' "$work/all.txt" | sort
grep differs "$work/all.txt" | head -20 || true
