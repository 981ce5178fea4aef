#!/usr/bin/env bash
# voxbench-cli's refused imports, script loads and saves and wave writes: each names the file
# and what is wrong with it (the field and its value, or the system's error).
# Usage: voxbench-cli-refusal-test.sh VOXBENCH_CLI
set -euo pipefail
. "$(dirname "$0")/../../../cmake/tests/exit_checks.sh"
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
wave('cut.wav', 16000, 16, 1, 32000, present=4000)
wave('cut-short.wav', 16000, 16, 1, 32000, present=100)
wave('one.wav', 16000, 16, 1, 2)
with open(os.path.join(w, 'text.wav'), 'w') as f: f.write('not a sound')
with open(os.path.join(w, 'nodata.wav'), 'wb') as f:
    fmt = struct.pack('<HHIIHH', 1, 1, 16000, 32000, 2, 16)
    f.write(b'RIFF' + struct.pack('<I', 4 + 8 + len(fmt)) + b'WAVE' + b'fmt ' + struct.pack('<I', len(fmt)) + fmt)
# Scripts: a 12-byte header (tag, node count, text length), then what the counts promise.
def script(name, tag, nodes=0, text=0, body=b''):
    with open(os.path.join(w, name), 'wb') as f:
        f.write(tag + struct.pack('<ii', nodes, text) + body)
script('short.tps', b'PX0\0')
with open(os.path.join(w, 'short.tps'), 'r+b') as f: f.truncate(5)
script('notscript.tps', b'RIFF', body=b'WAVEfmt ')
script('version.tps', b'PX7\0', body=b'\0' * 64)
script('textscript.tps', b'PS2\0', body=b'\0' * 64)
script('nodes.tps', b'PX0\0', nodes=0x7FFFFFFF, body=b'\0' * 64)
script('text.tps', b'PX0\0', text=-3, body=b'\0' * 64)
script('keys.tps', b'PX0\0', body=b'\0' + struct.pack('<i', 1000) + b'\0' * 32)
# one key, then a voice record of codec 9
script('codec.tps', b'PX0\0', body=b'\0' + struct.pack('<i', 1) + b'\0' * 32 + struct.pack('<HHI', 9, 0, 0) + b'\0' * 28)
os.mkdir(os.path.join(w, 'folder.tps'))
# a good voice for the saves and wave writes
import math
pcm = b''.join(struct.pack('<h', int(6000 * math.sin(i / 5.0))) for i in range(16000))
fmt = struct.pack('<HHIIHH', 1, 1, 16000, 32000, 2, 16)
with open(os.path.join(w, 'good.wav'), 'wb') as f:
    f.write(b'RIFF' + struct.pack('<I', 4 + 8 + len(fmt) + 8 + len(pcm)) + b'WAVE' + b'fmt ' + struct.pack('<I', len(fmt)) + fmt
            + b'data' + struct.pack('<I', len(pcm)) + pcm)
PY
failures=0
while IFS='|' read -r name expect; do
    status=0
    "$cli" import "$work/$name" --no-lipsync > /dev/null 2> "$work/err" || status=$?
    if ! ended_as "$status" 1 "$work/err" > /dev/null || ! grep -qF "cannot import $work/$name: " "$work/err" || ! grep -qF -- "$expect" "$work/err"; then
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
text.wav|not a RIFF WAVE file
nodata.wav|no 'data' chunk
none.wav|cannot open
CASES

# A WAV cut short (its data chunk claims 32000 bytes, 4000 are there) is taken as every reader
# of WAV files takes it: the samples that are there.
if "$cli" import "$work/cut.wav" --no-lipsync info > "$work/out" 2> "$work/err"; then
    echo "ok   cut.wav: taken: $(tr '\n' ' ' < "$work/out" | head -c 120)"
else
    echo "FAIL cut.wav: refused:"; sed 's/^/  /' "$work/err"; failures=$((failures + 1))
fi

