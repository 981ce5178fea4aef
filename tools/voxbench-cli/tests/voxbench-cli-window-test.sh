#!/bin/bash
# voxbench-cli --window on the headless presenter and the null sound device: a selection
# played in the editor window reports its keys in time order and ends with AudioStop; the
# capture shows the wave in its colour; wrong use is refused. A short play through ALSA's
# null device when ALSA is there.
# usage: voxbench-cli-window-test.sh VOXBENCH_CLI SPEECH.wav
set -u
cli=$1 speech=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QV_DATA_ROOT=$work/root QV_PRESENTER=headless
mkdir -p "$QV_DATA_ROOT"
fail() { echo "FAIL: $*" >&2; exit 1; }

QV_AUDIO=null "$cli" --window 900x320 import "$speech" select 500 1500 play-selection capture "$work/shot.png" \
  > "$work/out" 2> "$work/err" || fail "windowed play: $(cat "$work/err")"
grep -q '^AudioStart @' "$work/out" || fail "no timed AudioStart: $(head -5 "$work/out")"
[ "$(grep -c '^Visual .* @[0-9]*$' "$work/out")" -gt 3 ] || fail "too few timed Visual lines"
last=$(grep -E '^(AudioStart|AudioStop|Visual|WordPosition) ' "$work/out" | tail -1)
case "$last" in AudioStop*) ;; *) fail "the play ends with '$last', not AudioStop" ;; esac
# The keys come in time order, each when the clock reached it.
python3 - "$work/out" <<'PY' || fail "Visual lines out of order"
import re, sys
keys, clock = [], []
for line in open(sys.argv[1]):
    m = re.match(r"Visual (\d+) .* @(\d+)$", line)
    if m:
        keys.append(int(m.group(1))); clock.append(int(m.group(2)))
assert keys == sorted(keys) and clock == sorted(clock), (keys, clock)
assert 400 <= keys[0] <= 1500 and keys[-1] <= 1500, keys
# The sound plays in real time: the last key comes at least 500 ms after the first.
assert clock[-1] - clock[0] >= 500, clock
PY
python3 - "$work/shot.png" <<'PY' || fail "the capture does not show the wave colour #53A0EA"
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n"
pos, idat, width, height, ctype = 8, b"", 0, 0, 0
while pos < len(data):
    n, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if kind == b"IHDR":
        width, height, depth, ctype = struct.unpack(">IIBB", body[:10])
        assert depth == 8 and ctype in (2, 6)
    elif kind == b"IDAT":
        idat += body
    pos += 12 + n
bpp = 3 if ctype == 2 else 4
raw, stride, prev, found = zlib.decompress(idat), width * bpp, bytearray(width * bpp), 0
for y in range(height):
    f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - bpp] if i >= bpp else 0
        b, c = prev[i], prev[i - bpp] if i >= bpp else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    found += sum(1 for x in range(width) if tuple(line[x * bpp:x * bpp + 3]) == (0x53, 0xA0, 0xEA))
    prev = line
assert (width, height) == (900, 320), (width, height)
assert found > 500, found
PY

# Wrong use: a status that is not 0 and one line on stderr.
"$cli" --window 10x10 info 2> "$work/err" && fail "a 10x10 window was accepted"
grep -q -- "--window" "$work/err" || fail "no word on the bad size"
"$cli" import "$speech" --no-lipsync capture "$work/x.png" 2> "$work/err" && fail "capture without a window"
grep -q "capture needs --window" "$work/err" || fail "capture without a window: $(cat "$work/err")"

# Sound through ALSA's null device, without an editor window.
if [ -e /usr/share/alsa/alsa.conf ]; then
  QV_AUDIO=alsa:null "$cli" import "$speech" play --sound > "$work/alsa" 2> "$work/err" \
    || fail "play --sound on alsa:null: $(cat "$work/err")"
  grep -q '^AudioStop' "$work/alsa" || fail "no AudioStop from alsa:null"
fi
echo "voxbench-cli window tests passed"
