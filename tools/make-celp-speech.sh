#!/usr/bin/env bash
# Makes the speech fixture of the CELP tests: a few seconds of synthetic English speech
# from espeak-ng, resampled by sox to 8000 Hz, 16-bit, mono.
#   bash tools/make-celp-speech.sh [output.wav]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/scriptfile/celp/tests/data/speech8k.wav}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
espeak-ng -v en-us -s 150 -w "$tmp/speech.wav" \
  "The quick brown fox jumps over the lazy dog, and she sells sea shells."
mkdir -p "$(dirname "$out")"
sox -D "$tmp/speech.wav" -r 8000 -c 1 -b 16 -e signed-integer "$out" norm -3
