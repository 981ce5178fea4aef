#!/usr/bin/env bash
# Times the pitch and tempo stages on one core against sox's pitch and tempo effects, as whole
# processes on the same WAV, with hyperfine, and prints the ratio (sox time / ours: above 1
# means faster than sox):
#   bash bench/voxdsp/effects_vs_sox.sh [input.wav] [voxdsp-effect]
# Without an input it uses one minute of the bundled speech (22,050 Hz 16-bit mono). Builds
# the release voxdsp-effect into build/bench unless one is given. Files go to a private
# temporary folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tool=${2:-}
if [ -z "$tool" ]; then
  build="$root/build/bench"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF -DQV_BENCH=ON >/dev/null
  cmake --build "$build" -j4 --target voxdsp-effect >/dev/null
  tool="$build/bench/voxdsp/voxdsp-effect"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -n "${1:-}" ]; then
  sox "$1" -b 16 -c 1 "$work/in.wav"
else
  sox "$root/data/samples/speech.wav" -b 16 -c 1 "$work/in.wav" repeat 7 trim 0 60
fi
echo "== input: $(soxi -D "$work/in.wav") s, $(soxi -r "$work/in.wav") Hz"
ratio() {
  # hyperfine's JSON: the mean of the first command (ours) and of the second (sox).
  python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"]; print("%s: ours %.3f s, sox %.3f s, sox/ours %.2f" % (sys.argv[2], r[0]["mean"], r[1]["mean"], r[1]["mean"] / r[0]["mean"]))' "$1" "$2"
}
for case in "pitch 2 1200" "pitch 1.5 702" "pitch 0.5 -1200" "tempo 1.5 1.5" "tempo 0.75 0.75"; do
  set -- $case
  effect=$1 factor=$2 soxarg=$3
  # One core each: taskset pins both to the same CPU.
  hyperfine -N --warmup 1 --min-runs 5 --style basic --export-json "$work/t.json" \
    -n "voxdsp $effect $factor" "taskset -c 0 $tool $effect $factor $work/in.wav $work/ours.wav" \
    -n "sox $effect $soxarg" "taskset -c 0 sox $work/in.wav $work/sox.wav $effect $soxarg" >/dev/null
  ratio "$work/t.json" "$effect x$factor"
done
