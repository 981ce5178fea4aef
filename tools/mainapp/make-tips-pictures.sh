#!/usr/bin/env bash
# Draws the pictures of the Tip of the day (data/mainapp/tips/tip<N>.png, 160 by 120) with
# ImageMagick: flat shapes only, no text, no input files, so that the same ImageMagick
# makes the same bytes (no time chunks, no profiles).
#   sh tools/mainapp/make-tips-pictures.sh [OUT-DIR]
set -euo pipefail
out=${1:-data/mainapp/tips}
mkdir -p "$out"
back='#224049'
skin='#E8C4A0'
light='#BDE4EF'
warm='#E8B84A'
dark='#102028'

picture() {  # NAME DRAW-ARGUMENTS...
  local name=$1
  shift
  convert -size 160x120 "xc:$back" "$@" -strip -define png:exclude-chunks=date,time,tIME \
    -define png:color-type=2 -define png:bit-depth=8 "PNG24:$out/$name.png"
}
face() {  # the head, eyes and mouth at a centre into the array FACE; MOUTH is the mouth's height
  local cx=$1 cy=$2 mouth=$3
  FACE=(-fill "$skin" -draw "ellipse $cx,$cy 34,44 0,360"
        -fill "$dark" -draw "circle $((cx - 13)),$((cy - 10)) $((cx - 9)),$((cy - 10))"
        -draw "circle $((cx + 13)),$((cy - 10)) $((cx + 17)),$((cy - 10))"
        -fill '#A03030' -draw "ellipse $cx,$((cy + 18)) 12,$mouth 0,360")
}

# 0: a photo becomes a talking face (a frame, the face with its mouth open).
face 80 62 7
picture tip0 -stroke "$light" -strokewidth 3 -fill none -draw "rectangle 30,8 130,112" -stroke none "${FACE[@]}"
# 1: the three clicks of the fitting editor (eyes and mouth marked).
face 80 60 3
picture tip1 "${FACE[@]}" -stroke "$warm" -strokewidth 3 -fill none \
  -draw "circle 67,50 67,58" -draw "circle 93,50 93,58" -draw "circle 80,78 80,86"
# 2: a card with a face on it (send a card).
picture tip2 -fill "$light" -draw "roundrectangle 18,14 142,106 8,8" -fill "$warm" \
  -draw "polygon 18,14 80,60 142,14" -fill "$back" -draw "circle 120,86 120,96"
# 3: a microphone (record your voice).
picture tip3 -fill "$light" -draw "roundrectangle 66,14 94,70 14,14" -fill none -stroke "$light" -strokewidth 4 \
  -draw "arc 54,40 106,86 0,180" -draw "line 80,86 80,104" -draw "line 62,104 98,104"
# 4: typed text spoken (lines of text and a speech balloon).
picture tip4 -fill "$light" -draw "roundrectangle 14,14 146,78 12,12" -draw "polygon 40,76 34,104 62,76" \
  -fill "$back" -draw "rectangle 28,30 132,36" -draw "rectangle 28,46 118,52" -draw "rectangle 28,62 96,66"
# 5: a movie (frames on a film strip).
picture tip5 -fill "$dark" -draw "rectangle 10,24 150,96" -fill "$light" \
  -draw "rectangle 22,38 58,82" -draw "rectangle 62,38 98,82" -draw "rectangle 102,38 138,82" \
  -fill "$warm" -draw "rectangle 14,28 20,34" -draw "rectangle 14,86 20,92" -draw "rectangle 140,28 146,34" \
  -draw "rectangle 140,86 146,92"
# 6: the album (folders of models and scripts).
picture tip6 -fill "$warm" -draw "polygon 20,30 60,30 68,40 140,40 140,100 20,100" -fill "$light" \
  -draw "rectangle 30,50 60,90" -draw "rectangle 66,50 96,90" -draw "rectangle 102,50 132,90"
# 7: help (a question mark drawn with shapes).
picture tip7 -fill none -stroke "$light" -strokewidth 10 -draw "arc 56,16 104,64 180,450" \
  -draw "line 80,64 80,80" -stroke none -fill "$light" -draw "circle 80,98 80,104"
