#!/usr/bin/env bash
# Times the export control's cabinet writing (PackCAB, one file, MSZIP) against
# `gcab -c -z -n` (the name without its folder, as ours) on the same file, side by side on
# one core (the first one the caller lets it use), in alternating pairs after a warm-up, for a
# model-sized file and files of 5 and 20 MB of little redundancy; prints the median time of
# each and the median of the per-pair speeds against gcab with their range (above 1: ours is
# faster), and the load average:
#   bash bench/package/cabinet_vs_gcab.sh [runs]
# Builds the release program into build/release first (BUILD=folder to use another build).
# Files go to a private temporary folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-7}
. "$root/bench/build-folder.sh"
bench_build cabinet-write
. "$root/bench/one-core-timing.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/data/models/astronaut.tjm" "$work/model.bin"
for mb in 5 20; do head -c $((mb * 3 << 18)) /dev/urandom | base64 -w 76 > "$work/payload$mb.bin"; done  # deflates to about 3/4
printf 'core %s, medians of %s pairs, load average %s\n' "$core" "$runs" "$(load_average)"
printf '%-14s %10s %9s %8s %8s %s\n' file bytes ours_s gcab_s speed "(pairs' range)"
for name in model payload5 payload20; do
  file="$work/$name.bin"
  cat "$file" >/dev/null
  ours=("$build/bench/package/cabinet-write" "$file" "$work/ours.cab")
  theirs=(gcab -c -z -n "$work/theirs.cab" "$file")
  time_pairs
  [ "$(stat -c %s "$work/ours.cab")" = "$(stat -c %s "$work/theirs.cab")" ] ||
    echo "cabinet_vs_gcab.sh: the cabinets of $name differ in size" >&2
  read -r ma mb r lo hi <<<"$(pairs)"
  printf '%-14s %10s %9.3f %8.3f %7.2fx (%.2f-%.2f)%s\n' "$name" "$(stat -c %s "$file")" "$ma" "$mb" "$r" "$lo" "$hi" "$(spread "$lo" "$hi")"
done
printf 'load average at the end %s\n' "$(load_average)"
