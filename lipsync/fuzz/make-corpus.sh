#!/usr/bin/env bash
# Makes the seed inputs of the sound-file fuzzers again (the regress-* entries are inputs
# the fuzzers once found and stay as they are).
set -euo pipefail
cd "$(dirname "$0")/corpus"
mkdir -p wave aiff sphere
sox -q -D -R -n -r 8000 -c 1 -b 8 -e unsigned wave/mono8.wav synth 0.002 sine 300
sox -q -D -R -n -r 44100 -c 2 -b 16 wave/stereo16.wav synth 0.0005 sine 300
sox -q -D -R -n -r 16000 -c 1 -b 16 wave/mono16.wav synth 0.001 sine 300
sox -q -D -R -n -r 22050 -c 1 -b 16 aiff/mono16.aiff synth 0.001 sine 300
sox -q -D -R -n -r 11025 -c 2 -b 8 aiff/stereo8.aiff synth 0.001 sine 300
sox -q -D -R -n -r 16000 -c 1 -b 16 sphere/mono.sph synth 0.002 sine 300
# A WAV with an odd-sized LIST chunk before a 40-byte fmt chunk.
{
  printf 'RIFF\x50\x00\x00\x00WAVELIST\x03\x00\x00\x00abc\x00'
  printf 'fmt \x28\x00\x00\x00\x01\x00\x01\x00\x40\x1f\x00\x00\x80\x3e\x00\x00\x02\x00\x10\x00'
  head -c 24 /dev/zero
  printf 'data\x08\x00\x00\x00\x01\x00\x02\x00\x03\x00\x04\x00'
} > wave/chunks.wav
# A SPHERE file with nothing in its header but the signature.
{
  printf 'NIST_1A\n   1024\nend_head\n'
  head -c $((1024 - 25)) /dev/zero | tr '\0' ' '
  for i in $(seq 0 63); do printf "\\x$(printf %02x "$i")"; done
} > sphere/bare.sph
# An AIFF file whose SSND chunk has an offset of 4 bytes.
{
  printf 'FORM\x00\x00\x00\x3a\x41\x49\x46\x46'
  printf 'COMM\x00\x00\x00\x12\x00\x01\x00\x00\x00\x04\x00\x10\x40\x0b\xfa\x00\x00\x00\x00\x00\x00\x00'
  printf 'SSND\x00\x00\x00\x14\x00\x00\x00\x04\x00\x00\x00\x00\xee\xee\xee\xee'
  printf '\x00\x01\x00\x02\x00\x03\x00\x04'
} > aiff/offset.aiff
# Weight files: the energy network with four state units, whole and cut inside its weights
# (needs the built tool: LIPSYNC_CLI=path/to/lipsync-cli).
if [ -n "${LIPSYNC_CLI:-}" ]; then
  mkdir -p weights
  tmp=$(mktemp -d)
  "$LIPSYNC_CLI" energy-data "$tmp/data" --state-units 4
  cp "$tmp/data/Wt16M9fs.dat" weights/energy4.dat
  head -c 100 "$tmp/data/Wt16M9fs.dat" > weights/cut.dat
  rm -rf "$tmp"
fi
