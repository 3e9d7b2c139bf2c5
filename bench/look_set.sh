#!/usr/bin/env bash
# Makes the benchmark set of twins by look from scratch in $1 (default build/bench-look/set):
# picture sources (photographs of ImageMagick's plasma, with and without noise, 1 to 12 MP;
# drawings; screenshots) each with its transformations, and clip sources (FFmpeg's test
# sources) each re-encoded. Distinct sources that look alike (a photograph in other colours,
# a drawing in another colour, a clip's source 5 s later) are sources of their own. A file's
# source is the part of its name before "__"; the scorer (look_score.py) reads it there.
# Runs two jobs at a time.
set -euo pipefail
# One thread each: the jobs run side by side already.
export MAGICK_THREAD_LIMIT=1
out="${1:-build/bench-look/set}"
mkdir -p "$out/pictures" "$out/videos"
P="$out/pictures"
V="$out/videos"

picture_variants() { # source.png: its transformations beside it
  local src="$1" base="${1%__src.png}"
  convert "$src" -resize 50% "${base}__half.png"
  convert "$src" -resize 25% "${base}__quarter.png"
  convert "$src" -quality 95 "${base}__q95.jpg"
  convert "$src" -quality 75 "${base}__q75.jpg"
  convert "$src" -quality 50 "${base}__q50.jpg"
  convert "$src" -quality 80 "${base}__w80.webp"
  convert "${base}__q75.jpg" -quality 75 "${base}__jpg2webp.webp"
  convert "${base}__w80.webp" "${base}__webp2png.png"
  convert "$src" -modulate 110 "${base}__bright.png"
  convert "$src" -modulate 90 "${base}__dark.png"
  convert "$src" -bordercolor white -border 2% "${base}__border.png"
}
export -f picture_variants

jobs=()
# Photographs: plasma, every other one with noise; mostly 1 MP, a few of 2 to 12 MP.
sizes=(1152x864 1152x864 1600x1200 1152x864 1152x864 2304x1728 1152x864 1152x864 1152x864
       3264x2448 1152x864 1152x864 1152x864 1152x864 1600x1200 1152x864 1152x864 1152x864
       1152x864 4000x3000)
for i in "${!sizes[@]}"; do
  name=$(printf "photo%02d" "$i")
  noise=""
  [ $((i % 2)) -eq 1 ] && noise="-attenuate 0.4 +noise Gaussian"
  jobs+=("convert -seed $((100 + i)) -size ${sizes[$i]} plasma:fractal $noise $P/${name}__src.png && picture_variants $P/${name}__src.png")
  # The first six in other colours: another picture of the same pattern.
  if [ "$i" -lt 6 ]; then
    jobs+=("convert -seed $((100 + i)) -size ${sizes[$i]} plasma:fractal $noise -modulate 100,100,40 $P/${name}c__src.png && convert $P/${name}c__src.png -quality 75 $P/${name}c__q75.jpg")
  fi
done
# Drawings: random shapes with black outlines on white; each also drawn in another colour.
for i in $(seq 0 7); do
  shapes=""
  RANDOM=$((7 + i))
  for s in 1 2 3 4 5 6; do
    x=$((RANDOM % 1000)); y=$((RANDOM % 700)); w=$((50 + RANDOM % 300)); h=$((50 + RANDOM % 250))
    if [ $((s % 2)) -eq 0 ]; then shapes+="rectangle $x,$y $((x + w)),$((y + h)) "
    else shapes+="circle $((x + w / 2)),$((y + h / 2)) $((x + w / 2 + 60)),$((y + h / 2)) "; fi
  done
  name=$(printf "drawing%02d" "$i")
  jobs+=("convert -size 1200x900 xc:white -fill '#d04020' -stroke black -strokewidth 5 -draw '$shapes' $P/${name}__src.png && picture_variants $P/${name}__src.png")
  jobs+=("convert -size 1200x900 xc:white -fill '#2050d0' -stroke black -strokewidth 5 -draw '$shapes' $P/${name}c__src.png && convert $P/${name}c__src.png -quality 75 $P/${name}c__q75.jpg")
done
# Screenshots: a window with a title bar, menu and lines of text.
for i in $(seq 0 7); do
  name=$(printf "screen%02d" "$i")
  text=""
  for l in $(seq 1 $((8 + i))); do
    text+="-annotate +20+$((60 + l * 24)) 'Line $l of window $i: $(printf '%*s' $(((i * 7 + l * 13) % 40)) '' | tr ' ' x)' "
  done
  jobs+=("convert -size 1280x800 xc:'#eeeeee' -fill '#3050a0' -draw 'rectangle 0,0 1280,32' -fill black -pointsize $((14 + i)) $text $P/${name}__src.png && picture_variants $P/${name}__src.png")
done

# Clips: FFmpeg's moving test sources at 640x360, 10 to 22 s; each re-encoded to MPEG-4 at
# half size in AVI, to VP9 at half size in WebM and to H.264 at another bit rate in Matroska;
# the first four also from 5 s later (another recording of the same pattern).
sources=("testsrc2=s=640x360:r=25" "mandelbrot=s=640x360:r=25" "life=s=640x360:r=25:seed=1:ratio=0.2:mold=8"
         "cellauto=s=640x360:r=25:rule=110:seed=3" "gradients=s=640x360:r=25:speed=0.02:seed=5"
         "mandelbrot=s=640x360:r=25:start_x=-0.5:start_y=0.6" "life=s=640x360:r=25:seed=9:ratio=0.1"
         "gradients=s=640x360:r=25:speed=0.05:seed=12")
for i in "${!sources[@]}"; do
  name=$(printf "clip%02d" "$i")
  seconds=$((10 + (i * 7) % 13))
  src="$V/${name}__src.mp4"
  jobs+=("ffmpeg -nostdin -v error -y -f lavfi -i '${sources[$i]}' -t $seconds -c:v libx264 -preset veryfast -b:v 1500k -pix_fmt yuv420p $src && ffmpeg -nostdin -v error -y -i $src -vf scale=320:180 -c:v mpeg4 -b:v 400k $V/${name}__mpeg4.avi && ffmpeg -nostdin -v error -y -i $src -vf scale=320:180 -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -b:v 300k $V/${name}__vp9.webm && ffmpeg -nostdin -v error -y -i $src -c:v libx264 -preset veryfast -b:v 500k $V/${name}__h264.mkv")
  if [ "$i" -lt 4 ]; then
    jobs+=("ffmpeg -nostdin -v error -y -f lavfi -i '${sources[$i]}' -ss 5 -t $seconds -c:v libx264 -preset veryfast -b:v 1500k -pix_fmt yuv420p $V/${name}l__src.mp4")
  fi
done

printf '%s\0' "${jobs[@]}" | xargs -0 -P 2 -n 1 bash -c 'eval "$1"' job
echo "pictures: $(ls "$P" | wc -l), videos: $(ls "$V" | wc -l), in $out"
