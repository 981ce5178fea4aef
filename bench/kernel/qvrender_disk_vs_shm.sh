#!/usr/bin/env bash
# Times a render (qvrender: a voice made of the sample speech, 320x240 at 25 fps) into a
# folder on the disk against the same render into /dev/shm, side by side on one core (the
# first one the caller lets it use), in alternating pairs, and prints the median times and
# the median of the per-pair ratios disk / memory with their range (1.0: the disk costs
# nothing; a render that waits on the disk frame by frame shows here), with the load
# average and the CPU time (user + system) of each side beside the wall time:
#   bash bench/kernel/qvrender_disk_vs_shm.sh [seconds] [runs]      (default 60 s, 7 pairs)
# Each run renders into a fresh folder (the one before is removed, untimed). Builds the
# release tools into build/release first (BUILD=folder to use another build); the disk
# folder lies in the build folder, so on the disk that holds it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-60}
runs=${2:-7}
. "$root/bench/build-folder.sh"
bench_build qvrender oscula_data
[ -e "$build/kernel/OsculaData" ] || ln -s ../OsculaData "$build/kernel/OsculaData"
. "$root/bench/one-core-timing.sh"
work=$(mktemp -d "$build/qvrender-disk-XXXXXX")
memory=$(mktemp -d /dev/shm/qvrender-memory-XXXXXX)
trap 'rm -rf "$work" "$memory"' EXIT
speech="$root/data/samples/speech.wav"
copies=$(awk -v l="$seconds" -v d="$(soxi -D "$speech")" 'BEGIN{print int(l / d) + 1}')
sox $(for _ in $(seq "$copies"); do echo "$speech"; done) "$work/long.wav"
sox "$work/long.wav" "$memory/v.wav" trim 0 "$seconds"
rm "$work/long.wav"

# One render into $1/out, from nothing; prints its wall time and adds its CPU time to $1/cpu.
render() {
  rm -rf "$1/out"
  local t
  t=$(seconds /usr/bin/time -a -o "$1/cpu" -f '%U %S' "$build/tools/qvrender/qvrender" \
    --model "$root/data/models/synthetic.tjm" --source "$memory/v.wav" --out "$1/out" --fps 25 --size 320,240 --seed 7)
  echo "$t"
}
render "$memory" >/dev/null && render "$work" >/dev/null  # warm-up
rm -f "$memory/cpu" "$work/cpu"
a=() b=()
for _ in $(seq "$runs"); do
  a+=("$(render "$memory")")
  b+=("$(render "$work")")
done
frames=$(ls "$work/out" | grep -c '^f[0-9]*\.bmp$')
cpu() { awk '{u += $1; s += $2} END {printf "%.2f user + %.2f system", u / NR, s / NR}' "$1/cpu"; }
read -r ma mb r lo hi <<<"$(pairs)"
printf 'core %s, %s s of speech, %s frames at 320x240, medians of %s pairs, load average %s\n' "$core" "$seconds" \
  "$frames" "$runs" "$(load_average)"
printf '%-8s %8s  %s\n' folder wall_s 'cpu_s (mean)'
printf '%-8s %8.3f  %s\n' memory "$ma" "$(cpu "$memory")" disk "$mb" "$(cpu "$work")"
printf 'disk / memory: %.2fx (pairs %.2f-%.2f)\n' "$r" "$lo" "$hi"
printf 'load average at the end %s\n' "$(load_average)"
