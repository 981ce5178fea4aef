#!/bin/bash
# voxbench-cli record: the bundled speech played into the file microphone for 3 s becomes
# a lip-synced voice saved as a script of about 3 s; a missing input file fails the step.
# usage: voxbench-cli-record-test.sh VOXBENCH_CLI SPEECH.wav
set -u
cli=$1 speech=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QV_DATA_ROOT=$work/root
mkdir -p "$QV_DATA_ROOT"
fail() { echo "FAIL: $*" >&2; exit 1; }
field() { sed -n "s/^$1: \([-0-9]*\).*/\1/p" "$2" | head -1; }

QV_AUDIO_IN=file:$speech "$cli" record 3000 save "$work/r.tps" --quality 3 info > "$work/rec.out" 2> "$work/rec.err" \
  || fail "record and save: $(cat "$work/rec.err")"
grep -q "^Action 1$" "$work/rec.out" || fail "no Action 1 after the lip-synced take"
# The take runs from the start of the capture to the apply after the hold, on the real
# clock of a busy machine.
duration=$(field duration "$work/rec.out")
[ "$duration" -ge 2600 ] && [ "$duration" -le 3800 ] || fail "a take of $duration ms for 3000 ms of recording"
keys=$(field keys "$work/rec.out")
[ "$keys" -gt 2 ] || fail "only $keys keys from the take"

# The script reads back with its keys and length.
"$cli" load "$work/r.tps" info > "$work/load.out" 2> "$work/load.err" || fail "load: $(cat "$work/load.err")"
[ "$(field keys "$work/load.out")" = "$keys" ] || fail "the script holds $(field keys "$work/load.out") keys, not $keys"
loaded=$(field duration "$work/load.out")
[ $((loaded - duration)) -le 50 ] && [ $((duration - loaded)) -le 50 ] || fail "the script lasts $loaded ms, the take $duration"

# Without lip-sync: the voice and no Action.
QV_AUDIO_IN=file:$speech "$cli" record 500 --no-lipsync info > "$work/plain.out" 2> "$work/plain.err" \
  || fail "record --no-lipsync: $(cat "$work/plain.err")"
grep -q "^Action" "$work/plain.out" && fail "an Action without lip-sync"

# An input that cannot be opened: one line on stderr and a failure.
if QV_AUDIO_IN=file:$work/missing.wav "$cli" record 500 > "$work/bad.out" 2> "$work/bad.err"; then
  fail "a missing input file recorded"
fi
grep -q "^voxbench-cli: step 1 (record): " "$work/bad.err" || fail "no step error: $(cat "$work/bad.err")"
echo "voxbench-cli record: ok ($duration ms, $keys keys)"
