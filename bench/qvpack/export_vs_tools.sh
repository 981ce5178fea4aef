#!/usr/bin/env bash
# Times ExportMedia 4 (qvpack_export_run) against qvrender + qvexport avi on the same model
# and script, side by side on one core, alternating runs:
#   bash bench/qvpack/export_vs_tools.sh [runs] [WxH] [fps] [model] [script]
# Builds the release programs into build/release first. Prints the medians and the
# export's share over the tools (the target is at most 5 %).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-5}
size=${2:-320x240}
fps=${3:-25}
model=${4:-$root/data/models/astronaut.tjm}
script=${5:-$root/data/samples/greeting.tps}
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BENCH=ON >/dev/null
cmake --build "$build" -j3 --target qvrender qvexport qvpack_export_run >/dev/null
core=$(taskset -pc $$ | sed 's/.*: //; s/[,-].*//')
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"
w=${size%x*}
h=${size#*x}
cat "$model" "$script" >/dev/null

seconds() { local s e; s=$(date +%s%N); "$@" >/dev/null; e=$(date +%s%N); awk "BEGIN{print ($e - $s) / 1e9}"; }
tools() {
  rm -rf "$work/frames" && mkdir "$work/frames"
  taskset -c "$core" "$build/tools/qvrender/qvrender" --model "$model" --source "$script" --out "$work/frames" \
    --fps "$fps" --size "$w,$h"
  local written
  written=$(find "$work/frames" -name 'f*.bmp' | wc -l)
  taskset -c "$core" "$build/tools/qvexport/qvexport" avi --frames "$work/frames/f" --wav "$work/frames/voice.wav" \
    --fps "$fps" --count $((written - 1)) "$work/tools.avi"
}
control() {
  taskset -c "$core" "$build/bench/qvpack/qvpack_export_run" --model "$model" --script "$script" --size "$w,$h" \
    --fps "$fps" --out "$work/control.avi"
}
a=() b=()
for _ in $(seq "$runs"); do
  a+=("$(seconds tools)")
  b+=("$(seconds control)")
done
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END{print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
ma=$(median "${a[@]}")
mb=$(median "${b[@]}")
printf 'core %s, %s runs, %s at %s fps\n' "$core" "$runs" "$size" "$fps"
printf 'qvrender + qvexport avi: median %6.3f s  (%s)\n' "$ma" "${a[*]}"
printf 'ExportMedia 4:           median %6.3f s  (%s)\n' "$mb" "${b[*]}"
printf 'ExportMedia 4 over the tools: %+.1f %%\n' "$(awk "BEGIN{print ($mb / $ma - 1) * 100}")"
printf 'sizes: tools %s bytes, control %s bytes\n' "$(stat -c %s "$work/tools.avi")" "$(stat -c %s "$work/control.avi")"
