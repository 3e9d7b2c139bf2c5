#!/usr/bin/env bash
# Media facts of 1,000 media files and the time to a first video still, beside FFmpeg's own
# programs doing the same work: ffprobe for the facts (one process a file, two at a time, as
# a script would run it), ffmpeg for the still.
# Usage: bench/media_facts.sh [runs, default 1]
# The files are made under $BENCH_DATA (default /work/bench-data/media) with ffmpeg and
# removed at the end unless KEEP_BENCH_DATA=1.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/bench-media"
runs="${1:-1}"
data="${BENCH_DATA:-/work/bench-data/media}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELMORA_BENCH=ON \
  -DPELMORA_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_MediaFacts >/dev/null
[ "${KEEP_BENCH_DATA:-0}" = 1 ] || trap 'rm -rf "$data"' EXIT

# 1,000 files: 20 distinct clips (mp4, mkv, webm, m4a, mp3; 2 to 40 s; 160x120 to 640x360)
# each copied 50 times under other names, so the facts are real headers of varied containers.
# The still comes from a 60 s 1920x1080 H.264 clip.
if [ ! -f "$data/done" ]; then
  rm -rf "$data"
  mkdir -p "$data/files"
  echo "Making the media files in $data ..."
  exts=(mp4 mkv webm m4a mp3)
  sizes=(160x120 320x240 480x360 640x360)
  for i in $(seq 0 19); do
    ext=${exts[$((i % 5))]}
    len=$((2 + i * 2))
    size=${sizes[$((i % 4))]}
    src="$data/src$i.$ext"
    case $ext in
      m4a) ffmpeg -nostdin -v error -f lavfi -i "sine=duration=$len" -c:a aac "$src" ;;
      mp3) ffmpeg -nostdin -v error -f lavfi -i "sine=duration=$len" -c:a libmp3lame "$src" ;;
      webm) ffmpeg -nostdin -v error -f lavfi -i "testsrc=duration=$len:size=$size:rate=25" \
              -f lavfi -i "sine=duration=$len" -c:v libvpx -deadline realtime -b:v 200k \
              -c:a libopus "$src" ;;
      *) ffmpeg -nostdin -v error -f lavfi -i "testsrc=duration=$len:size=$size:rate=25" \
           -f lavfi -i "sine=duration=$len" -c:v libx264 -preset ultrafast -b:v 300k \
           -c:a aac "$src" ;;
    esac
    for j in $(seq 0 49); do cp "$src" "$data/files/clip $i-$j.$ext"; done
  done
  ffmpeg -nostdin -v error -f lavfi -i "testsrc2=duration=60:size=1920x1080:rate=25" \
    -c:v libx264 -preset ultrafast -b:v 4M -pix_fmt yuv420p "$data/big.mp4"
  touch "$data/done"
fi

mapfile -d '' files < <(find "$data/files" -type f -print0 | sort -z)
# Warm disk cache: every byte read once before timing.
cat "${files[@]}" "$data/big.mp4" >/dev/null

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for run in $(seq 1 "$runs"); do
  echo "== run $run"
  "$build/bench/bench_MediaFacts" "$build/facts.sqlite" "$data/big.mp4" "${files[@]}"
  start=$(date +%s.%N)
  printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P 2 ffprobe -v error -show_entries \
    format=duration,bit_rate:stream=codec_name,width,height -of compact >/dev/null
  end=$(date +%s.%N)
  echo "ffprobe: ${#files[@]} files in $(echo "$end - $start" | bc) s"
  start=$(date +%s.%N)
  ffmpeg -nostdin -v error -y -ss 6 -i "$data/big.mp4" -frames:v 1 \
    -vf scale=480:270 "$build/still.png"
  end=$(date +%s.%N)
  echo "ffmpeg still: $(echo "$end - $start" | bc) s"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
