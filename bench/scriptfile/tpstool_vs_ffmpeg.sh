#!/usr/bin/env bash
# Times tpstool's adaptive-delta encode and decode as whole processes against ffmpeg's IMA
# ADPCM on the same WAV, side by side on one core: after a warm-up of each, RUNS rounds, each
# timing tpstool on a baseline voice of 100 ms and on the input, then ffmpeg on both, then
# ffmpeg on both again with its output flushed, so that all meet the same moments of a busy
# machine. Each run writes a new output file: the outputs of the runs before are removed,
# untimed.
#   bash bench/scriptfile/tpstool_vs_ffmpeg.sh [input.wav] [tpstool]
# Without an input it uses the bundled speech, a one-minute and a ten-minute run of it at
# 22050 Hz. Builds the release tpstool into build/release (BUILD=folder to use another build)
# unless a tpstool is given. Runs on the first core the caller lets it use (or CORE=n).
# Prints, for whole runs on the input, each median and the median of the per-round ratios
# ffmpeg / tpstool with their range (above 1: tpstool is faster), and the load average.
# Each tool's own work on an input is its time less its time on the baseline voice, which
# both tools take (tpstool refuses voices under 64 ms): what is left is the coding, not
# starting the process. The baseline is timed in the same round as the input, right before
# it: ffmpeg's start alone, some 150 ms, drifts by tens of ms over a minute. The bench prints
# the medians of each tool's own work and the median of the per-round ratios tpstool /
# ffmpeg with their range (below 1: tpstool does less work). tpstool's output is durable when
# it ends (flushed to the disk before it takes its name); ffmpeg's is not, so the own work is
# also compared with ffmpeg's output flushed (`sync -d`). Every figure is given for the wall
# time and for the processor time (user + system), which a busy machine disturbs less; a
# figure whose rounds disagree by more than 2x is marked unreliable. Files go to a private
# temporary folder.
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
# `figure LABEL A B SIDE_A SIDE_B` prints the medians of the arrays named A and B in ms and
# the median of the per-round ratios B / A with their range, marked when they disagree.
figure() {
  local ma mb r lo hi
  read -r ma mb r lo hi <<<"$(pairs "$2" "$3")"
  printf '  %s: %s %.1f ms, %s %.1f ms, %s / %s %.2fx (%.2f-%.2f)%s\n' "$1" "$4" "$(awk "BEGIN{print $ma * 1000}")" \
    "$5" "$(awk "BEGIN{print $mb * 1000}")" "$5" "$4" "$r" "$lo" "$hi" "$(spread "$lo" "$hi")"
}
# `difference A B D` fills the array named D with A[i] - B[i].
difference() {
  local -n difference_a=$1 difference_b=$2 difference_d=$3
  local i
  difference_d=()
  for i in "${!difference_a[@]}"; do difference_d+=("$(awk "BEGIN{print ${difference_a[$i]} - ${difference_b[$i]}}")"); done
}
compare() {  # WHAT "OURS_BASELINE" "OURS" "THEIRS_BASELINE" "THEIRS": the commands as words
  local what=$1 a0=() a=() b0=() b=() c0=() c=() ca0=() ca=() cb0=() cb=() cc0=() cc=()
  local oa=() ob=() oc=() coa=() cob=() coc=()
  read -r -a ours0 <<< "$2"
  read -r -a ours <<< "$3"
  read -r -a theirs0 <<< "$4"
  read -r -a theirs <<< "$5"
  # ffmpeg's run with its output made as durable as ours: the same run, then `sync -d` on
  # the file it wrote (its last word).
  local flushed=(bash -c '"$@" && sync -d "${!#}"' flushed)
  seconds "${ours0[@]}" > /dev/null && seconds "${ours[@]}" > /dev/null
  seconds "${theirs0[@]}" > /dev/null && seconds "${theirs[@]}" > /dev/null
  for _ in $(seq "$runs"); do
    rm -f "$work"/out*  # (untimed: each run writes a new file, as the AVI bench's fresh rows)
    a0+=("$(seconds "${ours0[@]}")") ca0+=("$(cpu_seconds)")
    a+=("$(seconds "${ours[@]}")") ca+=("$(cpu_seconds)")
    b0+=("$(seconds "${theirs0[@]}")") cb0+=("$(cpu_seconds)")
    b+=("$(seconds "${theirs[@]}")") cb+=("$(cpu_seconds)")
    rm -f "$work"/out*
    c0+=("$(seconds "${flushed[@]}" "${theirs0[@]}")") cc0+=("$(cpu_seconds)")
    c+=("$(seconds "${flushed[@]}" "${theirs[@]}")") cc+=("$(cpu_seconds)")
  done
  echo "  $what, whole runs (medians of $runs rounds):"
  figure "wall" a b tpstool ffmpeg
  figure "processor (user + system)" ca cb tpstool ffmpeg
  # Own work, round by round: tpstool against ffmpeg as it is and against ffmpeg flushed.
  difference a a0 oa; difference b b0 ob; difference c c0 oc
  difference ca ca0 coa; difference cb cb0 cob; difference cc cc0 coc
  echo "  $what own work (less the 100 ms baseline of the same round):"
  figure "wall" ob oa ffmpeg tpstool
  figure "processor (user + system)" cob coa ffmpeg tpstool
  echo "  $what own work, ffmpeg's output flushed too:"
  figure "wall" oc oa "ffmpeg flushed" tpstool
  figure "processor (user + system)" coc coa "ffmpeg flushed" tpstool
}
echo "core $core, load average $(load_average)"
for name in "${inputs[@]}"; do
  in="$work/$name.wav"
  echo "== $name: $(soxi -D "$in") s, $(soxi -r "$in") Hz, $(soxi -b "$in")-bit"
  # Both decoders start from their own encoder's file.
  "$tpstool" encode --quality 1 "$in" "$work/$name.tps"
  ffmpeg -v error -y -i "$in" -c:a adpcm_ima_wav "$work/$name-ima.wav"
  compare encode \
    "$tpstool encode --quality 1 $work/baseline.wav $work/out-base.tps" \
    "$tpstool encode --quality 1 $in $work/out.tps" \
    "ffmpeg -v error -y -i $work/baseline.wav -c:a adpcm_ima_wav $work/out-base-ima.wav" \
    "ffmpeg -v error -y -i $in -c:a adpcm_ima_wav $work/out-ima.wav"
  compare decode \
    "$tpstool decode $work/baseline.tps $work/out-base.wav" \
    "$tpstool decode $work/$name.tps $work/out.wav" \
    "ffmpeg -v error -y -i $work/baseline-ima.wav -c:a pcm_s16le $work/out-base-pcm.wav" \
    "ffmpeg -v error -y -i $work/$name-ima.wav -c:a pcm_s16le $work/out-pcm.wav"
done
echo "load average at the end $(load_average)"
