#!/usr/bin/env bash
# The file list at scale, in one go (Release build in build/bench-filelist):
#  1. marks, sort by name and the rows of the view for 250,000, 1,000,000 and 4,000,000
#     generated records, with the time of each step and the bytes held per record;
#  2. the recursive folder-list scan (parallel walk, sort keys made while scanning) of trees
#     of 200,000 and 1,000,000 sparse files, 100 to a folder, beside
#     find TREE -printf '%s %T@ %p\n', warm cache, alternating, best and median of 5 runs;
#     then the marks and the sort left after the last folder of the 1,000,000-file scan.
# Usage: bench/file_list.sh [marks|scan]   (both when not given; the trees are made once
# under $BENCH_DIR, default the build folder)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/bench-filelist"
data="${BENCH_DIR:-$build/data}"
runs=5
part="${1:-all}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELMORA_BENCH=ON \
  -DPELMORA_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_FileList bench_ScanTree

if [ "$part" != scan ]; then
  echo "== Marks + sort by name + view rows (total = marks_ms + sort_ms + rows_ms)"
  "$build/bench/bench_FileList"
fi
[ "$part" = marks ] && exit 0

# "wall-ms cpu-ms inside-ms" of one run of the command (cpu: user + system; inside: the scan
# as timed inside the process, without its start and exit, or - for find), its output
# discarded. The CPU time varies less than the wall time when other work shares the machine.
measure() {
  local TIMEFORMAT='%R %U %S' times output
  output=$(mktemp)
  times=$({ time "$@" >"$output"; } 2>&1)
  inside=$(sed -n 's/.* records, scan \([0-9]*\) ms.*/\1/p' "$output")
  rm -f "$output"
  awk -v inside="${inside:--}" '{ printf "%d %d %s\n", $1 * 1000, ($2 + $3) * 1000, inside }' <<<"$times"
}

for files in 200000 1000000; do
  tree="$data/scan-tree-$files"
  if [ ! -e "$tree.done" ]; then
    echo "Making $files files in $((files / 100)) folders: $tree"
    rm -rf "$tree"
    mkdir -p "$tree"
    "$build/bench/bench_ScanTree" make "$tree" "$files"
    touch "$tree.done"
  fi
  limit=$([ "$files" -ge 1000000 ] && echo 0.5 || echo 0.6)

  scan=("$build/bench/bench_ScanTree" scan "$tree")
  find=(find "$tree" -printf '%s %T@ %p\n')
  "${find[@]}" >/dev/null # warm the cache
  "${scan[@]}" >/dev/null
  results=()
  for _ in $(seq "$runs"); do
    results+=("find $(measure "${find[@]}")" "scan $(measure "${scan[@]}")")
  done

  echo "== Recursive scan of $files files beside find, $runs runs each, alternating (warm cache), $(uptime | sed 's/.*load/load/')"
  printf '%s\n' "${results[@]}" | LIMIT="$limit" python3 -c '
import os, statistics, sys
runs = {}
for line in sys.stdin:
    tool, wall, cpu, inside = line.split()
    runs.setdefault(tool, []).append((int(wall), int(cpu), None if inside == "-" else int(inside)))
for tool, values in runs.items():
    walls, cpus = [v[0] for v in values], [v[1] for v in values]
    print(f"{tool}: wall best {min(walls)} ms, median {statistics.median(walls)} ms; "
          f"cpu best {min(cpus)} ms, median {statistics.median(cpus)} ms")
insides = [v[2] for v in runs["scan"]]
print(f"scan inside the process (no start, no exit): best {min(insides)} ms, "
      f"median {statistics.median(insides)} ms")
find, scan = runs["find"], runs["scan"]
limit = os.environ["LIMIT"]
for label, index in (("wall", 0), ("cpu", 1)):
    best = min(v[index] for v in scan) / min(v[index] for v in find)
    median = statistics.median(v[index] for v in scan) / statistics.median(v[index] for v in find)
    print(f"scan / find ({label}): best {best:.2f}, median {median:.2f} (limit {limit}, wall)")
findWalls = [v[0] for v in find]
print(f"scan inside / find (wall): best {min(insides) / min(findWalls):.2f}, "
      f"median {statistics.median(insides) / statistics.median(findWalls):.2f}")
'
done

echo "== Marks and sort by name left after the last folder of the 1,000,000-file scan"
"$build/bench/bench_ScanTree" marks "$data/scan-tree-1000000"
