#!/usr/bin/env bash
# Times tpstool's adaptive-delta encode and decode as whole processes against ffmpeg's IMA
# ADPCM on the same WAV, side by side on one core with hyperfine:
#   bash bench/scriptfile/tpstool_vs_ffmpeg.sh [input.wav] [tpstool]
# Without an input it uses the bundled speech, a one-minute and a ten-minute run of it at
# 22050 Hz. Builds the release tpstool into build/release (BUILD=folder to use another build)
# unless a tpstool is given. Prints each mean and the ratio ffmpeg / tpstool (above 1:
# tpstool is faster). Files go to a private temporary folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tpstool=${2:-}
runs=${RUNS:-20}
if [ -z "$tpstool" ]; then
  build=${BUILD:-"$root/build/release"}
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
  speech="$root/data/samples/speech.wav"
  sox "$speech" -r 22050 "$work/speech.wav"
  sox "$speech" -r 22050 "$work/minute.wav" repeat 20 trim 0 60
  sox "$speech" -r 22050 "$work/ten-minutes.wav" repeat 200 trim 0 600
  inputs=(speech minute ten-minutes)
fi
core=${CORE:-$(( $(nproc) - 1 ))}  # CORE=n picks another core
compare() {
  local what=$1 ours=$2 theirs=$3
  hyperfine -N --warmup 3 --runs "$runs" --style none --export-json "$work/r.json" \
    -n tpstool "taskset -c $core $ours" -n ffmpeg "taskset -c $core $theirs" >/dev/null
  python3 - "$work/r.json" "$what" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
t, f = r["tpstool"], r["ffmpeg"]
print(f"  {sys.argv[2]}: tpstool {t['mean'] * 1000:8.1f} ms (user {t['user'] * 1000:.1f}, system {t['system'] * 1000:.1f}),"
      f" ffmpeg {f['mean'] * 1000:8.1f} ms (user {f['user'] * 1000:.1f}, system {f['system'] * 1000:.1f}),"
      f" ratio ffmpeg / tpstool {f['mean'] / t['mean']:.2f}x"
      f" (processor time {(f['user'] + f['system']) / (t['user'] + t['system']):.2f}x)")
PY
}
for name in "${inputs[@]}"; do
  in="$work/$name.wav"
  echo "== $name: $(soxi -D "$in") s, $(soxi -r "$in") Hz, $(soxi -b "$in")-bit"
  # Both decoders start from their own encoder's file.
  "$tpstool" encode --quality 1 "$in" "$work/$name.tps"
  ffmpeg -v error -y -i "$in" -c:a adpcm_ima_wav "$work/$name-ima.wav"
  compare encode "$tpstool encode --quality 1 $in $work/out.tps" \
    "ffmpeg -v error -y -i $in -c:a adpcm_ima_wav $work/out-ima.wav"
  compare decode "$tpstool decode $work/$name.tps $work/out.wav" \
    "ffmpeg -v error -y -i $work/$name-ima.wav -c:a pcm_s16le $work/out-pcm.wav"
done
