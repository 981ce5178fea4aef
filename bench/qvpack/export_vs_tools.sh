#!/usr/bin/env bash
# Times ExportMedia 4 (qvpack_export_run) against qvrender + qvexport avi on the same model
# and script, side by side on one core (the first one the caller lets it use), in
# alternating pairs after a warm-up:
#   bash bench/qvpack/export_vs_tools.sh [runs] [WxH] [fps] [model] [script]
# Builds the release programs into build/release first (BUILD=folder to use another build).
# Prints the medians and the median of the per-pair shares of the export over the tools with
# their range (the target is at most 5 %), and the load average.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-5}
size=${2:-320x240}
fps=${3:-25}
model=${4:-$root/data/models/astronaut.tjm}
script=${5:-$root/data/samples/greeting.tps}
. "$root/bench/build-folder.sh"
bench_build qvrender qvexport qvpack_export_run
. "$root/bench/one-core-timing.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"
w=${size%x*}
h=${size#*x}
cat "$model" "$script" >/dev/null

tools() {
  rm -rf "$work/frames" && mkdir "$work/frames"
  taskset -c "$core" "$build/tools/qvrender/qvrender" --model "$model" --source "$script" --out "$work/frames" \
    --fps "$fps" --size "$w,$h"
  taskset -c "$core" "$build/tools/qvexport/qvexport" avi --frames "$work/frames/f" --wav "$work/frames/voice.wav" \
    --fps "$fps" --count "$count" "$work/tools.avi"
}
control() {
  taskset -c "$core" "$build/bench/qvpack/qvpack_export_run" --model "$model" --script "$script" --size "$w,$h" \
    --fps "$fps" --out "$work/control.avi"
}
# The movie holds as many frames as the export's kernel counts; the tools take the same.
control >/dev/null 2>>"$work/log"
count=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$work/control.avi")
timed() { local s e; s=$(date +%s%N); "$@" >/dev/null 2>>"$work/log"; e=$(date +%s%N); awk "BEGIN{print ($e - $s) / 1e9}"; }
tools >/dev/null 2>>"$work/log"
a=() b=()
for _ in $(seq "$runs"); do
  a+=("$(timed tools)")
  b+=("$(timed control)")
done
read -r ma mb r lo hi <<<"$(pairs)"
printf 'core %s, %s pairs, %s at %s fps, %s frames, load average %s\n' "$core" "$runs" "$size" "$fps" "$count" "$(load_average)"
printf 'qvrender + qvexport avi: median %6.3f s  (%s)\n' "$ma" "${a[*]}"
printf 'ExportMedia 4:           median %6.3f s  (%s)\n' "$mb" "${b[*]}"
printf 'ExportMedia 4 over the tools: %+.1f %% (pairs %+.1f to %+.1f %%)%s\n' "$(awk "BEGIN{print ($r - 1) * 100}")" \
  "$(awk "BEGIN{print ($lo - 1) * 100}")" "$(awk "BEGIN{print ($hi - 1) * 100}")" "$(spread "$lo" "$hi")"
printf 'sizes: tools %s bytes, control %s bytes\n' "$(stat -c %s "$work/tools.avi")" "$(stat -c %s "$work/control.avi")"
ffprobe -v error -show_entries stream=codec_type,width,height -of csv=p=0 "$work/control.avi" | tr '\n' ' '
echo "(the export's streams)"
decode=$(ffmpeg -v error -i "$work/control.avi" -f null - 2>&1)
[ -z "$decode" ] || { echo "export_vs_tools.sh: the export's movie does not decode cleanly: $decode" >&2; exit 1; }
echo "the export's movie decodes cleanly"
