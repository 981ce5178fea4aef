#!/usr/bin/env bash
# qvrender's refusals: each refused input ends with status 1 and a message that names the
# file and what is wrong with it, before any frame is written. A five-minute-plus WAV is
# refused from its header: quickly and in little memory. A full disk at the model's texture,
# the frames or the GIF is told with the file and the system's reason, and leaves nothing.
# Then renders replace an earlier one whole, or leave it as it was.
# What a program working in the output folder writes into it just as the render takes its
# place is kept (PLANT, preloaded, writes it between the exchange and the clean-up).
# Usage: refusal_test.sh QVRENDER TPSTOOL MODEL WAV PLANT
set -euo pipefail
. "$(dirname "$0")/../../../cmake/tests/exit_checks.sh"
qvrender=$1 tpstool=$2 model=$3 wav=$4 plant=$5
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
# 601 s of 8 kHz silence, for a voice script longer than any voice taken
wave('tenminutes.wav', 8000, 16, 1, 601 * 16000)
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
"$tpstool" encode "$work/tenminutes.wav" "$work/tenminutes.tps" > /dev/null
# A text that speaks for far longer than five minutes.
"$tpstool" text "$(for _ in $(seq 600); do printf 'A sentence that goes on for a while. '; done)" "$work/talk.tps" > /dev/null

