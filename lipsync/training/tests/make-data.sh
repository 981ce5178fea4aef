#!/bin/sh
# Makes the two clips of the trained-network end-to-end tests (run from anywhere): short
# sentences by espeak-ng voices that the networks never saw in training, one as 22050 Hz
# (the engine resamples it to 16000 Hz) and one as 8000 Hz, padded with 0.3 s of silence.
set -e
cd "$(dirname "$0")/data"
espeak-ng -v en-029 -s 150 -w raw.wav "Please call Stella and bring the big blue box."
sox -R -D raw.wav -b 16 -c 1 -r 22050 clip-22k.wav pad 0.3 0.3
espeak-ng -v en-gb-scotland -s 150 -w raw.wav "Six thin children were reading a good book by the window."
sox -R -D raw.wav -b 16 -c 1 -r 8000 clip-8k.wav pad 0.3 0.3
rm -f raw.wav
