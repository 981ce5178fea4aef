#!/usr/bin/env bash
# Compares the choices of our CELP encoder with those of another FS-1016 encoder on
# synthetic speech made by espeak-ng at run time: both encoders' frames are decoded by our
# decoder and measured against the input (segmental SNR, log-spectral distance).
#   bash bench/celp/celp_vs_reference.sh OTHER_ENCODER
# OTHER_ENCODER IN.raw OUT.txt codes 16-bit little-endian 8000 Hz mono PCM and writes one
# line of frame fields per 240 samples, as bench/celp/CelpQuality.cpp describes; a small
# driver around the public-domain FS-1016 reference coder, built outside this repository,
# does. Builds the release tool into build/release first (BUILD=folder to use another build).
# Files go to a private temporary folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
other=${1:?usage: celp_vs_reference.sh OTHER_ENCODER}
other=$(cd "$(dirname "$other")" && pwd)/$(basename "$other")
. "$root/bench/build-folder.sh"
bench_build celp-quality
quality="$build/bench/celp/celp-quality"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rainbow="When the sunlight strikes raindrops in the air, they act as a prism and form a rainbow.
The rainbow is a division of white light into many beautiful colors. These take the shape of
a long round arch, with its path high above, and its two ends apparently beyond the horizon."
fox="The quick brown fox jumps over the lazy dog, and she sells sea shells."
passages=("en-us|$rainbow" "en-us+f3|$rainbow" "en-us+f4|$rainbow" "en|$rainbow" "en-us|$fox")

printf '%-10s %-8s %9s %9s %9s %9s %9s\n' voice text snr_ours snr_other lsd_ours lsd_other lsd_diff
sum=0
n=0
for p in "${passages[@]}"; do
  voice=${p%%|*}
  text=${p#*|}
  name=$([ "$text" = "$fox" ] && echo fox || echo rainbow)
  espeak-ng -v "$voice" -s 150 -w "$work/espeak.wav" "$text"
  sox -D "$work/espeak.wav" -r 8000 -c 1 -b 16 -e signed-integer "$work/speech.wav" norm -3
  # One frame of silence more, so that the coder's lag still shows the end.
  sox "$work/speech.wav" -t raw -e signed-integer -b 16 -L "$work/speech.raw" pad 0 240s
  if ! "$other" "$work/speech.raw" "$work/other.txt" >"$work/other.log" 2>&1; then
    cat "$work/other.log" >&2
    exit 1
  fi
  "$quality" "$work/speech.wav" "$work/other.txt" >"$work/out.txt"
  read -r snr_ours lsd_ours < <(awk '$1 == "ours" {print $4, $8}' "$work/out.txt")
  read -r snr_other lsd_other < <(awk '$1 == "other" {print $4, $8}' "$work/out.txt")
  diff=$(awk "BEGIN{printf \"%+.3f\", $lsd_ours - $lsd_other}")
  printf '%-10s %-8s %9s %9s %9s %9s %9s\n' "$voice" "$name" "$snr_ours" "$snr_other" "$lsd_ours" "$lsd_other" "$diff"
  sum=$(awk "BEGIN{print $sum + $diff}")
  n=$((n + 1))
done
awk "BEGIN{printf \"mean log-spectral distance, ours minus other: %+.3f dB\n\", $sum / $n}"
