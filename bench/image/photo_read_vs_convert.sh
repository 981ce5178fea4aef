#!/usr/bin/env bash
# Times our photo read at the size a model keeps (photo-read: the way `tjmtool make` reads a
# photo, at most 1024 pixels a side) against ImageMagick's
# `convert PHOTO -resize 1024x1024 out.ppm`, both on one core (the first one the caller lets
# it use), in alternating pairs after a warm-up, for PNG photos of 1000, 2000 and 4000 pixels
# a side (data/faces/astronaut.png scaled up) and a JPEG of 4000; prints the median times,
# the median of the per-pair speeds against the peer (above 1: ours is faster) with their
# range, the peak memory of each side and the load average:
#   bash bench/image/photo_read_vs_convert.sh [runs]
# Builds the release tools into build/release first (BUILD=folder to use another build).
# Files go to a private temporary folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-5}
. "$root/bench/build-folder.sh"
bench_build photo-read QvImageCodecs
. "$root/bench/one-core-timing.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
peak() {  # peak kilobytes of one run on the bench's core
  /usr/bin/time -f '%M' -o "$work/peak" taskset -c "$core" "$@" >/dev/null 2>&1
  cat "$work/peak"
}
printf 'core %s, medians of %s pairs, load average %s\n' "$core" "$runs" "$(load_average)"
printf '%-14s %9s %9s %8s %-14s %10s %10s\n' photo ours_s convert_s speed "(pairs' range)" ours_kB convert_kB
for photo in 1000.png 2000.png 4000.png 4000.jpg; do
  side=${photo%.*}
  convert "$root/data/faces/astronaut.png" -resize "${side}x${side}" -quality 92 "$work/$photo"
  ours=("$build/bench/image/photo-read" "$work/$photo" "$work/ours.ppm")
  theirs=(convert "$work/$photo" -resize 1024x1024 "$work/theirs.ppm")
  time_pairs
  read -r ma mb r lo hi <<<"$(pairs)"
  printf '%-14s %9.3f %9.3f %7.2fx (%.2f-%.2f)   %10s %10s%s\n' "$photo" "$ma" "$mb" "$r" "$lo" "$hi" \
    "$(peak "${ours[@]}")" "$(peak "${theirs[@]}")" "$(spread "$lo" "$hi")"
done
printf 'load average at the end %s\n' "$(load_average)"