# refused NAME EXPECTED -- STEPS: status 1, and stderr holds the expected text
refused() {
    local name=$1 expect=$2
    shift 3
    local status=0
    "$cli" "$@" > /dev/null 2> "$work/err" || status=$?
    if ! ended_as "$status" 1 "$work/err" > /dev/null || ! grep -qF -- "$expect" "$work/err"; then
        echo "FAIL $name (status $status, expected '$expect'):"; sed 's/^/  /' "$work/err"; failures=$((failures + 1))
    else
        echo "ok   $name: $(grep -F 'voxbench-cli: step' "$work/err")"
    fi
}
# A voice shorter than the lip-sync takes is refused at once, as every other tool refuses
# it: only the samples that are there count.
refused "a 1-sample voice" "cannot import $work/one.wav: the sound is 1 ms long (at least 64 ms is needed) (result 9)" -- import "$work/one.wav"
refused "a voice cut to 4 ms" "cannot import $work/cut-short.wav: the sound is 4 ms long (at least 64 ms is needed) (result 9)" -- import "$work/cut-short.wav" --no-lipsync
refused "load a missing script" "cannot load $work/none.tps: No such file or directory" -- load "$work/none.tps"
refused "load a folder" "cannot load $work/folder.tps: a folder, not a regular file" -- load "$work/folder.tps"
refused "load 5 bytes" "the file holds 5 bytes, less than the 12-byte script header" -- load "$work/short.tps"
refused "load a WAV as a script" "tag 'RIFF' is not a script's" -- load "$work/notscript.tps"
refused "load version 7" "tag 'PX7': the version is neither px0 nor ps3" -- load "$work/version.tps"
refused "load a text script" "a ps2 text script" -- load "$work/textscript.tps"
refused "load a huge node count" "node count 2147483647 goes past the end of the file" -- load "$work/nodes.tps"
refused "load a negative text length" "text length -3 is negative" -- load "$work/text.tps"
refused "load a key count past the end" "key count 1000 goes past the end of the file" -- load "$work/keys.tps"
refused "load an unknown codec" "voice codec 9 is unknown" -- load "$work/codec.tps"
refused "save into a missing folder" "cannot save: cannot create a temporary file beside '$work/none/out.tps'" -- \
    import "$work/good.wav" --no-lipsync save "$work/none/out.tps" --quality 1
refused "save over a folder" "cannot save: cannot replace '$work/folder.tps'" -- \
    import "$work/good.wav" --no-lipsync save "$work/folder.tps" --quality 1
refused "wave into a missing folder" "cannot write: cannot create a temporary file beside '$work/none/out.wav'" -- \
    import "$work/good.wav" --no-lipsync wav "$work/none/out.wav"
refused "wave over a folder" "cannot write: '$work/folder.tps' is a folder" -- \
    import "$work/good.wav" --no-lipsync wav "$work/folder.tps"

# A full disk (files limited to 16 KiB, the signal that would end the process ignored): the
# save and the wave name the file and the system's reason, and leave nothing behind.
full() {
    local name=$1 target=$2
    shift 2
    local status=0
    (trap '' XFSZ; ulimit -f 16; exec "$cli" "$@") > /dev/null 2> "$work/err" || status=$?
    if ! ended_as "$status" 1 "$work/err" > /dev/null || ! grep -qF -- "cannot write '$target': File too large" "$work/err" || \
        ls "$work/full" | grep -q .; then
        echo "FAIL $name (status $status):"; sed 's/^/  /' "$work/err"; ls "$work/full" | sed 's/^/  left: /'
        failures=$((failures + 1))
    else
        echo "ok   $name: $(grep -F 'voxbench-cli: step' "$work/err")"
    fi
}
mkdir "$work/full"
full "save on a full disk" "$work/full/out.tps" import "$work/good.wav" --no-lipsync save "$work/full/out.tps" --quality 1 --keep-pcm
full "wave on a full disk" "$work/full/out.wav" import "$work/good.wav" --no-lipsync wav "$work/full/out.wav"

[ "$failures" = 0 ] || { echo "$failures refusal(s) wrong"; exit 1; }
