#!/usr/bin/env bash
# qvrender from the build tree on a recorded voice: the kernel finds the lip-sync data
# folder staged in the build tree's install folder, with no link made by hand.
# Usage: wav_source_test.sh QVRENDER MODEL WAV
set -euo pipefail
. "$(dirname "$0")/../../../cmake/tests/exit_checks.sh"
out=$(mktemp -d "${TMPDIR:-/tmp}/qv-wav-source-XXXXXX")
trap 'rm -rf "$out"' EXIT
unset QV_DATA_ROOT
# (an output folder that does not exist yet is made, parents too)
"$1" --model "$2" --source "$3" --out "$out/new/frames" --fps 10 --size 96,72 --seed 1 > /dev/null
[ -s "$out/new/frames/voice.wav" ] && [ -s "$out/new/frames/f0000.bmp" ] ||
  { echo "qvrender wrote no frames or voice" >&2; exit 1; }
# A file in the way of the folder is named plainly: a refusal (status 1) with the folder and
# the system's reason, and no sanitizer report.
touch "$out/file"
status=0
"$1" --model "$2" --source "$3" --out "$out/file/frames" > /dev/null 2> "$out/err" || status=$?
if ! why=$(ended_as "$status" 1 "$out/err") ||
   ! grep -qxF "qvrender: cannot make the output folder $out/file/frames: Not a directory" "$out/err"; then
  echo "qvrender with a file in the way of its output folder: ${why:-its message is not the one expected}" >&2
  cat "$out/err" >&2
  exit 1
fi
# A WAV cut short (its data chunk claims more than the file holds, as a recorder that stopped
# leaves it) is taken as far as it goes, as every other reader of WAV files takes it.
head -c 40000 "$3" > "$out/cut.wav"
"$1" --model "$2" --source "$out/cut.wav" --out "$out/cut" --fps 10 --size 96,72 --seed 1 > /dev/null 2> "$out/err" ||
  { echo "qvrender refuses a cut WAV: $(cat "$out/err")" >&2; exit 1; }
[ -s "$out/cut/voice.wav" ] && [ -s "$out/cut/f0000.bmp" ] || { echo "qvrender wrote no frames for a cut WAV" >&2; exit 1; }
