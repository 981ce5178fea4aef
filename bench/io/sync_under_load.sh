#!/usr/bin/env bash
# Times the main job (qvrender: a 10 s voice to BMP frames, then qvexport: the frames and the
# WAV to an uncompressed AVI) on a quiet machine and while dd writes 1 GiB to the same disk,
# and counts syncfs calls under strace. The job flushes only its own files, so the time under
# load should stay near the quiet time.
#   bash bench/io/sync_under_load.sh [seconds]      (default 10)
# Builds the release tools into build/release first (BUILD=folder to use another build).
# Files go to a private temporary folder beside the build (the disk the job writes to is
# the one dd fills); the export lock is a private one, so exports of other users of the
# machine do not queue the job.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-10}
. "$root/bench/build-folder.sh"
bench_build qvrender qvexport oscula_data
[ -e "$build/kernel/OsculaData" ] || ln -s ../OsculaData "$build/kernel/OsculaData"
work=$(mktemp -d "$build/sync-under-load-XXXXXX")
trap 'kill "${dd_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"
speech="$root/data/samples/speech.wav"
copies=$(awk -v l="$seconds" -v d="$(soxi -D "$speech")" 'BEGIN{print int(l / d) + 1}')
sox $(for _ in $(seq "$copies"); do echo "$speech"; done) "$work/long.wav"
sox "$work/long.wav" "$work/v.wav" trim 0 "$seconds"
fps=25

job() {
    rm -rf "$work/out" && mkdir "$work/out"
    local frames
    frames=$("$build/tools/qvrender/qvrender" --model "$root/data/models/synthetic.tjm" --source "$work/v.wav" \
        --out "$work/out" --fps "$fps" --size 320,240 --seed 7 | sed -n 's/^qvrender: wrote \([0-9][0-9]*\) frames .*/\1/p')
    "$build/tools/qvexport/qvexport" avi --frames "$work/out/f" --wav "$work/out/voice.wav" --fps "$fps" \
        --count "$frames" "$work/movie.avi" >/dev/null
}
best() {
    local b="" s e t
    for _ in 1 2 3; do
        s=$(date +%s%N); job; e=$(date +%s%N)
        t=$(awk -v s="$s" -v e="$e" 'BEGIN{print (e - s) / 1e9}')
        b=$(awk -v b="$b" -v t="$t" 'BEGIN{print (b == "" || t < b) ? t : b}')
    done
    echo "$b"
}

sync
quiet=$(best)
# dd keeps writing through the timed runs: its data is what a volume-wide flush would wait for.
dd if=/dev/zero of="$work/load" bs=1M count=1024 status=none &
dd_pid=$!
sleep 0.5
loaded=$(best)
wait "$dd_pid" || true
dd_pid=
rm -f "$work/load"
calls=none
if command -v strace >/dev/null 2>&1; then
    strace -f -qq -e trace=syncfs,sync -o "$work/strace" \
        bash -c "$(declare -f job); work='$work' build='$build' root='$root' fps=$fps; job" >/dev/null 2>&1
    calls=$(grep -cE '(^|[^a-z])(syncfs|sync)\(' "$work/strace" || true)
fi
printf 'main job: a %s s voice to frames at 320x240 and %s fps, then an AVI\n' "$seconds" "$fps"
printf 'quiet:          %6.3f s\n' "$quiet"
printf 'while dd 1 GiB: %6.3f s  (%.2fx the quiet time)\n' "$loaded" "$(awk -v a="$loaded" -v b="$quiet" 'BEGIN{print a / b}')"
printf 'syncfs/sync calls under strace: %s\n' "${calls:-0}"
