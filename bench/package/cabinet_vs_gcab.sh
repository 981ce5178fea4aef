#!/usr/bin/env bash
# Times the export control's cabinet writing (PackCAB, one file, MSZIP) against
# `gcab -c -z -n` (the name without its folder, as ours) on the same file, side by side on
# one core, alternating runs, for a model-sized file and files of 5 and 20 MB of little
# redundancy; prints the best time of each and the speed against gcab (above 1: ours is
# faster):
#   bash bench/package/cabinet_vs_gcab.sh [runs]
# Builds the release program into build/release first. Files go to a private temporary folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-5}
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BENCH=ON >/dev/null
cmake --build "$build" -j3 --target cabinet-write >/dev/null
. "$root/bench/one-core-timing.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/data/models/astronaut.tjm" "$work/model.bin"
for mb in 5 20; do head -c $((mb * 3 << 18)) /dev/urandom | base64 -w 76 > "$work/payload$mb.bin"; done  # deflates to about 3/4
printf 'core %s, best of %s runs\n' "$core" "$runs"
printf '%-14s %10s %9s %8s %10s\n' file bytes ours_s gcab_s speed
for name in model payload5 payload20; do
  file="$work/$name.bin"
  cat "$file" >/dev/null
  a=() b=()
  for _ in $(seq "$runs"); do
    a+=("$(seconds "$build/bench/package/cabinet-write" "$file" "$work/ours.cab")")
    b+=("$(seconds gcab -c -z -n "$work/theirs.cab" "$file")")
  done
  [ "$(stat -c %s "$work/ours.cab")" = "$(stat -c %s "$work/theirs.cab")" ] ||
    echo "cabinet_vs_gcab.sh: the cabinets of $name differ in size" >&2
  ma=$(min "${a[@]}") mb=$(min "${b[@]}")
  printf '%-14s %10s %9.3f %8.3f %9.2fx\n' "$name" "$(stat -c %s "$file")" "$ma" "$mb" \
    "$(awk "BEGIN{print $mb / ($ma > 0 ? $ma : 0.001)}")"
done
