#!/usr/bin/env bash
# Twins by look, measured (see README.md): builds pelmora-twins and bench_LookGroups in
# Release (build/bench-look/release), makes the set with look_set.sh when it is missing, then
#  1. groups its pictures and its videos at normal with an empty cache (the time is the
#     fingerprinting on one worker a core), then at strict and loose from the cache, and scores them;
#  2. runs findimagedupes (Debian) on the same pictures at its default 90 % and scores it;
#  3. decodes every picture and video at full size with ffmpeg, two at a time, for the time
#     a decoder alone needs;
#  4. groups 1,000,000 random fingerprints at each similarity, one worker a core.
# The machine's load is printed before and after.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="${BENCH_DIR:-$root/build/bench-look}"
set_dir="$work/set"
build="$work/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELMORA_BENCH=ON >/dev/null
# $TWINS: another pelmora-twins to measure (such as the test build's, when a Release build
# of it would take too long on a busy machine).
# Each pelmora-twins reads the files through the pelmora-parser beside it.
targets=(bench_LookGroups)
[ -n "${TWINS:-}" ] || targets+=(pelmora-twins pelmora-parser)
cmake --build "$build" -j 2 --target "${targets[@]}" >/dev/null
[ -d "$set_dir/videos" ] || "$root/bench/look_set.sh" "$set_dir"
twins="${TWINS:-$build/src/pelmora-twins}"
echo "measuring $twins"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"

seconds() { # output command...: runs the command, its output to the file; prints its wall seconds
  local out="$1" start end
  shift
  start=$(date +%s.%N)
  "$@" > "$out" 2>/dev/null || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

for kind in pictures videos; do
  find "$set_dir/$kind" -type f | sort > "$work/$kind.files"
  echo "== $kind: $(wc -l < "$work/$kind.files") files, $(du -sh "$set_dir/$kind" | cut -f1)"
  # The first run fingerprints every file (an empty cache, one worker a core); the others read the
  # fingerprints from the cache and only group.
  # The cache stays in $work/cache-$kind for a look at the fingerprints afterwards.
  cache="$work/cache-$kind"
  rm -rf "$cache"
  for similarity in normal strict loose; do
    took=$(seconds "$work/$kind.$similarity.groups" env XDG_CACHE_HOME="$cache" "$twins" \
             --by look --similarity $similarity "$set_dir/$kind")
    echo "$similarity: ${took} s"
    python3 "$root/bench/look_score.py" "$work/$kind.files" "$work/$kind.$similarity.groups"
  done
  full=$(seconds /dev/null sh -c "tr '\n' '\0' < '$work/$kind.files' | xargs -0 -P 2 -I{} ffmpeg -nostdin -v error -i {} -f null -")
  echo "ffmpeg decoding every file at full size, two at a time: ${full} s"
done

if command -v findimagedupes >/dev/null; then
  fid=$(seconds "$work/pictures.findimagedupes" findimagedupes -R "$set_dir/pictures")
  echo "== findimagedupes (threshold 90 %): ${fid} s"
  python3 "$root/bench/look_score.py" "$work/pictures.files" "$work/pictures.findimagedupes" --findimagedupes
else
  echo "findimagedupes is not installed (Debian package findimagedupes)"
fi

echo "== grouping 1,000,000 random fingerprints"
"$build/bench/bench_LookGroups" 1000000
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
