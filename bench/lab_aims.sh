#!/usr/bin/env bash
# The tuning lab's aims, measured on the release build: 1,000 skilled runs capped at 10 minutes of game
# time (wall seconds on all cores), the runs a second of 8 threads against one, the memory a world
# takes, and whether lab.json is the same whatever the thread count. Each figure is the median of
# REPEATS runs (default 3). --smoke plays a tiny budget once, so the script keeps working.
# Usage: bench/lab_aims.sh [--smoke] [REPEATS]
set -euo pipefail
cd "$(dirname "$0")/.."
smoke=0
if [ "${1:-}" = "--smoke" ]; then smoke=1; shift; fi
repeats="${1:-3}"
[ -f build/release/CMakeCache.txt ] || cmake --preset release >/dev/null
cmake --build build/release --parallel 3 --target tumbra-lab >/dev/null
lab=build/release/bin/tumbra-lab
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

big_runs=1000 big_cap=600 scale_runs=64 scale_cap=60
if [ "$smoke" = 1 ]; then big_runs=4 big_cap=10 scale_runs=4 scale_cap=10 repeats=1; fi

# Wall seconds, peak resident kilobytes and processor seconds of one lab run.
measure() {
  /usr/bin/time -f "%e %M %U %S" -o "$out/time" "$lab" "$@" >/dev/null
  cat "$out/time"
}
median() { sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

for i in $(seq "$repeats"); do
  measure --runs "$big_runs" --persona skilled --seconds "$big_cap" --out "$out/big" | cut -d' ' -f1 >>"$out/big.wall"
  for threads in 1 8; do
    measure --runs "$scale_runs" --persona skilled --seconds "$scale_cap" --threads "$threads" \
      --out "$out/t$threads" >>"$out/t$threads.raw"
  done
done
cut -d' ' -f1 "$out/t1.raw" >"$out/t1.wall"
cut -d' ' -f1 "$out/t8.raw" >"$out/t8.wall"
cut -d' ' -f2 "$out/t1.raw" >"$out/t1.rss"
cut -d' ' -f2 "$out/t8.raw" >"$out/t8.rss"
awk '{print $3 + $4}' "$out/t1.raw" >"$out/t1.cpu"
awk '{print $3 + $4}' "$out/t8.raw" >"$out/t8.cpu"
big=$(median <"$out/big.wall")
t1=$(median <"$out/t1.wall")
t8=$(median <"$out/t8.wall")
rss1=$(median <"$out/t1.rss")
rss8=$(median <"$out/t8.rss")
cpu1=$(median <"$out/t1.cpu")
cpu8=$(median <"$out/t8.cpu")
same=no
cmp -s "$out/t1/lab.json" "$out/t8/lab.json" && same=yes
awk -v big="$big" -v runs="$big_runs" -v cap="$big_cap" -v t1="$t1" -v t8="$t8" -v r1="$rss1" -v r8="$rss8" \
  -v same="$same" -v n="$scale_runs" -v c1="$cpu1" -v c8="$cpu8" -v cores="$(nproc)" 'BEGIN {
  printf "%d skilled runs capped at %d s: %.1f s wall on all cores (aim: at most 60 s)\n", runs, cap, big
  printf "8 threads against 1 (%d runs): %.2f times the runs a second (aim: at least 6)\n", n, t1 / t8
  # On a machine busy with other work the wall figure shows the cores left over, not the lab: the
  # processor seconds a run costs with eight threads against one show whether the threads crowd each
  # other out.
  printf "processor seconds a run: %.3f with 1 thread, %.3f with 8 (%d cores)\n", c1 / n, c8 / n, cores
  printf "memory: %.1f MB peak with one world, %.1f MB a world with eight (aim: at most 40 MB a world)\n",
    r1 / 1024, r8 / 1024 / 8
  printf "lab.json the same with 1 and 8 threads: %s\n", same
}'
[ "$same" = yes ]
