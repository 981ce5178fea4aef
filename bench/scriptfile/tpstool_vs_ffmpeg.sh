#!/usr/bin/env bash
# Times tpstool's adaptive-delta encode and decode as whole processes against ffmpeg's IMA
# ADPCM on the same WAV, side by side on one core: after a warm-up of each, RUNS pairs (tpstool,
# ffmpeg, tpstool, ...), so that both meet the same moments of a busy machine. Each run writes
# a new output file: the outputs of the pair before are removed, untimed.
#   bash bench/scriptfile/tpstool_vs_ffmpeg.sh [input.wav] [tpstool]
# Without an input it uses the bundled speech, a one-minute and a ten-minute run of it at
# 22050 Hz. Builds the release tpstool into build/release (BUILD=folder to use another build)
# unless a tpstool is given. Runs on the first core the caller lets it use (or CORE=n). Prints
# each median and the median of the per-pair ratios ffmpeg / tpstool with their range (above 1:
# tpstool is faster), and the load average. Files go to a private temporary folder.
# Each tool's own work on an input is its median less its median on a baseline voice of
# 100 ms, which both tools take (tpstool refuses voices under 64 ms): what is left is the
# coding, not starting the process, and the bench prints the ratio of the two.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tpstool=${2:-}
runs=${RUNS:-20}
if [ -z "$tpstool" ]; then
  . "$root/bench/build-folder.sh"
  bench_build tpstool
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
# The baseline voice: 100 ms of the first input.
sox "$work/${inputs[0]}.wav" "$work/baseline.wav" trim 0 0.1
"$tpstool" encode --quality 1 "$work/baseline.wav" "$work/baseline.tps"
ffmpeg -v error -y -i "$work/baseline.wav" -c:a adpcm_ima_wav "$work/baseline-ima.wav"
# (the first core this shell may run on, or CORE=n)
. "$root/bench/one-core-timing.sh"
core=${CORE:-$core}
compare() {  # WHAT "OURS..." "THEIRS...": the commands as words
  local what=$1 a=() b=()
  read -r -a ours <<< "$2"
  read -r -a theirs <<< "$3"
  seconds "${ours[@]}" > /dev/null && seconds "${theirs[@]}" > /dev/null
  for _ in $(seq "$runs"); do
    rm -f "$work"/out*  # (untimed: each run writes a new file, as the AVI bench's fresh rows)
    a+=("$(seconds "${ours[@]}")")
    b+=("$(seconds "${theirs[@]}")")
  done
  local ma mb r lo hi
  read -r ma mb r lo hi <<<"$(pairs)"
  ours_median=$ma theirs_median=$mb
  printf '  %s: tpstool %8.1f ms, ffmpeg %8.1f ms, ffmpeg / tpstool %.2fx (%.2f-%.2f; medians of %d pairs)\n' \
    "$what" "$(awk "BEGIN{print $ma * 1000}")" "$(awk "BEGIN{print $mb * 1000}")" "$r" "$lo" "$hi" "$runs"
}
echo "core $core, load average $(load_average)"
# own WHAT: the own work of the last comparison against the baseline's medians of WHAT
declare -A base_ours base_theirs
own() {
  awk -v a="$ours_median" -v b="$theirs_median" -v a0="${base_ours[$1]}" -v b0="${base_theirs[$1]}" -v w="$1" 'BEGIN {
    oa = a - a0; ob = b - b0
    printf "  %s own work (less the 100 ms baseline): tpstool %.1f ms, ffmpeg %.1f ms, tpstool / ffmpeg %.2fx\n",
      w, oa * 1000, ob * 1000, (ob > 0 ? oa / ob : 0) }'
}
echo "== baseline: 0.1 s"
compare encode "$tpstool encode --quality 1 $work/baseline.wav $work/out.tps" \
  "ffmpeg -v error -y -i $work/baseline.wav -c:a adpcm_ima_wav $work/out-ima.wav"
base_ours[encode]=$ours_median base_theirs[encode]=$theirs_median
compare decode "$tpstool decode $work/baseline.tps $work/out.wav" \
  "ffmpeg -v error -y -i $work/baseline-ima.wav -c:a pcm_s16le $work/out-pcm.wav"
base_ours[decode]=$ours_median base_theirs[decode]=$theirs_median
for name in "${inputs[@]}"; do
  in="$work/$name.wav"
  echo "== $name: $(soxi -D "$in") s, $(soxi -r "$in") Hz, $(soxi -b "$in")-bit"
  # Both decoders start from their own encoder's file.
  "$tpstool" encode --quality 1 "$in" "$work/$name.tps"
  ffmpeg -v error -y -i "$in" -c:a adpcm_ima_wav "$work/$name-ima.wav"
  compare encode "$tpstool encode --quality 1 $in $work/out.tps" \
    "ffmpeg -v error -y -i $in -c:a adpcm_ima_wav $work/out-ima.wav"
  own encode
  compare decode "$tpstool decode $work/$name.tps $work/out.wav" \
    "ffmpeg -v error -y -i $work/$name-ima.wav -c:a pcm_s16le $work/out-pcm.wav"
  own decode
done
echo "load average at the end $(load_average)"
