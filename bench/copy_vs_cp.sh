#!/usr/bin/env bash
# Copies one 2 GB file with Pelmora's file operation and with cp, alternately, on the file
# system of $BENCH_DIR (default: the build folder), and prints the speed of each.
# Usage: bench/copy_vs_cp.sh [size in MB, default 2048]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/bench-fileop"
size_mb="${1:-2048}"
bench_dir="${BENCH_DIR:-$build/data}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELMORA_BENCH=ON \
  -DPELMORA_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_FileCopy

mkdir -p "$bench_dir"
file="$bench_dir/copy-source.bin"
if [ "$(stat -c %s "$file" 2>/dev/null || echo 0)" -ne $((size_mb * 1024 * 1024)) ]; then
  echo "Making a $size_mb MB file of random bytes: $file"
  head -c "$((size_mb * 1024 * 1024))" /dev/urandom >"$file"
fi
trap 'rm -rf "$bench_dir/pelmora-bench-copies"' EXIT

PELMORA_BENCH_COPY_FILE="$file" "$build/bench/bench_FileCopy" \
  --benchmark_out="$build/copy_vs_cp.json" --benchmark_out_format=json
python3 - "$build/copy_vs_cp.json" <<'PY'
import json, statistics, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
speed = {}
for run in runs:
    speed.setdefault(run["name"].split("/")[0], []).append(run["bytes_per_second"] / 2**20)
ours = statistics.median(speed["CopyWithFileOperation"])
cp = statistics.median(speed["CopyWithCp"])
print(f"median speed: file operation {ours:.0f} MB/s, cp {cp:.0f} MB/s, ratio {ours / cp:.2f}")
PY
