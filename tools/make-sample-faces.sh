#!/bin/sh
# Makes the sample faces in data/faces: the painted synthetic faces with their eyeball and
# inner-mouth pictures (facephotos), and the astronaut portrait cropped to 256 x 256 from
# Debian's python3-skimage package (downloaded, unpacked, never installed).
# usage: sh tools/make-sample-faces.sh [BUILD-DIR]
set -eu
build=${1:-build/test}
out=data/faces
mkdir -p "$out"
"$build/tools/facerender/facephotos" "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get download python3-skimage >/dev/null 2>&1 && dpkg-deb -x python3-skimage_*.deb x)
# ImageMagick's own tool under the system's picture policy (platform/image/policy.xml)
MAGICK_CONFIGURE_PATH=$(pwd)/platform/image convert "$work/x/usr/lib/python3/dist-packages/skimage/data/astronaut.png" \
  -crop 200x200+125+20 +repage -resize 256x256 -strip "$out/astronaut.png"
