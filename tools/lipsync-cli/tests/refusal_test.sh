#!/usr/bin/env bash
# lipsync-cli's refusals of sound files: each names the file and what is wrong with it.
# Usage: refusal_test.sh LIPSYNC_CLI
set -euo pipefail
. "$(dirname "$0")/../../../cmake/tests/exit_checks.sh"
tool=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/qv-lipsync-refusal-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$tool" energy-data "$work/OsculaData" > /dev/null
python3 - "$work" <<'PY'
import struct, sys, os
w = sys.argv[1]
def wave(name, rate, bits, channels, data_bytes, tag=1, align=None):
    if align is None: align = channels * bits // 8
    fmt = struct.pack('<HHIIHH', tag, channels, rate, rate * align, align, bits)
    head = b'RIFF' + struct.pack('<I', 4 + 8 + len(fmt) + 8 + data_bytes) + b'WAVE'
    head += b'fmt ' + struct.pack('<I', len(fmt)) + fmt + b'data' + struct.pack('<I', data_bytes)
    with open(os.path.join(w, name), 'wb') as f:
        f.write(head)
        f.truncate(len(head) + data_bytes)
wave('deep.wav', 16000, 24, 1, 48000)
wave('silent.wav', 16000, 16, 0, 32000)
wave('float.wav', 16000, 32, 1, 64000, tag=3)
wave('fast.wav', 96000, 16, 1, 192000)
wave('short.wav', 16000, 16, 1, 200)
wave('long.wav', 8000, 16, 1, 8000 * 2 * 301)
with open(os.path.join(w, 'text.wav'), 'w') as f: f.write('not a sound')
PY
failures=0
while IFS='|' read -r name expect; do
    status=0
    "$tool" analyze "$work/$name" --data "$work/OsculaData" > /dev/null 2> "$work/err" || status=$?
    if ! ended_as "$status" 1 "$work/err" > /dev/null || ! grep -qF "$work/$name" "$work/err" || ! grep -qF -- "$expect" "$work/err"; then
        echo "FAIL $name (status $status, expected '$expect'):"; sed 's/^/  /' "$work/err"; failures=$((failures + 1))
    else
        echo "ok   $name: $(cat "$work/err")"
    fi
done <<'CASES'
deep.wav|24 bits per sample
silent.wav|0 channels
float.wav|not PCM
fast.wav|96000 Hz
short.wav|at least 64 ms
long.wav|at most 300000 ms
text.wav|not a WAV, AIFF or NIST SPHERE file
none.wav|cannot be opened
CASES
# A data folder without one of its files: the message names the file.
cp -r "$work/OsculaData" "$work/Partial"
rm "$work/Partial/Wt8S9fs.dat"
status=0
"$tool" analyze "$work/deep.wav" --data "$work/Partial" > /dev/null 2> "$work/err" || status=$?
if ! ended_as "$status" 1 "$work/err" > /dev/null || ! grep -qF "$work/Partial: " "$work/err" || ! grep -qF "It cannot read $work/Partial/Wt8S9fs.dat." "$work/err"; then
    echo "FAIL data folder without a file (status $status):"; sed 's/^/  /' "$work/err"; failures=$((failures + 1))
else
    echo "ok   data folder without a file: $(cat "$work/err")"
fi
# A data folder with a weights file cut short: the message names the file and its sizes.
cp -r "$work/OsculaData" "$work/Cut"
head -c 100 "$work/OsculaData/Wt16M9fs.dat" > "$work/Cut/Wt16M9fs.dat"
python3 - "$work/good.wav" <<'PY'
import math, struct, sys
pcm = b''.join(struct.pack('<h', int(6000 * math.sin(i / 5.0))) for i in range(16000))
fmt = struct.pack('<HHIIHH', 1, 1, 16000, 32000, 2, 16)
with open(sys.argv[1], 'wb') as f:
    f.write(b'RIFF' + struct.pack('<I', 4 + 8 + len(fmt) + 8 + len(pcm)) + b'WAVE' + b'fmt ' + struct.pack('<I', len(fmt))
            + fmt + b'data' + struct.pack('<I', len(pcm)) + pcm)
PY
status=0
"$tool" analyze "$work/good.wav" --data "$work/Cut" > /dev/null 2> "$work/err" || status=$?
if ! ended_as "$status" 1 "$work/err" > /dev/null || ! grep -qF "$work/Cut/Wt16M9fs.dat: the weights file holds 100 bytes" "$work/err"; then
    echo "FAIL weights file cut short (status $status):"; sed 's/^/  /' "$work/err"; failures=$((failures + 1))
else
    echo "ok   weights file cut short: $(head -1 "$work/err")"
fi
[ "$failures" = 0 ] || { echo "$failures refusal(s) wrong"; exit 1; }
