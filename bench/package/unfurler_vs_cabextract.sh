#!/usr/bin/env bash
# Times the launcher unpacking a package whose cabinet holds one large file of little
# redundancy against cabextract on the same cabinet, both on one core, and compares the
# peak memory of a 5 MB and a 20 MB payload:
#   bash bench/package/unfurler_vs_cabextract.sh [runs]
# Builds the release tools into build/release first. Files go to a private temporary folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-5}
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BENCH=ON >/dev/null
cmake --build "$build" -j3 --target unfurler package-maker >/dev/null
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
mkdir "$work/tmp" "$work/out"
cp /bin/true "$work/run.exe"
run() {  # prints seconds and peak kilobytes of one run on core 0
  /usr/bin/time -f '%e %M' -o "$work/time" taskset -c 0 "$@" >/dev/null 2>&1
  cat "$work/time"
}
best() {  # the fastest of $runs runs: seconds and peak kilobytes
  local b=999999 peak=0 s p
  for _ in $(seq "$runs"); do
    read -r s p < <(run "$@")
    b=$(awk "BEGIN{print ($s < $b) ? $s : $b}")
    peak=$p
    rm -rf "$work/out"/* "$work/tmp"/*
  done
  echo "$b $peak"
}
printf '%-6s %9s %12s %8s %10s %12s %10s\n' payload ours_s cabextract_s ours_MBps ours_peak_kB theirs_peak_kB ratio
for mb in 5 20; do
  head -c $((mb * 3 << 18)) /dev/urandom | base64 -w 76 > "$work/payload$mb.bin"  # deflates to about 3/4
  "$build/bench/package/package-maker" "$build/launcher/unfurler" "$work/run.exe" "$work/payload$mb.bin" \
    "$work/pkg$mb.exe" "$work/payload$mb.cab"
  read -r ours ourpeak < <(best env -u DISPLAY TMPDIR="$work/tmp" "$work/pkg$mb.exe")
  read -r theirs theirpeak < <(best cabextract -q -d "$work/out" "$work/payload$mb.cab")
  printf '%-6s %9s %12s %8.1f %10s %12s %10.2f\n' "${mb}MB" "$ours" "$theirs" \
    "$(awk "BEGIN{print $mb / ($ours > 0 ? $ours : 0.01)}")" "$ourpeak" "$theirpeak" \
    "$(awk "BEGIN{print $ours / ($theirs > 0 ? $theirs : 0.01)}")"
done
