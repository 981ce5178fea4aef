#!/usr/bin/env bash
# A render starts a fixed number of threads however many frames it writes: a minute of
# speech (the sample recording over and over) rendered under strace, every thread it starts
# counted. At most 16.
# Usage: threads_test.sh QVRENDER MODEL WAV
set -euo pipefail
qvrender=$1 model=$2 wav=$3
. "$(dirname "$0")/strace-render.sh"
python3 - "$wav" "$work/minute.wav" <<'PY'
import sys, wave
with wave.open(sys.argv[1]) as src:
    params, frames = src.getparams(), src.readframes(src.getnframes())
    copies = -(-60 * src.getframerate() // src.getnframes())
with wave.open(sys.argv[2], 'wb') as out:
    out.setparams(params)
    out.writeframes(frames * copies)
PY
render_under_strace clone,clone3 "$work/minute.wav"
threads=$(grep -c 'CLONE_THREAD' "$work/trace" || true)
echo "$(cat "$work/said"): $threads threads started"
if [ "$threads" -gt 16 ]; then
    echo "FAIL $threads threads started, at most 16"
    exit 1
fi
