#!/usr/bin/env bash
# Loading a large folder-list file (Release build in build/bench-folderlist): files of 40,000,
# 80,000 and 1,300,000 lines as the program writes them (every 50th path a repeat), each
# loaded by bench_FolderList (TFolderLists::LoadFromFile, timed inside the process) and, as
# the reference, by awk dropping the lines whose first field was seen before (the same job:
# read every line, keep the first of each path, through a hash table; timed as a whole
# process). Three runs each, alternating; the median wall and CPU (user + system) time of each
# and the ratio of the CPU times, which vary less than wall times while other work shares
# the machine.
# Usage: [LINES="40000 80000"] [BENCH_FOLDERLIST=another build of bench_FolderList] \
#        bench/folder_list.sh     (the files are made once under $BENCH_DIR, default the build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/bench-folderlist"
data="${BENCH_DIR:-$build/data}"
runs=3

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELMORA_BENCH=ON \
  -DPELMORA_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_FolderList >/dev/null
bench="${BENCH_FOLDERLIST:-$build/bench/bench_FolderList}"
mkdir -p "$data"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# "wall-ms cpu-ms" of one run of the command, its output discarded.
measure() {
  local TIMEFORMAT='%R %U %S' t
  t=$({ time "$@" >/dev/null; } 2>&1)
  awk '{ printf "%d %d\n", $1 * 1000, ($2 + $3) * 1000 }' <<<"$t"
}

printf '%-9s %5s %9s %9s %9s %9s %9s\n' lines MB load_wall load_cpu awk_wall awk_cpu cpu_ratio
for lines in ${LINES:-40000 80000 1300000}; do
  file="$data/pelmora-$lines.lst"
  [ -e "$file" ] || "$bench" make "$lines" "$file"
  lw=() lc=() aw=() ac=()
  for ((i = 0; i < runs; i++)); do
    read -r w c _ < <("$bench" load "$file")
    lw+=("$w") lc+=("$c")
    read -r w c < <(measure awk -F, '!seen[$1]++' "$file")
    aw+=("$w") ac+=("$c")
  done
  m() { printf '%s\n' "$@" | median; }
  loadCpu=$(m "${lc[@]}") awkCpu=$(m "${ac[@]}")
  printf '%-9s %5d %9d %9d %9d %9d %9.2f\n' "$lines" $(($(stat -c %s "$file") / 1000000)) \
    "$(m "${lw[@]}")" "$loadCpu" "$(m "${aw[@]}")" "$awkCpu" \
    "$(awk -v a="$loadCpu" -v b="$awkCpu" 'BEGIN { print a / (b ? b : 1) }')"
done
