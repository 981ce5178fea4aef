#!/usr/bin/env bash
# Times the movie exports of qvexport (WMV, MOV, RealMedia through both engines, device)
# against the single-thread ffmpeg command that makes the same movie from the same BMP
# frames and WAV, side by side on one core (the first one the caller lets it use), in
# alternating pairs, and prints the median time of each and the median of the per-pair speeds
# against ffmpeg with their range (above 1: the export is faster):
#   bash bench/movies/exports_vs_ffmpeg.sh [frames] [WxH] [runs]
# Builds the release programs into build/release first (BUILD=folder to use another build).
# Files go to a private temporary folder; the exports run with a private data root.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
frames=${1:-250}
size=${2:-640x480}
runs=${3:-5}
. "$root/bench/build-folder.sh"
bench_build qvexport stage_data_Profile stage_data_device stage_data__ stage_data_HelixBin \
  stage_data_Realbin_Codecs stage_data_Realbin_Common stage_data_Realbin_Encoder stage_data_Realbin_Plugins
. "$root/bench/one-core-timing.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/root/share"
ln -s "$build/share/talkinghead" "$work/root/share/talkinghead"
fps=25
ffmpeg -v error -f lavfi -i "testsrc=size=$size:rate=$fps" -frames:v "$frames" -pix_fmt bgr24 -start_number 0 "$work/f%04d.bmp"
ffmpeg -v error -f lavfi -i "sine=frequency=300:sample_rate=22050" -t "$(awk "BEGIN{print $frames / $fps}")" \
  -c:a pcm_s16le "$work/v.wav"
cat "$work"/f*.bmp "$work/v.wav" >/dev/null  # every run starts from a warm cache
ini="$build/share/talkinghead/device/qvdevice.ini"

q=("$build/tools/qvexport/qvexport" --data-root "$work/root")
frameArgs=(--frames "$work/f" --wav "$work/v.wav" --fps "$fps" --count "$frames")
ff=(ffmpeg -nostdin -v error -y -threads 1 -framerate "$fps" -i "$work/f%04d.bmp" -i "$work/v.wav")

# Each export with the ffmpeg command of the same codecs, rates and sizes: WMV profile 4
# (xDSL, 300 kbit/s picture, 64 kbit/s voice, a key frame every 10 s), H.264 and AAC at the
# encoders' defaults (x264's medium preset),
# RealMedia audience 3 (dual ISDN: 80 kbit/s RealVideo 2, AC-3 at 32 kbit/s and 32 kHz),
# and device section 1 (320x240 MJPEG at 15 frames per second from a 16 KB frame size,
# quantiser 3 at the finest, 8-bit sound at 8 kHz).
printf 'core %s, %s frames of %s at %s fps, medians of %s pairs, load average %s\n' "$core" "$frames" "$size" "$fps" \
  "$runs" "$(load_average)"
row_header export ffmpeg
for name in wmv mov rm rmsink device; do
  case $name in
    wmv) ours=("${q[@]}" wmv --profile 4 "${frameArgs[@]}")
      theirs=("${ff[@]}" -c:v wmv2 -b:v 300000 -g $((fps * 10)) -c:a wmav2 -b:a 64000 -f asf) ext=wmv ;;
    mov) ours=("${q[@]}" mov "${frameArgs[@]}") theirs=("${ff[@]}" -c:v libx264 -preset medium -pix_fmt yuv420p -c:a aac -f mov) ext=mov ;;
    rm | rmsink)
      ours=("${q[@]}" "$name" --audience 3 "${frameArgs[@]}")
      theirs=("${ff[@]}" -c:v rv20 -b:v 80000 -c:a ac3 -b:a 32000 -ar 32000 -f rm) ext=rm ;;
    device)
      ours=("${q[@]}" device --ini "$ini" --section Device_1 "${frameArgs[@]}")
      theirs=("${ff[@]}" -vf "scale=320:240:flags=bicubic,fps=15" -c:v mjpeg -pix_fmt yuvj420p -b:v 1966080 -qmin 3
        -c:a pcm_u8 -ar 8000 -ac 1 -f mov) ext=mov ;;
  esac
  row "$name" "$ext"
done
printf 'load average at the end %s\n' "$(load_average)"
