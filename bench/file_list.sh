#!/usr/bin/env bash
# The file list at scale, in one go (Release build in build/bench-filelist):
#  1. marks, sort by name and the rows of the view for 250,000, 1,000,000 and 4,000,000
#     generated records, with the time of each step and the bytes held per record;
#  2. the recursive folder-list scan of 200,000 files in 2,000 folders beside
#     find TREE -printf '%s %T@ %p\n', warm cache, alternating, best and median of 5 runs.
# Usage: bench/file_list.sh   (the tree is made once under $BENCH_DIR, default the build folder)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/bench-filelist"
tree="${BENCH_DIR:-$build/data}/scan-tree"
runs=5

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELMORA_BENCH=ON \
  -DPELMORA_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_FileList bench_ScanTree

echo "== Marks + sort by name + view rows (total = marks_ms + sort_ms + rows_ms)"
"$build/bench/bench_FileList"

if [ ! -e "$tree.done" ]; then
  echo "Making 200,000 files in 2,000 folders: $tree"
  rm -rf "$tree"
  mkdir -p "$tree"
  "$build/bench/bench_ScanTree" make "$tree"
  touch "$tree.done"
fi

# Wall seconds of one run of the command, its output discarded.
seconds() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo "$(((end - start) / 1000000))"
}

scan=("$build/bench/bench_ScanTree" scan "$tree")
find=(find "$tree" -printf '%s %T@ %p\n')
"${find[@]}" >/dev/null # warm the cache
"${scan[@]}"
scan_ms=()
find_ms=()
for _ in $(seq "$runs"); do
  find_ms+=("$(seconds "${find[@]}")")
  scan_ms+=("$(seconds "${scan[@]}")")
done

echo "== Recursive scan beside find, ms per run (warm cache)"
printf 'find: %s\nscan: %s\n' "${find_ms[*]}" "${scan_ms[*]}"
python3 - "${find_ms[*]}" "${scan_ms[*]}" <<'PY'
import statistics, sys
find = [int(v) for v in sys.argv[1].split()]
scan = [int(v) for v in sys.argv[2].split()]
print(f"find best {min(find)} ms, median {statistics.median(find)} ms")
print(f"scan best {min(scan)} ms, median {statistics.median(scan)} ms")
print(f"scan / find: best {min(scan) / min(find):.2f}, median "
      f"{statistics.median(scan) / statistics.median(find):.2f} (limit 1.5)")
PY
