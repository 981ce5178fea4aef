#!/bin/bash
# voxbench-cli on the bundled speech: an imported, lip-synced voice saved as a CELP voice
# script that tpstool reads and decodes back; keys printed from the loaded script; edits
# and their undo; failing steps named with a non-zero status.
# usage: voxbench-cli-test.sh VOXBENCH_CLI TPSTOOL SPEECH.wav
set -u
cli=$1 tpstool=$2 speech=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QV_DATA_ROOT=$work/root
mkdir -p "$QV_DATA_ROOT"
fail() { echo "FAIL: $*" >&2; exit 1; }
field() { sed -n "s/^$1: \([-0-9]*\).*/\1/p" "$2" | head -1; }

"$cli" --help > "$work/help" || fail "--help"
grep -q "^  import FILE.wav" "$work/help" || fail "--help text"

# Import with lip-sync and a quality-4 save.
"$cli" import "$speech" save "$work/x.tps" --quality 4 info > "$work/import.out" 2> "$work/import.err" \
  || fail "import and save: $(cat "$work/import.err")"
grep -q "^Action 2$" "$work/import.out" || fail "no Action 2 after the lip-synced import"
keys=$(field keys "$work/import.out")
[ "$keys" -gt 10 ] || fail "only $keys keys from the analysis"
duration=$(field duration "$work/import.out")

"$tpstool" info "$work/x.tps" > "$work/info" || fail "tpstool info"
grep -q "^tag: PX0 " "$work/info" || fail "not a PX0 script: $(cat "$work/info")"
grep -q "^codec: 2 " "$work/info" || fail "not CELP: $(cat "$work/info")"
[ "$(field keys "$work/info")" = "$keys" ] || fail "tpstool reads $(field keys "$work/info") keys, the editor saved $keys"

# The decoded voice is as long as the editor's but for the codec's frame padding.
"$tpstool" decode "$work/x.tps" "$work/back.wav" || fail "tpstool decode"
decoded=$(python3 -c "import wave,sys; w=wave.open(sys.argv[1]); print(int(w.getnframes()*1000/w.getframerate()))" "$work/back.wav")
pad=$((decoded - duration))
[ "$pad" -ge 0 ] && [ "$pad" -le 30 ] || fail "decoded $decoded ms against $duration ms"

# The loaded script's keys, one line each.
"$cli" load "$work/x.tps" keys > "$work/keys.out" || fail "load and keys"
[ "$(grep -c '^key ' "$work/keys.out")" = "$keys" ] || fail "keys printed: $(grep -c '^key ' "$work/keys.out") of $keys"
first=$(grep -m1 '^key ' "$work/keys.out")
[[ $first =~ ^key\ 0\ [0-9]+\ [0-9]+\ [0-9]+\ 0\ 128\ 1$ ]] || fail "first key: $first"

# Edits on a keep-PCM copy: a cut and its undo give the length back; a second undo cuts again.
# A voice without lip-sync has a key at each end: it takes cuts and pastes.
"$cli" import "$speech" --no-lipsync info select 1000 2000 cut info paste info > "$work/plain.out" \
  || fail "import without lip-sync, cut and paste"
grep -q "^keys: 2$" "$work/plain.out" || fail "keys without lip-sync: $(grep '^keys' "$work/plain.out")"
mapfile -t plain < <(sed -n 's/^duration: \([0-9]*\).*/\1/p' "$work/plain.out")
[ "${plain[1]}" = "$((plain[0] - 1000))" ] || fail "cut without lip-sync: ${plain[1]} of ${plain[0]} ms"
[ "${plain[2]}" = "${plain[0]}" ] || fail "paste without lip-sync: ${plain[2]} of ${plain[0]} ms"
"$cli" load "$work/x.tps" info select 1000 2000 cut info undo info undo info > "$work/edit.out" \
  || fail "cut and undo"
mapfile -t lengths < <(sed -n 's/^duration: \([0-9]*\).*/\1/p' "$work/edit.out")
loaded=${lengths[0]}
[ "${lengths[1]}" = "$((loaded - 1000))" ] || fail "after the cut: ${lengths[1]} of $loaded ms"
[ "${lengths[2]}" = "$loaded" ] || fail "after the undo: ${lengths[2]} ms"
[ "${lengths[3]}" = "$((loaded - 1000))" ] || fail "after the redo: ${lengths[3]} ms"
"$cli" load "$work/x.tps" select 500 1500 expression 3 80% keys play > "$work/expr.out" || fail "expression"
grep -Eq '^key 500 [0-9]+ [0-9]+ [0-9]+ 3 204 1$' "$work/expr.out" || fail "no boundary key at 500 ms"
grep -q "^AudioStart$" "$work/expr.out" && grep -q "^AudioStop$" "$work/expr.out" || fail "play"
"$cli" load "$work/x.tps" wav "$work/w.wav" standard-wav "$work/s.wav" > /dev/null || fail "wav exports"

# Failing steps: named, status non-zero, message boxes on stderr.
check_fail() {
  local expect=$1; shift
  if "$cli" "$@" > "$work/f.out" 2> "$work/f.err"; then fail "succeeded: $*"; fi
  grep -q "$expect" "$work/f.err" || fail "for '$*' stderr lacks '$expect': $(cat "$work/f.err")"
}
check_fail "step 1 (import): cannot import $work/missing.wav: cannot open: .* (result 1)" import "$work/missing.wav"
check_fail "Cannot open this file !" load "$work/missing.tps"
check_fail "step 2 (save): --quality 1-4 is needed" load "$work/x.tps" save "$work/y.tps" --quality 7
check_fail "step 2 (cut): nothing was cut" import "$speech" --no-lipsync cut
check_fail "unknown step" frobnicate
echo "voxbench-cli: all steps passed"
