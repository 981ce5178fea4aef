#!/usr/bin/env bash
# Times our AVI export (qvexport) against ffmpeg on the same frames and WAV, in one run:
#   bash bench/avi/avi_export_vs_ffmpeg.sh [frames] [WxH]
# Builds the release tools into build/bench first. Files go to a private temporary folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
frames=${1:-300}
size=${2:-640x480}
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF -DQV_BENCH=ON >/dev/null
cmake --build "$build" -j4 --target qvexport >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ffmpeg -v error -f lavfi -i "testsrc=size=$size:rate=25" -frames:v "$frames" -pix_fmt bgr24 -start_number 0 "$work/f%04d.bmp"
ffmpeg -v error -f lavfi -i "sine=frequency=300:sample_rate=22050" -t "$(awk "BEGIN{print $frames / 25}")" -c:a pcm_s16le "$work/v.wav"
cat "$work"/f*.bmp "$work/v.wav" >/dev/null  # both runs start from a warm cache

seconds() { local s e; s=$(date +%s%N); "$@"; e=$(date +%s%N); awk "BEGIN{print ($e - $s) / 1e9}"; }
ours=$(seconds "$build/tools/qvexport/qvexport" avi --frames "$work/f" --wav "$work/v.wav" --fps 25 --count "$frames" "$work/ours.avi")
theirs=$(seconds ffmpeg -v error -y -framerate 25 -i "$work/f%04d.bmp" -i "$work/v.wav" -c:v rawvideo -pix_fmt bgr24 -c:a pcm_s16le "$work/ffmpeg.avi")
printf 'frames %s at %s\n' "$frames" "$size"
printf 'qvexport: %6.3f s  %8.1f frames/s  %s bytes\n' "$ours" "$(awk "BEGIN{print $frames / $ours}")" "$(stat -c %s "$work/ours.avi")"
printf 'ffmpeg:   %6.3f s  %8.1f frames/s  %s bytes\n' "$theirs" "$(awk "BEGIN{print $frames / $theirs}")" "$(stat -c %s "$work/ffmpeg.avi")"
