#!/usr/bin/env bash
# Times the lip-sync's resampling against sox's `rate -l` (its low quality, the quickest
# band-limited one), as whole processes on the same 16-bit mono WAV, side by side on one core
# (the first one the caller lets it use, or CORE=n): at each input rate a warm-up of each,
# then RUNS alternating pairs (15 by default). Ours is lipsync-resample: the sound opened as
# the analysis opens it, brought to the analysis rate (16000 Hz, or 8000 Hz from below 16000),
# every sample read in order and written out. Both write 32-bit float WAVs, so that neither
# rounds nor dithers. Prints per rate the medians of the wall and the processor (user +
# system) times and the medians of the per-pair ratios sox / ours with their range (above 1:
# ours is faster), marked when its pairs disagree by more than 2x, and the load average.
#   bash bench/lipsync/resample_vs_sox.sh [input.wav]
# Without an input it uses one minute of the bundled speech, made at each rate by sox.
# Then it measures both filters with steady tones of 2 s at -6 dBFS, one at a time: the gain
# of each tone is the level of its component in the output (the frequency it lands on) over
# its level in the input, each found over 1 s from 0.25 s on through a Blackman-Harris
# window, so that the 16-bit input's own noise, spread over all frequencies, hardly counts.
# It prints the passband ripple (the spread of the gains up to 70% of the new Nyquist
# frequency), the gains at 80% (where sox's low quality passband ends) and at 87.5% of it,
# and the stopband: the largest gain of the tones from the new Nyquist frequency plus 1/16
# of it (where our filter's transition ends) up to the input's. Builds lipsync-resample into
# build/release (BUILD=folder to use another build). Files go to a private temporary folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${RUNS:-15}
. "$root/bench/build-folder.sh"
bench_build lipsync-resample
tool="$build/bench/lipsync/lipsync-resample"
. "$root/bench/one-core-timing.sh"
core=${CORE:-$core}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source=${1:-"$root/data/samples/speech.wav"}
# The rate the analysis works at for an input rate.
target() { if [ "$1" -gt 16000 ]; then echo 16000; else echo 8000; fi; }

printf 'core %s, medians of %s pairs, load average %s\n' "$core" "$runs" "$(load_average)"
printf '%-16s %-10s %9s %9s %s\n' "input -> output" time ours_ms sox_ms "sox / ours (pairs' range)"
for rate in 11025 12000 22050 32000 44100 48000; do
  out=$(target "$rate")
  sox "$source" -b 16 -c 1 -r "$rate" "$work/in.wav" repeat 10 trim 0 60
  ours=("$tool" "$work/in.wav" "$work/ours.wav")
  theirs=(sox "$work/in.wav" -r "$out" -e floating-point -b 32 "$work/sox.wav" rate -l)
  time_pairs
  for kind in wall processor; do
    if [ "$kind" = wall ]; then read -r ma mb r lo hi <<<"$(pairs a b)"; else read -r ma mb r lo hi <<<"$(pairs ca cb)"; fi
    printf '%-16s %-10s %9.1f %9.1f %.2fx (%.2f-%.2f)%s\n' "$rate -> $out" "$kind" "$(awk "BEGIN{print $ma * 1000}")" \
      "$(awk "BEGIN{print $mb * 1000}")" "$r" "$lo" "$hi" "$(spread "$lo" "$hi")"
  done
done
printf 'load average after the timings %s\n' "$(load_average)"

# `level FILE HZ` prints the amplitude of the HZ component of FILE, over 1 s from 0.25 s on.
level() {
  sox "$1" -t dat - | awk -v f="$2" '
    /^; Sample Rate/ { rate = $4 + 0; n0 = int(rate / 4); n = rate; pi = atan2(0, -1); next }
    /^;/ { next }
    { k = NR_DATA++ - n0
      if (k < 0 || k >= n) next
      c = 2 * pi * k / (n - 1)
      w = 0.35875 - 0.48829 * cos(c) + 0.14128 * cos(2 * c) - 0.01168 * cos(3 * c)
      re += w * $2 * cos(2 * pi * f * k / rate); im += w * $2 * sin(2 * pi * f * k / rate); sw += w }
    END { print 2 * sqrt(re * re + im * im) / sw }'
}
# `gains HZ...` prints, for each tone, the gain in dB of ours and of sox's.
gains() {
  local f alias input
  for f in "$@"; do
    sox -n -b 16 -c 1 -r "$rate" "$work/tone.wav" synth 2 sine "$f" vol 0.5
    "$tool" "$work/tone.wav" "$work/ours.wav"
    sox "$work/tone.wav" -r "$out" -e floating-point -b 32 "$work/sox.wav" rate -l
    alias=$(awk -v f="$f" -v o="$out" 'BEGIN { a = f - o * int(f / o + 0.5); print a < 0 ? -a : a }')
    input=$(level "$work/tone.wav" "$f")
    printf '%s %s %s\n' "$f" \
      "$(awk -v i="$input" -v o="$(level "$work/ours.wav" "$alias")" 'BEGIN{print 20 * log(o / i) / log(10)}')" \
      "$(awk -v i="$input" -v o="$(level "$work/sox.wav" "$alias")" 'BEGIN{print 20 * log(o / i) / log(10)}')"
  done
}
echo "tones: passband ripple (spread of the gains up to 70% of the new Nyquist frequency), gains at 80% and 87.5% of it,"
echo "stopband: the largest gain from 106.25% of it (where our filter's transition ends) up to the input's Nyquist frequency"
printf '%-16s %-7s %9s %9s %9s  %s\n' "input -> output" tool ripple_dB at80%_dB at87.5%_dB "stopband_dB (its worst tone)"
for rate in 11025 22050 44100 48000; do
  out=$(target "$rate")
  nyquist=$((out / 2))
  pass=() stop=()
  for f in 0.0125 0.05 0.1 0.2 0.3 0.4 0.5 0.6 0.7; do pass+=("$(awk "BEGIN{print $f * $nyquist}")"); done
  # from the end of our transition in steps of 1/64 of the new Nyquist frequency, then of 1/16,
  # each 37 Hz off the grid so that none lands on 0 Hz
  for f in $(awk -v q="$nyquist" -v top="$((rate / 2 - 50))" 'BEGIN {
      for (x = q * 17 / 16; x < q * 5 / 4 && x + 37 < top; x += q / 64) print int(x + 37)
      for (x = q * 5 / 4; x + 37 < top; x += q / 16) print int(x + 37) }'); do
    stop+=("$f")
  done
  gains "${pass[@]}" > "$work/pass"
  gains "$(awk "BEGIN{print 0.8 * $nyquist}")" "$(awk "BEGIN{print 0.875 * $nyquist}")" > "$work/edge"
  gains "${stop[@]}" > "$work/stop"
  for col in 2 3; do
    name=$([ "$col" = 2 ] && echo ours || echo "sox -l")
    printf '%-16s %-7s %9.4f %9.3f %9.3f  %s\n' "$rate -> $out" "$name" \
      "$(awk -v c="$col" 'NR == 1 || $c > hi { hi = $c } NR == 1 || $c < lo { lo = $c } END { print hi - lo }' "$work/pass")" \
      "$(awk -v c="$col" 'NR == 1 { print $c }' "$work/edge")" "$(awk -v c="$col" 'NR == 2 { print $c }' "$work/edge")" \
      "$(awk -v c="$col" 'NR == 1 || $c > hi { hi = $c; at = $1 } END { printf "%.1f (%d Hz)", hi, at }' "$work/stop")"
  done
done
printf 'load average at the end %s\n' "$(load_average)"
