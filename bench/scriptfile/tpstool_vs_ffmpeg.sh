#!/usr/bin/env bash
# Times tpstool's adaptive-delta encode and decode as whole processes against ffmpeg's IMA
# ADPCM on the same WAV, side by side with hyperfine:
#   bash bench/scriptfile/tpstool_vs_ffmpeg.sh [input.wav] [tpstool]
# Without an input it uses the bundled speech and a one-minute run of it. Builds the
# release tpstool into build/bench unless a tpstool is given. Files go to a private
# temporary folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tpstool=${2:-}
if [ -z "$tpstool" ]; then
  build="$root/build/bench"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF -DQV_BENCH=ON >/dev/null
  cmake --build "$build" -j4 --target tpstool >/dev/null
  tpstool="$build/tools/tpstool/tpstool"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
inputs=()
if [ -n "${1:-}" ]; then
  cp "$1" "$work/in.wav"
  inputs=(in)
else
  cp "$root/data/samples/speech.wav" "$work/speech.wav"
  sox "$root/data/samples/speech.wav" "$work/minute.wav" repeat 7 trim 0 60
  inputs=(speech minute)
fi
for name in "${inputs[@]}"; do
  in="$work/$name.wav"
  echo "== $name: $(soxi -D "$in") s, $(soxi -r "$in") Hz, $(soxi -b "$in")-bit"
  # Both decoders start from their own encoder's file.
  "$tpstool" encode --quality 1 "$in" "$work/$name.tps"
  ffmpeg -v error -y -i "$in" -c:a adpcm_ima_wav "$work/$name-ima.wav"
  hyperfine -N --warmup 5 --min-runs 30 --style basic \
    -n "tpstool encode" "$tpstool encode --quality 1 $in $work/out.tps" \
    -n "ffmpeg adpcm_ima_wav encode" "ffmpeg -v error -y -i $in -c:a adpcm_ima_wav $work/out-ima.wav"
  hyperfine -N --warmup 5 --min-runs 30 --style basic \
    -n "tpstool decode" "$tpstool decode $work/$name.tps $work/out.wav" \
    -n "ffmpeg adpcm_ima_wav decode" "ffmpeg -v error -y -i $work/$name-ima.wav -c:a pcm_s16le $work/out-pcm.wav"
done
