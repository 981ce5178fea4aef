#!/bin/bash
# voxbench-cli's voice effects on a 4 s 440 Hz tone made with ffmpeg: the pitch effect over
# 1-3 s doubles the tone there (zero crossings from 1.2 to 2.8 s), leaves every byte before
# 1 s and after 3 s as it was, and undo brings the tone back; several effects in one step;
# wrong effect steps fail with a one-line reason.
# usage: voxbench-cli-effect-test.sh VOXBENCH_CLI
set -u
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QV_DATA_ROOT=$work/root
mkdir -p "$QV_DATA_ROOT"
fail() { echo "FAIL: $*" >&2; exit 1; }

ffmpeg -v error -nostdin -f lavfi -i "sine=frequency=440:sample_rate=22050:duration=4" \
  -ac 1 -c:a pcm_s16le -bitexact -map_metadata -1 "$work/tone.wav" || fail "ffmpeg tone"

"$cli" import "$work/tone.wav" --no-lipsync select 1000 3000 effect pitch 100 wav "$work/out.wav" \
  > "$work/run.out" 2> "$work/run.err" || fail "pitch effect: $(cat "$work/run.err")"
"$cli" import "$work/tone.wav" --no-lipsync select 1000 3000 effect pitch 100 undo wav "$work/back.wav" \
  > /dev/null 2> "$work/undo.err" || fail "pitch effect and undo: $(cat "$work/undo.err")"
"$cli" import "$work/tone.wav" --no-lipsync select 500 2500 effect comb 50 echo 20% resample 75 wav "$work/mixed.wav" \
  > /dev/null 2> "$work/mixed.err" || fail "three effects in one step: $(cat "$work/mixed.err")"

python3 - "$work" <<'EOF' || exit 1
import struct, sys, wave

def frames(path):
    with wave.open(path) as w:
        assert (w.getnchannels(), w.getsampwidth(), w.getframerate()) == (1, 2, 22050), path
        return w.readframes(w.getnframes())

def fail(text):
    print("FAIL: " + text, file=sys.stderr)
    sys.exit(1)

work = sys.argv[1]
tone, out, back, mixed = (frames(f"{work}/{n}.wav") for n in ("tone", "out", "back", "mixed"))
rate = 22050
at = lambda s: int(s * rate) * 2  # byte offset of a time in seconds
if len(out) != len(tone):
    fail(f"{len(out)} bytes after the effect, {len(tone)} before")
if out[:at(1.0)] != tone[:at(1.0)]:
    fail("bytes before 1,000 ms changed")
if out[at(3.0):] != tone[at(3.0):]:
    fail("bytes after 3,000 ms changed")
samples = struct.unpack(f"<{len(out) // 2}h", out)
first, last = int(1.2 * rate), int(2.8 * rate)
rising = sum(1 for i in range(first + 1, last) if samples[i - 1] < 0 <= samples[i])
hz = rising * rate / (last - first)
print(f"pitch 100 % between 1.2 and 2.8 s: {hz:.1f} Hz")
if abs(hz - 880) > 880 * 0.03:
    fail(f"{hz:.1f} Hz between 1.2 and 2.8 s, not about 880")
if back != tone:
    fail("undo did not bring the tone back")
if mixed[:at(0.5)] != tone[:at(0.5)] or mixed[at(2.5):] != tone[at(2.5):] or mixed == tone:
    fail("three effects over 0.5-2.5 s: the wrong bytes changed")
EOF

# Wrong effect steps: one line on stderr naming the step, status non-zero, no file written.
check_fail() {
  local expect=$1; shift
  if "$cli" import "$work/tone.wav" --no-lipsync "$@" > /dev/null 2> "$work/f.err"; then
    fail "succeeded: $*"
  fi
  [ "$(wc -l < "$work/f.err")" = 1 ] || fail "for '$*' not one line: $(cat "$work/f.err")"
  grep -qF "$expect" "$work/f.err" || fail "for '$*' stderr lacks '$expect': $(cat "$work/f.err")"
  [ ! -e "$work/never.wav" ] || fail "for '$*' the output was written"
}
check_fail "step 3 (effect): unknown effect 'reverb' (pitch, resample, comb or echo)" select 0 1000 effect reverb 50 wav "$work/never.wav"
check_fail "step 3 (effect): the pitch percent '101' is not a whole number from 0 to 100" select 0 1000 effect pitch 101 wav "$work/never.wav"
check_fail "step 3 (effect): the echo percent '-1' is not a whole number from 0 to 100" select 0 1000 effect echo -1 wav "$work/never.wav"
check_fail "step 3 (effect): the comb percent '2.5' is not a whole number from 0 to 100" select 0 1000 effect comb 2.5 wav "$work/never.wav"
check_fail "step 3 (effect): an effect name and a percent are needed" select 0 1000 effect pitch
check_fail "step 3 (effect): the pitch percent 'wav' is not a whole number from 0 to 100" select 0 1000 effect pitch wav "$work/never.wav"
check_fail "step 3 (effect): pitch is given twice" select 0 1000 effect pitch 10 pitch 20 wav "$work/never.wav"
check_fail "step 2 (effect): no selection to apply effects to" effect pitch 50 wav "$work/never.wav"
if "$cli" effect pitch 50 > /dev/null 2> "$work/f.err"; then fail "effect without a voice succeeded"; fi
grep -qF "step 1 (effect): no voice to apply effects to" "$work/f.err" || fail "without a voice: $(cat "$work/f.err")"
echo "voxbench-cli effects: all checks passed"
