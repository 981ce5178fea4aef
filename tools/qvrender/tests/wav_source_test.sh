#!/usr/bin/env bash
# qvrender from the build tree on a recorded voice: the kernel finds the lip-sync data
# folder staged in the build tree's install folder, with no link made by hand.
# Usage: wav_source_test.sh QVRENDER MODEL WAV
set -euo pipefail
out=$(mktemp -d "${TMPDIR:-/tmp}/qv-wav-source-XXXXXX")
trap 'rm -rf "$out"' EXIT
unset QV_DATA_ROOT
# (an output folder that does not exist yet is made, parents too)
"$1" --model "$2" --source "$3" --out "$out/new/frames" --fps 10 --size 96,72 --seed 1 > /dev/null
[ -s "$out/new/frames/voice.wav" ] && [ -s "$out/new/frames/f0000.bmp" ] ||
  { echo "qvrender wrote no frames or voice" >&2; exit 1; }
# A file in the way of the folder is named plainly.
touch "$out/file"
if "$1" --model "$2" --source "$3" --out "$out/file/frames" > /dev/null 2> "$out/err"; then
  echo "qvrender wrote below a file" >&2; exit 1
fi
grep -q "cannot make the output folder $out/file/frames" "$out/err" || { echo "qvrender: $(cat "$out/err")" >&2; exit 1; }
# A WAV cut short (its data chunk claims more than the file holds, as a recorder that stopped
# leaves it) is taken as far as it goes, as every other reader of WAV files takes it.
head -c 40000 "$3" > "$out/cut.wav"
"$1" --model "$2" --source "$out/cut.wav" --out "$out/cut" --fps 10 --size 96,72 --seed 1 > /dev/null 2> "$out/err" ||
  { echo "qvrender refuses a cut WAV: $(cat "$out/err")" >&2; exit 1; }
[ -s "$out/cut/voice.wav" ] && [ -s "$out/cut/f0000.bmp" ] || { echo "qvrender wrote no frames for a cut WAV" >&2; exit 1; }
