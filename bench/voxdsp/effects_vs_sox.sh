#!/usr/bin/env bash
# Times the pitch and tempo stages against sox's pitch and tempo effects, as whole processes
# on the same WAV, side by side on one core (the first one the caller lets it use), in
# alternating pairs after a warm-up, and prints the median times and the median of the
# per-pair ratios sox / ours with their range (above 1: faster than sox), and the load average:
#   bash bench/voxdsp/effects_vs_sox.sh [input.wav] [voxdsp-effect] [runs]
# Without an input it uses one minute of the bundled speech (22,050 Hz 16-bit mono). Builds
# the release voxdsp-effect into build/release (BUILD=folder to use another build) unless one
# is given. Files go to a private temporary folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tool=${2:-}
runs=${3:-7}
if [ -z "$tool" ]; then
  . "$root/bench/build-folder.sh"
  bench_build voxdsp-effect
  tool="$build/bench/voxdsp/voxdsp-effect"
fi
. "$root/bench/one-core-timing.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -n "${1:-}" ]; then
  sox "$1" -b 16 -c 1 "$work/in.wav"
else
  sox "$root/data/samples/speech.wav" -b 16 -c 1 "$work/in.wav" repeat 7 trim 0 60
fi
echo "== input: $(soxi -D "$work/in.wav") s, $(soxi -r "$work/in.wav") Hz"
printf 'core %s, medians of %s pairs, load average %s\n' "$core" "$runs" "$(load_average)"
for case in "pitch 2 1200" "pitch 1.5 702" "pitch 0.5 -1200" "tempo 1.5 1.5" "tempo 0.75 0.75"; do
  set -- $case
  effect=$1 factor=$2 soxarg=$3
  ours=("$tool" "$effect" "$factor" "$work/in.wav" "$work/ours.wav")
  theirs=(sox "$work/in.wav" "$work/sox.wav" "$effect" "$soxarg")
  time_pairs
  read -r ma mb r lo hi <<<"$(pairs)"
  printf '%s x%s: ours %.3f s, sox %.3f s, sox/ours %.2f (%.2f-%.2f)%s\n' "$effect" "$factor" "$ma" "$mb" "$r" "$lo" "$hi" "$(spread "$lo" "$hi")"
done
printf 'load average at the end %s\n' "$(load_average)"
