#!/usr/bin/env bash
# Times the movie writer against ffmpeg with the same codecs, both on one core, converting
# the AVI the exporters start from (256x256, 15 frames per second), and compares the peak
# memory of a short and a long conversion:
#   bash bench/movies/movies_vs_ffmpeg.sh [seconds]
# Builds the release tools into build/bench first. Files go to a private temporary folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-100}
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF -DQV_BENCH=ON >/dev/null
cmake --build "$build" -j3 --target movie-convert >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for s in 10 "$seconds"; do
  ffmpeg -v error -f lavfi -i "testsrc=size=256x256:rate=15" -f lavfi -i "sine=frequency=300:sample_rate=22050" \
    -t "$s" -c:v rawvideo -pix_fmt bgr24 -c:a pcm_s16le "$work/src$s.avi"
done
convert="$build/bench/movies/movie-convert"
run() {  # prints seconds and peak kilobytes of one run on core 0
  /usr/bin/time -f '%e %M' -o "$work/time" taskset -c 0 "$@" >/dev/null 2>&1
  cat "$work/time"
}
printf '%-4s %10s %10s %8s %12s %10s %10s\n' format ours_s ffmpeg_s ratio x_real_time peak10_kB peak_kB
for f in wmv mov rm; do
  case $f in
    wmv) args=(-c:v wmv2 -c:a wmav2 -b:a 32k -f asf) ;;
    mov) args=(-c:v libx264 -c:a aac -f mov) ;;
    rm) args=(-c:v rv20 -c:a ac3 -f rm) ;;
  esac
  read -r ours peak < <(run "$convert" "$work/src$seconds.avi" "$work/ours.$f" "$f")
  read -r _ peak10 < <(run "$convert" "$work/src10.avi" "$work/ours10.$f" "$f")
  read -r theirs _ < <(run ffmpeg -v error -y -i "$work/src$seconds.avi" "${args[@]}" "$work/theirs.$f")
  printf '%-4s %10s %10s %8.2f %12.1f %10s %10s\n' "$f" "$ours" "$theirs" \
    "$(awk "BEGIN{print $ours / ($theirs > 0 ? $theirs : 0.01)}")" "$(awk "BEGIN{print $seconds / ($ours > 0 ? $ours : 0.01)}")" \
    "$peak10" "$peak"
done
