#!/usr/bin/env bash
# qvrender from the build tree on a recorded voice: the kernel finds the lip-sync data
# folder staged in the build tree's install folder, with no link made by hand.
# Usage: wav_source_test.sh QVRENDER MODEL WAV
set -euo pipefail
out=$(mktemp -d "${TMPDIR:-/tmp}/qv-wav-source-XXXXXX")
trap 'rm -rf "$out"' EXIT
unset QV_DATA_ROOT
"$1" --model "$2" --source "$3" --out "$out" --fps 10 --size 96,72 --seed 1 > /dev/null
[ -s "$out/voice.wav" ] && [ -s "$out/f0000.bmp" ] || { echo "qvrender wrote no frames or voice" >&2; exit 1; }
