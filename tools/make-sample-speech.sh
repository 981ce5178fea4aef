#!/usr/bin/env bash
# Makes data/samples/speech.wav, the bundled speech sample: one English sentence spoken by
# espeak-ng, as 22050 Hz 16-bit mono PCM (sox writes a plain WAV header).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/data/samples/speech.wav"
text="Hello. This talking head reads its lines from a script file, and its voice comes back just as it went in."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
espeak-ng -v en-us -s 150 -w "$tmp/raw.wav" "$text"
sox "$tmp/raw.wav" -b 16 -c 1 -r 22050 "$tmp/speech.wav"
mkdir -p "$(dirname "$out")"
mv "$tmp/speech.wav" "$out"
echo "wrote $out"
