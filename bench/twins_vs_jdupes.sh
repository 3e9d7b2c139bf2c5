#!/usr/bin/env bash
# Content twins of a 4 GB tree: pelmora-twins --by content against jdupes -r and rmlint,
# alternately, warm page cache; then pelmora-twins again with its hash cache kept.
# Usage: bench/twins_vs_jdupes.sh [runs, default 5]
# The tree is made under $BENCH_DATA (default /work/bench-data/twins) and removed at the end
# unless KEEP_BENCH_DATA=1.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/bench-twins"
runs="${1:-5}"
data="${BENCH_DATA:-/work/bench-data/twins}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELMORA_BENCH=ON \
  -DPELMORA_TESTS=OFF >/dev/null
cmake --build "$build" --target pelmora-twins >/dev/null
[ "${KEEP_BENCH_DATA:-0}" = 1 ] || trap 'rm -rf "$data"' EXIT

# 2,000 files of 100 KB to 3.9 MB (about 4 GB): 1,000 originals, 333 same-size impostors
# of originals (half differ only in the middle, so only a whole read tells them apart, half
# at the start or the end), 667 copies of originals in other folders; 40 hard links.
if [ ! -f "$data/tree.done" ]; then
  rm -rf "$data"
  echo "Making the tree in $data ..."
  python3 - "$data/tree" <<'PY'
import os, random, sys
top = sys.argv[1]
rnd = random.Random(16)
# Each file is a slice of a pool of random bytes at a random offset: real random data, made
# at disk speed rather than at the random generator's.
pool = memoryview(os.urandom(256 << 20))
def random_bytes(size):
    start = rnd.randrange(len(pool) - size)
    return pool[start:start + size]
def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
originals = []
for i in range(1000):
    size = rnd.randint(100_000, 3_900_000)
    data = random_bytes(size)
    path = f"{top}/originals/d{i % 25:02}/clip{i:04}.mp4"
    write(path, data)
    originals.append((path, data))
for i in range(333):
    path, data = originals[rnd.randrange(len(originals))]
    at = len(data) // 2 if i % 2 == 0 else rnd.choice([10, len(data) - 10])
    impostor = bytearray(data)  # a copy of the slice, changed in one byte
    impostor[at] ^= 0x5A
    write(f"{top}/impostors/d{i % 10:02}/other{i:04}.mp4", bytes(impostor))
for i in range(667):
    path, data = originals[i]
    write(f"{top}/copies/d{i % 20:02}/copy of {os.path.basename(path)}", data)
os.makedirs(f"{top}/links", exist_ok=True)
for i in range(40):
    os.link(originals[500 + i][0], f"{top}/links/link{i:02}.mp4")
PY
  touch "$data/tree.done"
fi
tree="$data/tree"
du -sh "$tree"

python3 - "$build/src/pelmora-twins" "$tree" "$runs" "$data" <<'PY'
import os, shutil, statistics, subprocess, sys, time
twins, tree, runs, data = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
cache = os.path.join(data, "cache")
def fresh_cache():
    shutil.rmtree(cache, ignore_errors=True)
    return {**os.environ, "XDG_CACHE_HOME": cache}
tools = {
    "pelmora-twins": lambda: ([twins, "--by", "content", tree], fresh_cache()),
    "jdupes": lambda: (["jdupes", "-r", "-q", tree], None),
    "rmlint": lambda: (["rmlint", "-T", "df", "-o", "fdupes:/dev/null", tree], None),
}
def timed(argv, env):
    before = os.times()
    start = time.perf_counter()
    subprocess.run(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   check=False, cwd=data)
    wall = time.perf_counter() - start
    after = os.times()
    cpu = (after.children_user - before.children_user) + (after.children_system - before.children_system)
    return wall, cpu
print("load before:", open("/proc/loadavg").read().split()[:3])
for make in tools.values():  # warm the page cache
    timed(*make())
walls = {name: [] for name in tools}
cpus = {name: [] for name in tools}
for r in range(runs):
    order = list(tools)[r % 3:] + list(tools)[:r % 3]
    for name in order:
        wall, cpu = timed(*tools[name]())
        walls[name].append(wall)
        cpus[name].append(cpu)
# The hash cache: one run to fill it, then runs that may use it.
env = fresh_cache()
timed([twins, "--by", "content", tree], env)
cached = [timed([twins, "--by", "content", tree], env) for _ in range(runs)]
print("load after:", open("/proc/loadavg").read().split()[:3])
med = {name: statistics.median(w) for name, w in walls.items()}
for name in tools:
    print(f"{name:14} wall median {med[name]:6.2f} s  (runs {', '.join(f'{w:.2f}' for w in walls[name])})"
          f"  cpu median {statistics.median(cpus[name]):.2f} s")
cached_wall = statistics.median(w for w, _ in cached)
print(f"{'cached':14} wall median {cached_wall:6.2f} s  (runs {', '.join(f'{w:.2f}' for w, _ in cached)})")
print(f"ratio to jdupes {med['pelmora-twins'] / med['jdupes']:.2f} (goal <= 0.7), "
      f"to rmlint {med['pelmora-twins'] / med['rmlint']:.2f} (goal <= 1.0), "
      f"cached to first {cached_wall / med['pelmora-twins']:.3f} (goal <= 0.1)")
PY
