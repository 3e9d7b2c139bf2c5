#!/usr/bin/env bash
# The window's wait for the records when a command arrives during a grouping (see README.md):
# builds bench_TakeBack in Release (build/bench-takeback) and runs it on 4,000,000 generated
# records (or the count given), with the load before and after.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/bench-takeback"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELMORA_BENCH=ON \
  -DPELMORA_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_TakeBack
QT_QPA_PLATFORM=offscreen "$build/bench/bench_TakeBack" "${1:-4000000}"
