#!/usr/bin/env bash
# Content twins of three kinds of trees (many small files, photos, videos), pelmora-twins
# --by content against jdupes -r, rmlint and rdfind, run alternately with a warm page cache;
# then pelmora-twins again with its hash cache kept. Checks that all four found the same
# groups and prints wall time, CPU time and peak memory (GNU time) with the load.
# Usage: bench/twins_kinds.sh [runs, default 3] [kinds, default "small photos videos"]
# The trees are made under $BENCH_DATA (default /work/bench-data/kinds) and kept for the next
# run (delete the folder to free the space: about 3.6 GB).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BENCH_BUILD:-$root/build/release}"
runs="${1:-3}"
kinds="${2:-small photos videos}"
data="${BENCH_DATA:-/work/bench-data/kinds}"

"$root/scripts/setup" --bench
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELMORA_TESTS=OFF >/dev/null
cmake --build "$build" --target pelmora-twins >/dev/null

for kind in $kinds; do
  if [ ! -f "$data/$kind.done" ]; then
    echo "Making the $kind tree in $data/$kind ..."
    rm -rf "${data:?}/$kind"
    python3 "$root/bench/twins_tree.py" "$kind" "$data/$kind"
    touch "$data/$kind.done"
  fi
done

python3 -u - "$build/src/pelmora-twins" "$data" "$runs" $kinds <<'PY'
import os, shutil, statistics, subprocess, sys
twins, data, runs, kinds = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]
out = os.path.join(data, "out")
os.makedirs(out, exist_ok=True)
cache = os.path.join(data, "cache")

def fresh_cache():
    shutil.rmtree(cache, ignore_errors=True)
    return {**os.environ, "XDG_CACHE_HOME": cache}

def load():
    return open("/proc/loadavg").read().split()[0]

def commands(tree):
    return {
        "pelmora-twins": lambda: ([twins, "--by", "content", tree], fresh_cache(), f"{out}/pelmora"),
        "jdupes -r": lambda: (["jdupes", "-r", "-q", tree], None, f"{out}/jdupes"),
        "rmlint": lambda: (["rmlint", "-T", "df", "-o", f"fdupes:{out}/rmlint", tree], None, None),
        "rdfind": lambda: (["rdfind", "-outputname", f"{out}/rdfind", tree], None, None),
    }

# Wall seconds, CPU seconds (user + system), peak resident kB, from GNU time.
def timed(argv, env, stdout_to):
    times = f"{out}/time"
    with open(stdout_to or os.devnull, "wb") as stdout:
        subprocess.run(["/usr/bin/time", "-o", times, "-f", "%e %U %S %M"] + argv, env=env,
                       stdout=stdout, stderr=subprocess.DEVNULL, check=False, cwd=out)
    wall, user, system, peak = open(times).read().split()[-4:]
    return float(wall), float(user) + float(system), int(peak)

# The groups each tool wrote, as sets of paths (fdupes layout: a blank line between groups).
def fdupes_groups(name):
    groups, group = set(), []
    for line in open(f"{out}/{name}", encoding="utf-8", errors="surrogateescape"):
        line = line.rstrip("\n")
        if line:
            group.append(line)
        elif group:
            groups.add(frozenset(group))
            group = []
    if group:
        groups.add(frozenset(group))
    return groups

def rdfind_groups():
    by_id = {}
    for line in open(f"{out}/rdfind", encoding="utf-8", errors="surrogateescape"):
        if line.startswith("#"):
            continue
        fields = line.rstrip("\n").split(" ", 7)
        by_id.setdefault(abs(int(fields[1])), set()).add(fields[7])
    return {frozenset(g) for g in by_id.values() if len(g) > 1}

def median_of(rows):
    return tuple(statistics.median(r[i] for r in rows) for i in range(3))

for kind in kinds:
    tree = os.path.join(data, kind)
    tools = commands(tree)
    names = list(tools)
    loads = [load()]
    for name in names:  # warms the page cache; also gives each tool's groups
        timed(*tools[name]())
    found = {"pelmora-twins": fdupes_groups("pelmora"), "jdupes -r": fdupes_groups("jdupes"),
             "rmlint": fdupes_groups("rmlint"), "rdfind": rdfind_groups()}
    agree = all(g == found["pelmora-twins"] for g in found.values())
    rows = {name: [] for name in names}
    for r in range(runs):
        for name in names[r % len(names):] + names[:r % len(names)]:
            rows[name].append(timed(*tools[name]()))
    env = fresh_cache()
    timed([twins, "--by", "content", tree], env, None)  # fills the hash cache
    kept, scan = [], []
    for _ in range(runs):  # the scan alone beside the run the kept cache answers
        kept.append(timed([twins, "--by", "content", tree], env, None))
        scan.append(timed([twins, "--by", "size", tree], env, None))
    loads.append(load())
    files = sum(len(f) for _, _, f in os.walk(tree))
    print(f"\n### {kind}: {files} files, {len(found['pelmora-twins'])} groups, "
          f"load {loads[0]} -> {loads[1]}, {runs} runs, medians")
    print("groups: " + ", ".join(f"{n} {len(g)}" for n, g in found.items()) +
          (" (all the same)" if agree else " (DIFFER)"))
    print("| Tool | Wall | CPU | Peak memory |\n|---|---|---|---|")
    med = {name: median_of(rows[name]) for name in names}
    med["pelmora-twins, cache kept"] = median_of(kept)
    med["pelmora-twins --by size (the scan alone)"] = median_of(scan)
    for name, (wall, cpu, peak) in med.items():
        print(f"| {name} | {wall:.2f} s | {cpu:.2f} s | {peak / 1024:.0f} MB |")
    p, j = med["pelmora-twins"], med["jdupes -r"]
    k, s = med["pelmora-twins, cache kept"], med["pelmora-twins --by size (the scan alone)"]
    print(f"pelmora / jdupes: wall {p[0] / j[0]:.2f} (goal <= 0.7), CPU {p[1] / j[1]:.2f} "
          f"(goal <= 1.0), memory {p[2] / j[2]:.2f} (goal <= 2); cache kept / first run: "
          f"wall {k[0] / p[0]:.3f}, CPU {k[1] / p[1]:.3f} (goal <= 0.1); the check alone "
          f"(less the scan's CPU): {max(k[1] - s[1], 0) / max(p[1] - s[1], 1e-9):.3f}")
    for name in names:
        print(f"  {name} walls: " + ", ".join(f"{w:.2f}" for w, _, _ in rows[name]))
    print("  cache kept walls: " + ", ".join(f"{w:.2f}" for w, _, _ in kept))
    print("  scan alone walls: " + ", ".join(f"{w:.2f}" for w, _, _ in scan))
PY
