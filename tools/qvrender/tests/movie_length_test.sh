#!/usr/bin/env bash
# A movie made of a render has sound under every frame: ten seconds of the sample speech
# rendered, its frames and voice.wav exported by `qvexport avi`, and the movie's sound and
# picture measured by ffprobe (the end of each stream's last packet) must end within one
# frame of each other. The voice keeps its lead-in (the lip-sync's keys begin 300 ms before
# the first sound, and the voice moves with them): voice.wav's first 300 ms are silent.
# Usage: movie_length_test.sh QVRENDER QVEXPORT MODEL WAV
set -euo pipefail
qvrender=$1 qvexport=$2 model=$3 wav=$4
for tool in ffprobe python3; do
    if ! command -v "$tool" > /dev/null 2>&1; then
        echo "movie_length_test: $tool is not installed (tools/debian-packages.txt)" >&2
        exit 1
    fi
done
work=$(mktemp -d "${TMPDIR:-/tmp}/qv-movie-length-XXXXXX")
trap 'rm -rf "$work"' EXIT
python3 - "$wav" "$work/ten.wav" <<'PY'
import sys, wave
with wave.open(sys.argv[1]) as src:
    params, frames = src.getparams(), src.readframes(src.getnframes())
    rate, block = src.getframerate(), src.getsampwidth() * src.getnchannels()
with wave.open(sys.argv[2], 'wb') as out:
    out.setparams(params)
    out.writeframes((frames * (-(-10 * rate // (len(frames) // block))))[:10 * rate * block])
PY
"$qvrender" --model "$model" --source "$work/ten.wav" --out "$work/out" --fps 25 --size 64,48 --seed 1 \
    > "$work/said" 2> "$work/err" || { sed 's/^/  /' "$work/err"; echo "FAIL the render"; exit 1; }
count=$(sed -n 's/^qvrender: wrote \([0-9][0-9]*\) frames .*/\1/p' "$work/said")
mkdir -m 700 "$work/run"
XDG_RUNTIME_DIR="$work/run" "$qvexport" avi --frames "$work/out/f" --wav "$work/out/voice.wav" --fps 25 \
    --count "$count" "$work/movie.avi" > "$work/export" 2>&1 || { sed 's/^/  /' "$work/export"; echo "FAIL the export"; exit 1; }
end() {  # the end of the last packet of the stream $1 (v or a), in seconds
    ffprobe -v error -select_streams "$1" -show_entries packet=pts_time,duration_time -of csv=p=0 "$work/movie.avi" |
        awk -F, 'NF == 2 {e = $1 + $2} END {printf "%.6f\n", e}'
}
picture=$(end v) sound=$(end a)
echo "$count frames: picture $picture s, sound $sound s"
python3 - "$picture" "$sound" "$work/out/voice.wav" <<'PY'
import array, sys, wave
picture, sound = float(sys.argv[1]), float(sys.argv[2])
failed = False
if not 9.9 < picture < 11:
    print('FAIL the picture lasts %.3f s for a 10 s voice' % picture)
    failed = True
if abs(picture - sound) > 0.040:
    print('FAIL the sound ends %.3f s %s the picture (one frame is 0.040 s)'
          % (abs(picture - sound), 'before' if sound < picture else 'after'))
    failed = True
with wave.open(sys.argv[3]) as v:
    lead = array.array('h', v.readframes(int(0.3 * v.getframerate())))
if any(lead):
    print('FAIL voice.wav has sound in its first 300 ms, where the lead-in is silent')
    failed = True
sys.exit(1 if failed else 0)
PY
