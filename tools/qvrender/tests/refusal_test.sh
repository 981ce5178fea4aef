#!/usr/bin/env bash
# qvrender's refusals: each refused input ends with status 1 and a message that names the
# file and what is wrong with it, before any frame is written. A five-minute-plus WAV is
# refused from its header: quickly and in little memory. A full disk at the model's texture,
# the frames or the GIF is told with the file and the system's reason.
# Usage: refusal_test.sh QVRENDER TPSTOOL MODEL WAV
set -euo pipefail
qvrender=$1 tpstool=$2 model=$3 wav=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/qv-refusal-XXXXXX")
holder=
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
out=$work/out
mkdir -p "$out"
failures=0

python3 - "$work" <<'EOF'
import struct, sys, os
w = sys.argv[1]
def wave(name, rate, bits, channels, data_bytes, present=None, tag=1):
    align = channels * bits // 8
    fmt = struct.pack('<HHIIHH', tag, channels, rate, rate * align, align, bits)
    head = b'RIFF' + struct.pack('<I', 4 + 8 + len(fmt) + 8 + data_bytes) + b'WAVE'
    head += b'fmt ' + struct.pack('<I', len(fmt)) + fmt + b'data' + struct.pack('<I', data_bytes)
    with open(os.path.join(w, name), 'wb') as f:
        f.write(head)
        f.truncate(len(head) + (data_bytes if present is None else present))
# 300 MB of 16-bit mono at 16 kHz: 9830 s, a sparse file
wave('long.wav', 16000, 16, 1, 300 * 1024 * 1024)
wave('deep.wav', 16000, 24, 1, 48000)
wave('silent.wav', 16000, 16, 0, 32000)
wave('float.wav', 16000, 32, 1, 64000, tag=3)
wave('fast.wav', 96000, 16, 1, 192000)
with open(os.path.join(w, 'voice.mp3'), 'wb') as f:
    f.write(b'ID3 not a voice the kernel reads')
with open(os.path.join(w, 'model.tjm'), 'wb') as f:
    f.write(b'not a model at all')
# a voice script: header (tag, no nodes, no text), one key, then a voice record of codec 9
with open(os.path.join(w, 'codec.tps'), 'wb') as f:
    f.write(b'PX0\0' + struct.pack('<ii', 0, 0) + b'\0' + struct.pack('<i', 1) + b'\0' * 32
            + struct.pack('<HHI', 9, 0, 0) + b'\0' * 28)
EOF
"$tpstool" encode "$wav" "$work/keyless.tps" > /dev/null

# refused NAME EXPECTED... -- ARGS: status 1, and stderr holds each expected text
refused() {
    local name=$1; shift
    local expect=()
    while [ "$1" != -- ]; do expect+=("$1"); shift; done
    shift
    local status=0
    "$qvrender" "$@" > /dev/null 2> "$work/err" || status=$?
    if [ "$status" != 1 ]; then
        echo "FAIL $name: status $status"; sed 's/^/  /' "$work/err"; failures=$((failures + 1)); return
    fi
    for e in "${expect[@]}"; do
        if ! grep -qF -- "$e" "$work/err"; then
            echo "FAIL $name: no '$e' in:"; sed 's/^/  /' "$work/err"; failures=$((failures + 1)); return
        fi
    done
    if ls "$out" | grep -q .; then echo "FAIL $name: wrote $(ls "$out" | head -3)"; failures=$((failures + 1)); fi
    # The message names its file once.
    if [ "$(tail -1 "$work/err" | grep -oF -- "${expect[0]}" | wc -l)" -gt 1 ]; then
        echo "FAIL $name: '${expect[0]}' named twice:"; sed 's/^/  /' "$work/err"; failures=$((failures + 1)); return
    fi
    echo "ok   $name: $(tail -1 "$work/err")"
}

