#!/bin/sh
# Makes the sample models in data/models from the sample photos in data/faces: the built-in
# face placed on each photo by its landmarks, its eye and mouth contours fitted to the openings
# found in the photo, the eyeballs made from the photo's own eyes, and the built-in inner mouth
# in the hue of each photo's lips.
# usage: sh tools/make-sample-models.sh [BUILD-DIR]
set -eu
build=${1:-build/test}
tool="$build/tools/tjmtool/tjmtool"
out=data/models
mkdir -p "$out"
"$tool" make data/faces/synthetic-face.bmp "$out/synthetic.tjm" \
  --eyes 96.7,113.9,155.7,113.9 --mouth 126.2,179.9
"$tool" make data/faces/astronaut.png "$out/astronaut.tjm" \
  --eyes 99,103.5,158,106.5 --mouth 127,160
"$tool" validate "$out/synthetic.tjm" "$out/astronaut.tjm"
