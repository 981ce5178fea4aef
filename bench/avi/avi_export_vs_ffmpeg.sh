#!/usr/bin/env bash
# Times our AVI export (qvexport) against ffmpeg on the same BMP frames and WAV, side by
# side on one core (the first one the caller lets it use), in alternating pairs from a warm
# cache, and prints each row's median times and the median of the per-pair speeds against the
# peer with their range (above 1: qvexport is faster):
#   bash bench/avi/avi_export_vs_ffmpeg.sh [frames] [runs]
# Rows: uncompressed at 640x480 and at 320x240 (ffmpeg copies the pixels as rawvideo and
# the sound as it is), and Motion JPEG at 640x480 (ffmpeg at -q:v 2, our quantiser: the
# same size and quality). Each row writes fresh outputs on both sides (the outputs of the
# pair before are removed, untimed); the uncompressed 640x480 row is repeated with each run
# replacing the output of the one before on both sides, which adds to both the file
# system's freeing of a 230 MB file (with `discard` among the mount options, a wait for
# the disk) and the write-out that ext4 makes of a file replacing another. The load
# average is printed with the table. Builds the release tools into build/release first
# (BUILD=folder to use another build). Files go to a private temporary folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
frames=${1:-250}
runs=${2:-7}
. "$root/bench/build-folder.sh"
bench_build qvexport
. "$root/bench/one-core-timing.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The export lock is a private one, so exports of other users of the build do not queue ours.
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"
fps=25
ffmpeg -v error -f lavfi -i "sine=frequency=300:sample_rate=22050" -t "$(awk "BEGIN{print $frames / $fps}")" \
  -c:a pcm_s16le "$work/v.wav"

printf 'core %s, %s frames at %s fps, medians of %s pairs, load average %s\n' "$core" "$frames" "$fps" "$runs" \
  "$(load_average)"
row_header row ffmpeg
for row in uncompressed:640x480 uncompressed:640x480:replacing uncompressed:320x240 mjpeg:640x480; do
  IFS=: read -r codec size replacing <<<"$row"
  mkdir -p "$work/$size"
  [ -e "$work/$size/f0000.bmp" ] || ffmpeg -v error -f lavfi -i "testsrc=size=$size:rate=$fps" -frames:v "$frames" \
    -pix_fmt bgr24 -start_number 0 "$work/$size/f%04d.bmp"
  cat "$work/$size"/f*.bmp "$work/v.wav" >/dev/null  # every run starts from a warm cache
  ours=("$build/tools/qvexport/qvexport" avi --frames "$work/$size/f" --wav "$work/v.wav" --fps "$fps" --count "$frames")
  theirs=(ffmpeg -nostdin -v error -y -threads 1 -framerate "$fps" -i "$work/$size/f%04d.bmp" -i "$work/v.wav")
  case $codec in
    uncompressed) theirs+=(-c:v rawvideo -pix_fmt bgr24 -c:a copy) ;;
    mjpeg) ours+=(--codec mjpeg) theirs+=(-c:v mjpeg -q:v 2 -pix_fmt yuvj420p -c:a copy) ;;
  esac
  if [ -n "$replacing" ]; then
    row "$codec $size replacing" avi
  else
    row "$codec $size" avi fresh
  fi
done
printf 'load average at the end %s\n' "$(load_average)"