# refused NAME EXPECTED... -- ARGS: status 1, and stderr holds each expected text
refused() {
    local name=$1; shift
    local expect=()
    while [ "$1" != -- ]; do expect+=("$1"); shift; done
    shift
    local status=0
    "$qvrender" "$@" > /dev/null 2> "$work/err" || status=$?
    if ! ended_as "$status" 1 "$work/err" > /dev/null; then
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
mkfifo "$work/pipe.tjm"; mkdir "$work/folder.tjm"
refused "model is a pipe" "$work/pipe.tjm" "a pipe (FIFO), not a regular file" -- \
    --model "$work/pipe.tjm" --source "$wav" "${common[@]}"
refused "model is a folder" "$work/folder.tjm" "a folder, not a regular file" -- \
    --model "$work/folder.tjm" --source "$wav" "${common[@]}"
refused "model is a device" "/dev/zero" "a device, not a regular file" -- --model /dev/zero --source "$wav" "${common[@]}"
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
refused "ten-minute voice script" "$work/tenminutes.tps" "the voice lasts 601" "at most 600000 ms" -- \
    --model "$model" --source "$work/tenminutes.tps" "${common[@]}"
refused "text past five minutes" "$work/talk.tps" "speaks for longer than 300000 ms" -- \
    --model "$model" --source "$work/talk.tps" "${common[@]}"
# tpstool speak writes no voice script that would be refused so.
status=0
"$tpstool" speak "$work/talk.tps" "$work/spoken.tps" > /dev/null 2> "$work/err" || status=$?
if ended_as "$status" 1 "$work/err" > /dev/null && grep -qF "speaks for longer than 300000 ms" "$work/err" && [ ! -e "$work/spoken.tps" ]; then
    echo "ok   tpstool speak past five minutes: $(cat "$work/err")"
else
    echo "FAIL tpstool speak past five minutes: status $status"; sed 's/^/  /' "$work/err"; failures=$((failures + 1))
fi

# An output path past the system's limit (names of 200 bytes, 4,266 bytes in all).
longout=$work
while [ ${#longout} -lt 4066 ]; do longout=$longout/$(printf 'd%.0s' $(seq 200)); done
longout=$longout/$(printf 'e%.0s' $(seq $((4266 - ${#longout} - 1))))
refused "output path past the limit" "the path is 4266 bytes long, the system takes at most 4095" -- \
    --model "$model" --source "$wav" --out "$longout" --fps 10 --size 64,48 --seed 1
if [ -e "$work/$(printf 'd%.0s' $(seq 200))" ]; then echo "FAIL output path past the limit: a folder was made"; failures=$((failures + 1)); fi

# A refused job into a new output folder (with new folders above it) leaves none of them.
refused_new() {
    local name=$1 fresh=$2 expect=$3; shift 3
    local status=0
    "$qvrender" "$@" --out "$fresh" --fps 10 --size 64,48 --seed 1 > /dev/null 2> "$work/err" || status=$?
    if ! ended_as "$status" 1 "$work/err" > /dev/null || ! grep -qF -- "$expect" "$work/err" || [ -e "$work/fresh" ]; then
        echo "FAIL $name into a new folder: status $status, left: $(find "$work/fresh" 2> /dev/null | head -3)"
        sed 's/^/  /' "$work/err"; failures=$((failures + 1)); rm -rf "$work/fresh"
    else
        echo "ok   $name into a new folder: nothing made is left"
    fi
}
refused_new "missing model" "$work/fresh/out" "no such model file" --model "$work/none.tjm" --source "$wav"
refused_new "keyless voice script" "$work/fresh/out" "no mouth keys" --model "$model" --source "$work/keyless.tps"
refused_new "output path too long for the kernel" "$work/fresh/$(printf 'n%.0s' $(seq 240))/out" "the path is too long" \
    --model "$model" --source "$wav"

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
    if ! ended_as "$status" 1 "$work/err" > /dev/null || ! grep -qE -- "$expect" "$work/err" || grep -q "qvrender: failed" "$work/err" || \
        ls -A "$out" | grep -q . || ls -A "$work" | grep -q '^\.qvrender-'; then
        echo "FAIL $name (status $status, expected '$expect'):"; sed 's/^/  /' "$work/err"; failures=$((failures + 1))
    else
        echo "ok   $name: $(grep -E "$expect" "$work/err")"
    fi
}
# (The render is made in a staging folder beside the output, which stays empty; messages
# name the output folder.)
full "full disk at the texture" 100 160,120 "texforrk\.bmp': File too large"
full "full disk at the frames" 200 320,240 "qvrender: frames: cannot write '$out/f0000\.bmp': File too large"
full "full disk at the GIF" 300 160,120 "qvrender: cannot write '$out/anim\.gif': File too large"

# ---- A render into a folder that holds an earlier one replaces it whole: a shorter render
# leaves none of the earlier frames, and one that fails, is refused or is cancelled leaves the
# earlier render as it was, voice.wav included. qvrender says how many frames it wrote.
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
rm -rf "$out"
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
    if ! ended_as "$status" "$expect_status" "$work/err" > /dev/null || ! grep -qF -- "$expect" "$work/err"; then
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
holder=$!
for _ in $(seq 6000); do
    compgen -G "$work/.qvrender-*/render/f0000.bmp" > /dev/null && break
    kill -0 "$holder" 2> /dev/null || break
    sleep 0.01
done
kill -INT "$holder" 2> /dev/null || true
status=0
wait "$holder" || status=$?
holder=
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

# ---- The render replaces its whole output folder, so it takes only an empty folder or one
# that holds an earlier render. Any other is refused with the reason before anything is
# rendered, and every file in it (sub-folders too) is left as it was.
mine=$work/mine
# The tree under a folder: every entry, and a checksum of each file.
tree() { (cd "$1" && find . -printf '%y %p\n' | sort && find . -type f -print0 | sort -z | xargs -0 -r md5sum); }
# kept_folder NAME FOLDER EXPECT -- ARGS...: refused naming EXPECT, FOLDER's tree unchanged
kept_folder() {
    local name=$1 folder=$2 expect=$3
    shift 4
    local before
    before=$(tree "$folder")
    status=0
    timeout 60 "$qvrender" "$@" > /dev/null 2> "$work/err" || status=$?
    if ! ended_as "$status" 1 "$work/err" > /dev/null || ! grep -qF -- "$expect" "$work/err"; then
        fail "$name: status $status, expected 1 and '$expect':"; sed 's/^/  /' "$work/err"
    elif [ "$(tree "$folder")" != "$before" ]; then
        fail "$name: the folder changed"
    elif ls -A "$(dirname "$folder")" | grep -q '^\.qvrender-'; then
        fail "$name: a staging folder was made"
    else
        echo "ok   $name: $(tail -1 "$work/err")"
    fi
}
fresh() {
    rm -rf "$mine"; mkdir -p "$mine/keep"
    cp "$out"/f0000.bmp "$out"/voice.wav "$mine/"
    echo "my notes" > "$mine/keep/notes.txt"
}
args=(--fps 10 --size 64,48 --seed 1)
fresh; rm -r "$mine/keep"; echo "my notes" > "$mine/notes.txt"
kept_folder "a folder with another file" "$mine" "$mine holds 'notes.txt'" -- \
    --model "$model" --source "$wav" --out "$mine" "${args[@]}"
fresh
kept_folder "a folder with a sub-folder" "$mine" "$mine holds the folder 'keep'" -- \
    --model "$model" --source "$wav" --out "$mine/" "${args[@]}"
ln -sfn mine "$work/mine-link"
kept_folder "a link to such a folder" "$mine" "$work/mine-link holds the folder 'keep'" -- \
    --model "$model" --source "$wav" --out "$work/mine-link" "${args[@]}"
rm -r "$mine/keep"; cp "$model" "$mine/model.tjm"
kept_folder "the folder of the model" "$mine" "holds the input '$mine/model.tjm'" -- \
    --model "$mine/model.tjm" --source "$wav" --out "$mine" "${args[@]}"
rm "$mine/model.tjm"; cp "$wav" "$mine/voice.wav"
kept_folder "the folder of the source, named as a render's voice" "$mine" "holds the input '$mine/voice.wav'" -- \
    --model "$model" --source "$mine/voice.wav" --out "$mine" "${args[@]}"
cp "$model" "$work/good-model.tjm"; ln "$work/good-model.tjm" "$mine/anim.gif"
kept_folder "a render's name for the model" "$mine" "holds the input '$work/good-model.tjm'" -- \
    --model "$work/good-model.tjm" --source "$wav" --out "$mine" "${args[@]}"
# A mount point cannot be replaced: told before rendering (where a mount namespace can be made).
rm -rf "$mine"; mkdir "$mine"
if unshare -rm true 2> /dev/null; then
    status=0
    unshare -rm bash -c 'mount -t tmpfs none "$1" && shift && exec "$@"' _ "$mine" timeout 60 "$qvrender" \
        --model "$model" --source "$wav" --out "$mine" "${args[@]}" > /dev/null 2> "$work/err" || status=$?
    if ended_as "$status" 1 "$work/err" > /dev/null && grep -qF "$mine is a mount point" "$work/err" && ! grep -q "^frames" "$work/err"; then
        echo "ok   a mount point: $(tail -1 "$work/err")"
    else
        fail "a mount point: status $status:"; sed 's/^/  /' "$work/err"
    fi
else
    echo "skip a mount point: no mount namespace can be made here"
fi
# The folder of an earlier render (also through a link) is still replaced whole.
render "$work/short.tps" 10 64,48
before=$(listing)
ln -sfn out "$work/out-link"
status=0
"$qvrender" --model "$model" --source "$wav" --out "$work/out-link" "${args[@]}" > "$work/said" 2> "$work/err" || status=$?
if [ "$status" != 0 ] || [ "$(listing)" = "$before" ] || [ ! -L "$work/out-link" ] || ! no_staging ||
    ! grep -qF "in $work/out-link" "$work/said"; then
    fail "an earlier render through a link: status $status:"; sed 's/^/  /' "$work/err" "$work/said"
else
    echo "ok   an earlier render through a link: $(cat "$work/said")"
fi

# ---- A file written into the output folder just as the render takes its place (the folder
# the program works in is then the one exchanged out) is kept: it joins the render; one
# whose name the render has takes the render back out, and the folder holds the earlier
# render and that file.
# planted NAME [ARGS...]: a render over the earlier one, with NAME written after the exchange
planted() {
    local name=$1; shift
    rm -rf "$out"
    render "$work/short.tps" 10 64,48
    before=$(listing)
    status=0
    QV_PLANT_NAME=$name LD_PRELOAD=$plant ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
        "$qvrender" --model "$model" --source "$wav" --out "$out" --fps 10 --size 64,48 --seed 1 "$@" \
        > "$work/said" 2> "$work/err" || status=$?
}
planted notes.txt
frames=$(ls "$out" | grep -c '^f[0-9]\{4\}\.bmp$' || true)
if [ "$status" != 0 ] || [ "$(cat "$out/notes.txt" 2> /dev/null)" != planted ] || [ "$(listing)" = "$before" ] ||
    ! grep -qF "wrote $frames frames" "$work/said" || ! no_staging; then
    fail "a file written as the render takes its place: status $status:"; sed 's/^/  /' "$work/err"; ls -A "$out" | sed 's/^/  /'
else
    echo "ok   a file written as the render takes its place: joins the render"
fi
planted anim.gif --gif
expected=$(printf '%s\n%s' "$before" "$(cd "$out" && md5sum ./anim.gif)" | sort)
if ! ended_as "$status" 1 "$work/err" > /dev/null || [ "$(cat "$out/anim.gif" 2> /dev/null)" != planted ] ||
    [ "$(listing | sort)" != "$expected" ] || ! grep -qF "'anim.gif' was put into $out" "$work/err" || ! no_staging; then
    fail "a file of the render's name written as it takes its place: status $status:"; sed 's/^/  /' "$work/err"
    ls -A "$out" | sed 's/^/  /'
else
    echo "ok   a file of the render's name written as it takes its place: $(tail -1 "$work/err")"
fi

[ "$failures" = 0 ] || { echo "$failures case(s) wrong"; exit 1; }
