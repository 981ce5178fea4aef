#!/bin/sh
# Makes the sound files of the engine interface tests (run from anywhere).
set -e
cd "$(dirname "$0")/data"
# Quiet noise, a 440 Hz tone, quiet noise: 0.5 s each, 16 kHz 16-bit mono.
sox -R -D -n -r 16000 -b 16 -c 1 tone-silence.wav synth 0.5 whitenoise vol 0.002 : synth 0.5 sine 440 vol 0.5 : synth 0.5 whitenoise vol 0.002
# A spoken sentence between short pauses, as espeak-ng makes it (22050 Hz).
espeak-ng -v en-us -s 150 -w speech-raw.wav "Hello, we are going to the market today."
sox -R -D speech-raw.wav -b 16 speech.wav pad 0.3 0.3
rm -f speech-raw.wav
