#!/usr/bin/env bash
# Peak resident memory of qvrender for voices of several lengths, made from the sample
# speech with sox:  bash bench/kernel/qvrender_peak_rss.sh [seconds...]   (default 10 60 300)
# Builds the release tools into build/release first (BUILD=folder to use another build).
# Files go to a private temporary folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/bench/build-folder.sh"
bench_build qvrender oscula_data
[ -e "$build/kernel/OsculaData" ] || ln -s ../OsculaData "$build/kernel/OsculaData"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
lengths=("$@")
[ ${#lengths[@]} -gt 0 ] || lengths=(10 60 300)
speech="$root/data/samples/speech.wav"
longest=0
for s in "${lengths[@]}"; do [ "$s" -gt "$longest" ] && longest=$s; done
copies=$(awk -v l="$longest" -v d="$(soxi -D "$speech")" 'BEGIN{print int(l / d) + 1}')
sox $(for _ in $(seq "$copies"); do echo "$speech"; done) "$work/long.wav"
printf '%8s %12s %12s\n' seconds voice_MiB peak_RSS_MiB
for s in "${lengths[@]}"; do
    sox "$work/long.wav" "$work/v.wav" trim 0 "$s"
    rm -rf "$work/out" && mkdir "$work/out"
    kb=$(/usr/bin/time -f %M "$build/tools/qvrender/qvrender" --model "$root/data/models/synthetic.tjm" \
        --source "$work/v.wav" --out "$work/out" --seed 7 2>&1 >/dev/null | tail -1)
    voice=$(stat -c %s "$work/v.wav")
    awk -v s="$s" -v v="$voice" -v k="$kb" 'BEGIN{printf "%8d %12.1f %12.1f\n", s, v / 1048576, k / 1024}'
done
