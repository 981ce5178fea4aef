#!/usr/bin/env bash
# A render starts a fixed number of threads however many frames it writes: a minute of
# speech (the sample recording over and over) rendered under strace, every thread it starts
# counted. At most 16.
# Usage: threads_test.sh QVRENDER MODEL WAV
set -euo pipefail
qvrender=$1 model=$2 wav=$3
if ! command -v strace > /dev/null 2>&1; then
    echo "threads_test: strace is not installed (tools/debian-packages.txt)" >&2
    exit 1
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/qv-threads-XXXXXX")
trap 'rm -rf "$work"' EXIT
python3 - "$wav" "$work/minute.wav" <<'PY'
import sys, wave
with wave.open(sys.argv[1]) as src:
    params, frames = src.getparams(), src.readframes(src.getnframes())
    copies = -(-60 * src.getframerate() // src.getnframes())
with wave.open(sys.argv[2], 'wb') as out:
    out.setparams(params)
    out.writeframes(frames * copies)
PY
# (the leak checker of a sanitizer build cannot run under ptrace)
status=0
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -qq -o "$work/trace" -e trace=clone,clone3 \
    "$qvrender" --model "$model" --source "$work/minute.wav" --out "$work/out" --fps 25 --size 64,48 --seed 1 \
    > "$work/said" 2> "$work/err" || status=$?
if [ "$status" != 0 ]; then
    sed 's/^/  /' "$work/err"
    echo "FAIL the render: status $status"
    exit 1
fi
threads=$(grep -c 'CLONE_THREAD' "$work/trace" || true)
echo "$(cat "$work/said"): $threads threads started"
if [ "$threads" -gt 16 ]; then
    echo "FAIL $threads threads started, at most 16"
    exit 1
fi
