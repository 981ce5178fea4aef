#!/usr/bin/env bash
# A render into a folder that holds an earlier one replaces it whole: a shorter render leaves
# none of the earlier frames, and one that fails, is refused or is cancelled leaves the
# earlier render as it was, voice.wav included. qvrender says how many frames it wrote.
# Usage: render_replace_test.sh QVRENDER TPSTOOL MODEL WAV
set -euo pipefail
qvrender=$1 tpstool=$2 model=$3 wav=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/qv-replace-XXXXXX")
job=
trap '[ -n "$job" ] && kill "$job" 2>/dev/null; rm -rf "$work"' EXIT
out=$work/out
failures=0
fail() { echo "FAIL $1"; failures=$((failures + 1)); }

# A short text script and one whose speech runs past 10,000 frames at 100 frames a second.
"$tpstool" text "Hello." "$work/short.tps" > /dev/null
long=$(for _ in $(seq 40); do printf 'This sentence is here to make the speech run for a long while. '; done)
"$tpstool" text "$long" "$work/long.tps" > /dev/null

# render SOURCE FPS SIZE [ARGS...]: the status, and the count qvrender said in $said
render() {
    local source=$1 fps=$2 size=$3; shift 3
    status=0
    "$qvrender" --model "$model" --source "$source" --out "$out" --fps "$fps" --size "$size" --seed 1 "$@" \
        > "$work/said" 2> "$work/err" || status=$?
    said=$(sed -n 's/^qvrender: wrote \([0-9][0-9]*\) frames .*/\1/p' "$work/said")
}
# The folder's listing with a checksum of each file.
listing() { (cd "$out" && find . -type f -print0 | sort -z | xargs -0 md5sum); }
# No staging folder is left beside the output.
no_staging() { ! ls -A "$work" | grep -q '^\.qvrender-'; }

# The earlier render: the recorded voice, its frames counted as qvrender said.
render "$wav" 10 64,48 --gif
[ "$status" = 0 ] || { sed 's/^/  /' "$work/err"; fail "first render: status $status"; }
frames=$(ls "$out" | grep -c '^f[0-9]\{4\}\.bmp$' || true)
[ -n "$said" ] && [ "$said" = "$frames" ] || fail "first render: said '$said' frames, wrote $frames"
grep -qF "in $out" "$work/said" || fail "first render: $(cat "$work/said")"
first=$frames
earlier=$(listing)

# Each case leaves the earlier render as it was, and nothing beside it.
kept() {
    local name=$1 expect_status=$2 expect=$3
    if [ "$status" != "$expect_status" ] || ! grep -qF -- "$expect" "$work/err"; then
        fail "$name: status $status, expected $expect_status and '$expect':"; sed 's/^/  /' "$work/err"
    elif [ "$(listing)" != "$earlier" ]; then
        fail "$name: the earlier render changed"
    elif ! no_staging; then
        fail "$name: a staging folder is left: $(ls -A "$work")"
    else
        echo "ok   $name: $(tail -1 "$work/err")"
    fi
}
# Refused for the frame names before anything, the wave included, is written.
render "$work/long.tps" 100 64,48
kept "refused for its frames" 1 "that four-digit names allow"
# A full disk at the frames: after the wave, before all the frames.
status=0
(trap '' XFSZ; ulimit -f 200; exec "$qvrender" --model "$model" --source "$wav" --out "$out" --fps 10 \
    --size 320,240 --seed 1) > /dev/null 2> "$work/err" || status=$?
kept "full disk at the frames" 1 "File too large"
# Interrupted once its first frame is written.
"$qvrender" --model "$model" --source "$wav" --out "$out" --fps 25 --size 320,240 --seed 2 > /dev/null 2> "$work/err" &
job=$!
for _ in $(seq 6000); do
    compgen -G "$work/.qvrender-*/render/f0000.bmp" > /dev/null && break
    kill -0 "$job" 2> /dev/null || break
    sleep 0.01
done
kill -INT "$job" 2> /dev/null || true
status=0
wait "$job" || status=$?
job=
kept "interrupted" 130 "cancelled; $out is as it was"

# A shorter render replaces the earlier one whole.
render "$work/short.tps" 10 64,48
frames=$(ls "$out" | grep -c '^f[0-9]\{4\}\.bmp$' || true)
last=$(printf 'f%04d.bmp' $((frames - 1)))
if [ "$status" != 0 ] || [ "$said" != "$frames" ] || [ "$frames" -ge "$first" ] || [ ! -e "$out/$last" ] ||
    [ -e "$out/anim.gif" ]; then
    fail "shorter render: status $status, said '$said', $frames frames:"; ls "$out" | sed 's/^/  /'
elif [ "$(listing)" = "$earlier" ] || ! no_staging; then
    fail "shorter render: not in place"
else
    echo "ok   shorter render: $(cat "$work/said")"
fi

[ "$failures" = 0 ] || { echo "$failures case(s) wrong"; exit 1; }
