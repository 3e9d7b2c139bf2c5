#!/usr/bin/env bash
# The window while a large folder-list entry is scanned (Release build in build/bench): for
# trees of 100,000 and 1,000,000 empty files (1,000 to a folder, made once under $BENCH_DIR,
# default /dev/shm), the longest gap a 10 ms timer on the window's thread sees from the click
# on the entry until all rows are shown, and the time until then, each beside the same scan
# alone: in the window's process right after (the ratio to it is what the window's work after
# the scan adds) and as a small process of its own (bench_ScanTree, no window), with the
# ratio to each. Three runs each, warm cache.
# Usage: bench/scan_window.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/bench"
data="${BENCH_DIR:-/dev/shm}/pelmora-scan-window"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELMORA_BENCH=ON \
  -DPELMORA_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_ScanWindow bench_ScanTree
bench="$build/bench/bench_ScanWindow"
scanAlone="$build/bench/bench_ScanTree"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for count in 100000 1000000; do
  tree="$data/$count"
  if [ ! -e "$tree.done" ]; then
    rm -rf "$tree"
    mkdir -p "$tree"
    "$bench" make "$tree" "$count"
    touch "$tree.done"
  fi
  echo "== $count files"
  for run in 1 2 3; do
    # Each process starts after a few quiet seconds: this virtual machine hands memory freed
    # back to its host after about two, and memory taken back costs more at its first touch,
    # so a run right after another's exit would scan faster than one after the window's idle
    # start.
    sleep 5
    alone=$("$scanAlone" scan "$tree" | sed -n 's/.* records, scan \([0-9]*\) ms.*/\1/p')
    sleep 5
    # The bench exits with 2 when the gap passes the goal; the other runs still count.
    shown=$("$bench" run "$tree" 2>/dev/null | tr '\n' ' ' || true)
    toRows=$(sed -n 's/.*time to all rows: \([0-9]*\) ms.*/\1/p' <<<"$shown")
    inProcess=$(sed -n 's/.*scan alone in this process: \([0-9]*\) ms.*/\1/p' <<<"$shown")
    echo "$shown| ratio $(ratio "$toRows" "$inProcess"); scan alone as its own process:" \
      "$alone ms, ratio $(ratio "$toRows" "$alone")"
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