common=(--out "$out" --fps 10 --size 64,48 --seed 1)
refused "missing model" "$work/none.tjm" "no such model file" -- --model "$work/none.tjm" --source "$wav" "${common[@]}"
refused "model not a TJM" "$work/model.tjm" -- --model "$work/model.tjm" --source "$wav" "${common[@]}"
refused "missing source" "$work/none.wav" -- --model "$model" --source "$work/none.wav" "${common[@]}"
refused "24-bit WAV" "$work/deep.wav" "24" -- --model "$model" --source "$work/deep.wav" "${common[@]}"
refused "0-channel WAV" "$work/silent.wav" "0 channels" -- --model "$model" --source "$work/silent.wav" "${common[@]}"
refused "float WAV" "$work/float.wav" "not PCM" -- --model "$model" --source "$work/float.wav" "${common[@]}"
refused "96 kHz WAV" "$work/fast.wav" "96000 Hz" -- --model "$model" --source "$work/fast.wav" "${common[@]}"
refused "source of another kind" "$work/voice.mp3" "not a .tps, .vox or .wav file" -- \
    --model "$model" --source "$work/voice.mp3" "${common[@]}"
refused "damaged voice script" "$work/codec.tps" "voice codec 9 is unknown" -- \
    --model "$model" --source "$work/codec.tps" "${common[@]}"
refused "keyless voice script" "$work/keyless.tps" "no mouth keys" -- \
    --model "$model" --source "$work/keyless.tps" "${common[@]}"

# A long WAV: refused from its header, not after reading 300 MB.
/usr/bin/time -f '%e %M' -o "$work/cost" "$qvrender" --model "$model" --source "$work/long.wav" "${common[@]}" \
    > /dev/null 2> "$work/err" || true
read -r seconds kib < <(tail -1 "$work/cost")
if grep -qF "$work/long.wav: the sound is" "$work/err" && grep -qF "at most 300000 ms" "$work/err"; then
    echo "ok   long WAV: refused in $seconds s, $((kib / 1024)) MiB peak: $(tail -1 "$work/err")"
else
    echo "FAIL long WAV:"; sed 's/^/  /' "$work/err"; failures=$((failures + 1))
fi
# Under the sanitizers a start costs more than the 50 MB of a release build; reading the
# file would cost six times the limit.
if [ "$kib" -gt $((200 * 1024)) ]; then echo "FAIL long WAV: $kib KiB"; failures=$((failures + 1)); fi

# A folder another job holds is refused; once it is free the same command renders.
flock "$out" sleep 60 &
holder=$!
for _ in $(seq 50); do flock -n "$out" true 2> /dev/null || break; sleep 0.1; done
refused "folder held by another job" "$out" "another qvrender job" -- --model "$model" --source "$wav" "${common[@]}"
kill "$holder"; wait "$holder" 2> /dev/null || true; holder=

# A full disk: every file limited to KIB KiB (the signal that would end the process ignored).
# At 100 KiB the model's 196 KiB texture does not fit; at 200 KiB the 320x240 frames
# (225 KiB) do not, after the 171 KiB wave; at 300 KiB the 160x120 GIF (about 610 KiB) does
# not, after the frames and the wave.
full() {
    local name=$1 kib=$2 size=$3 expect=$4
    rm -rf "$out"; mkdir "$out"
    local status=0
    (trap '' XFSZ; ulimit -f "$kib"; exec "$qvrender" --model "$model" --source "$wav" --out "$out" --fps 10 \
        --size "$size" --seed 1 --gif) > /dev/null 2> "$work/err" || status=$?
    if [ "$status" != 1 ] || ! grep -qF -- "$expect" "$work/err" || grep -q "qvrender: failed" "$work/err" || \
        ls "$out" | grep -q "tmp"; then
        echo "FAIL $name (status $status, expected '$expect'):"; sed 's/^/  /' "$work/err"; failures=$((failures + 1))
    else
        echo "ok   $name: $(grep -F "$expect" "$work/err")"
    fi
}
full "full disk at the texture" 100 160,120 "texforrk.bmp': File too large"
full "full disk at the frames" 200 320,240 "qvrender: frames: cannot write '$out/f0000.bmp': File too large"
full "full disk at the GIF" 300 160,120 "qvrender: cannot write '$out/anim.gif': File too large"

[ "$failures" = 0 ] || { echo "$failures refusal(s) wrong"; exit 1; }
