#!/usr/bin/env bash
# Times the movie writer against ffmpeg with the same codecs, both on one core (the first one
# the caller lets it use), converting the AVI the exporters start from (256x256, 15 frames per
# second) in alternating pairs after a warm-up, and compares the peak memory of a short and a
# long conversion; prints the median times, the median of the per-pair ratios ours / ffmpeg
# with their range (below 1: ours is faster) and the load average:
#   bash bench/movies/movies_vs_ffmpeg.sh [seconds] [runs]
# Builds the release tools into build/release first (BUILD=folder to use another build).
# Files go to a private temporary folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-100}
runs=${2:-5}
. "$root/bench/build-folder.sh"
bench_build movie-convert
. "$root/bench/one-core-timing.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for s in 10 "$seconds"; do
  ffmpeg -v error -f lavfi -i "testsrc=size=256x256:rate=15" -f lavfi -i "sine=frequency=300:sample_rate=22050" \
    -t "$s" -c:v rawvideo -pix_fmt bgr24 -c:a pcm_s16le "$work/src$s.avi"
done
convert="$build/bench/movies/movie-convert"
run() {  # prints seconds and peak kilobytes of one run on the bench's core
  /usr/bin/time -f '%e %M' -o "$work/time" taskset -c "$core" "$@" >/dev/null 2>&1
  cat "$work/time"
}
printf 'core %s, medians of %s pairs, load average %s\n' "$core" "$runs" "$(load_average)"
printf '%-4s %10s %10s %8s %s %12s %10s %10s\n' format ours_s ffmpeg_s ratio "(pairs' range)" x_real_time peak10_kB peak_kB
for f in wmv mov rm; do
  case $f in
    wmv) args=(-c:v wmv2 -c:a wmav2 -b:a 32k -f asf) ;;
    mov) args=(-c:v libx264 -c:a aac -f mov) ;;
    rm) args=(-c:v rv20 -c:a ac3 -f rm) ;;
  esac
  ours=("$convert" "$work/src$seconds.avi" "$work/ours.$f" "$f")
  theirs=(ffmpeg -v error -y -threads 1 -i "$work/src$seconds.avi" "${args[@]}" "$work/theirs.$f")
  read -r _ peak10 < <(run "$convert" "$work/src10.avi" "$work/ours10.$f" "$f")
  run "${ours[@]}" >/dev/null && run "${theirs[@]}" >/dev/null
  # (b holds ours and a the peer's, so that the ratio is ours / ffmpeg as the table's)
  a=() b=()
  for _ in $(seq "$runs"); do
    read -r s peak < <(run "${ours[@]}")
    b+=("$s")
    read -r s _ < <(run "${theirs[@]}")
    a+=("$s")
  done
  read -r theirs_s ours_s r lo hi <<<"$(pairs)"
  printf '%-4s %10s %10s %7.2f (%.2f-%.2f) %12.1f %10s %10s%s\n' "$f" "$ours_s" "$theirs_s" "$r" "$lo" "$hi" \
    "$(awk "BEGIN{print $seconds / ($ours_s > 0 ? $ours_s : 0.01)}")" "$peak10" "$peak" "$(spread "$lo" "$hi")"
done
printf 'load average at the end %s\n' "$(load_average)"
