#!/usr/bin/env bash
# voxbench-cli's refused imports: each names the file and what is wrong with it.
# Usage: voxbench-cli-refusal-test.sh VOXBENCH_CLI
set -euo pipefail
cli=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/qv-voxbench-refusal-XXXXXX")
trap 'rm -rf "$work"' EXIT
export QV_DATA_ROOT=$work/root
mkdir -p "$QV_DATA_ROOT"
python3 - "$work" <<'PY'
import struct, sys, os
w = sys.argv[1]
def wave(name, rate, bits, channels, data_bytes, tag=1, align=None, present=None):
    if align is None: align = channels * bits // 8
    fmt = struct.pack('<HHIIHH', tag, channels, rate, rate * align, align, bits)
    head = b'RIFF' + struct.pack('<I', 4 + 8 + len(fmt) + 8 + data_bytes) + b'WAVE'
    head += b'fmt ' + struct.pack('<I', len(fmt)) + fmt + b'data' + struct.pack('<I', data_bytes)
    with open(os.path.join(w, name), 'wb') as f:
        f.write(head)
        f.truncate(len(head) + (data_bytes if present is None else present))
wave('deep.wav', 16000, 24, 1, 48000)
wave('silent.wav', 16000, 16, 0, 32000)
wave('float.wav', 16000, 32, 1, 64000, tag=3)
wave('fast.wav', 96000, 16, 1, 192000)
wave('empty.wav', 16000, 16, 1, 0)
wave('cut.wav', 16000, 16, 1, 32000, present=100)
with open(os.path.join(w, 'text.wav'), 'w') as f: f.write('not a sound')
with open(os.path.join(w, 'nodata.wav'), 'wb') as f:
    fmt = struct.pack('<HHIIHH', 1, 1, 16000, 32000, 2, 16)
    f.write(b'RIFF' + struct.pack('<I', 4 + 8 + len(fmt)) + b'WAVE' + b'fmt ' + struct.pack('<I', len(fmt)) + fmt)
PY
failures=0
while IFS='|' read -r name expect; do
    status=0
    "$cli" import "$work/$name" --no-lipsync > /dev/null 2> "$work/err" || status=$?
    if [ "$status" = 0 ] || ! grep -qF "cannot import $work/$name: " "$work/err" || ! grep -qF -- "$expect" "$work/err"; then
        echo "FAIL $name (status $status, expected '$expect'):"; sed 's/^/  /' "$work/err"; failures=$((failures + 1))
    else
        echo "ok   $name: $(grep -F 'cannot import' "$work/err")"
    fi
done <<'CASES'
deep.wav|24 bits per sample
silent.wav|0 channels
float.wav|not PCM
fast.wav|96000 Hz
empty.wav|no sound
cut.wav|cut short
text.wav|not a RIFF WAVE file
nodata.wav|no 'data' chunk
none.wav|cannot open
CASES
[ "$failures" = 0 ] || { echo "$failures refusal(s) wrong"; exit 1; }
