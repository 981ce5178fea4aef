#!/usr/bin/env bash
# Times the launcher unpacking a package whose cabinet holds one large file of little
# redundancy against cabextract on the same cabinet, both on one core (the first one the
# caller lets it use), in alternating pairs after a warm-up, and compares the peak memory of a
# 5 MB and a 20 MB payload; prints the median times, the median of the per-pair ratios ours /
# cabextract with their range (below 1: ours is faster) and the load average:
#   bash bench/package/unfurler_vs_cabextract.sh [runs]
# Builds the release tools into build/release first (BUILD=folder to use another build).
# Files go to a private temporary folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-7}
. "$root/bench/build-folder.sh"
bench_build unfurler package-maker
. "$root/bench/one-core-timing.sh"
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
mkdir "$work/tmp" "$work/out"
cp /bin/true "$work/run.exe"
run() {  # prints seconds and peak kilobytes of one run on the bench's core
  /usr/bin/time -f '%e %M' -o "$work/time" taskset -c "$core" "$@" >/dev/null 2>&1
  cat "$work/time"
  rm -rf "$work/out"/* "$work/tmp"/*
}
printf 'core %s, medians of %s pairs, load average %s\n' "$core" "$runs" "$(load_average)"
printf '%-6s %9s %12s %8s %10s %12s %8s %s\n' payload ours_s cabextract_s ours_MBps ours_peak_kB theirs_peak_kB ratio "(pairs' range)"
for mb in 5 20; do
  head -c $((mb * 3 << 18)) /dev/urandom | base64 -w 76 > "$work/payload$mb.bin"  # deflates to about 3/4
  "$build/bench/package/package-maker" "$build/launcher/unfurler" "$work/run.exe" "$work/payload$mb.bin" \
    "$work/pkg$mb.exe" "$work/payload$mb.cab"
  ours=(env -u DISPLAY TMPDIR="$work/tmp" "$work/pkg$mb.exe")
  theirs=(cabextract -q -d "$work/out" "$work/payload$mb.cab")
  run "${ours[@]}" >/dev/null && run "${theirs[@]}" >/dev/null
  # (b holds ours and a the peer's, so that the ratio is ours / cabextract as the table's)
  a=() b=()
  for _ in $(seq "$runs"); do
    read -r s ourpeak < <(run "${ours[@]}")
    b+=("$s")
    read -r s theirpeak < <(run "${theirs[@]}")
    a+=("$s")
  done
  read -r theirs_s ours_s r lo hi <<<"$(pairs)"
  printf '%-6s %9s %12s %8.1f %10s %12s %7.2f (%.2f-%.2f)%s\n' "${mb}MB" "$ours_s" "$theirs_s" \
    "$(awk "BEGIN{print $mb / ($ours_s > 0 ? $ours_s : 0.01)}")" "$ourpeak" "$theirpeak" "$r" "$lo" "$hi" "$(spread "$lo" "$hi")"
done
printf 'load average at the end %s\n' "$(load_average)"
