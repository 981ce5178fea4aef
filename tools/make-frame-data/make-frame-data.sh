#!/usr/bin/env bash
# Makes the sample picture frames and the messenger's skins:
#   frame/root.ini, frame/classic/_info_.ini and two frames f1, f2 (N.cnt, N.ini [FrameInfo],
#   N.jpg the picture, N_r.jpg the layout's second picture, N_m.jpg the mask, N_s.jpg the
#   thumbnail, N.rgn the window shape), content/2_m.bmp (the messenger's frame-area shape),
#   content/2.cnt, 2-1.cnt, 2-4.cnt with their bitmaps, and qvzoui-messenger.ini (their
#   text sections for qvzoui.ini), and parlamo_frame.url (the choose-frame page's web link).
# Layouts are drawn by skingen, pictures by ImageMagick, shapes by frameregion (the panel
# library's region writer). The same inputs always give the same bytes.
# Usage: make-frame-data.sh BUILD-DIR OUT-DIR   (the build stages into its install folder)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
build=$(cd "${1:?usage: make-frame-data.sh BUILD-DIR OUT-DIR}" && pwd)
out=${2:?usage: make-frame-data.sh BUILD-DIR OUT-DIR}
skingen=$build/tools/skingen/skingen
frameregion=$build/tools/make-frame-data/frameregion
for tool in "$skingen" "$frameregion"; do
  [ -x "$tool" ] || { echo "make-frame-data: $tool is missing (build it first)" >&2; exit 1; }
done
command -v convert > /dev/null || { echo "make-frame-data: ImageMagick's convert is missing" >&2; exit 1; }
export MAGICK_CONFIGURE_PATH=$src/platform/image
work=$(mktemp -d "${TMPDIR:-/tmp}/make-frame-data-XXXXXX")
trap 'rm -rf "$work"' EXIT
made=$work/made
frames=$made/frame/classic
content=$made/content
mkdir -p "$frames" "$content"
# Every picture file gets this last-write time, which the region caches carry.
stamp=200001010000.00
# (the last argument is the output)
bmp() { convert "${@:1:$#-1}" -type TrueColor -define bmp:format=bmp3 -compress None "${@: -1}"; }
jpg() { convert "${@:1:$#-1}" -strip -sampling-factor 1x1 -quality 92 "${@: -1}"; }

# Sets a layout's two picture names (12-byte fields at offsets 48 and 60).
set_pictures() {  # cnt first second
  python3 - "$1" "$2" "$3" <<'PY'
import sys
path, first, second = sys.argv[1], sys.argv[2], sys.argv[3]
data = bytearray(open(path, 'rb').read())
for offset, name in ((48, first), (60, second)):
    field = name.encode('ascii')
    assert len(field) <= 12
    data[offset:offset + 12] = field + b'\0' * (12 - len(field))
open(path, 'wb').write(bytes(data))
PY
}

# frame N TITLE NAME DRAW-ART DRAW-SHAPE DRAW-MASK
frame() {
  local n=$1 title=$2 name=$3 art=$4 shape=$5 mask=$6
  "$skingen" "$here/desc/$n.desc" "$work" > /dev/null
  # The window shape: white inside, black outside.
  bmp "$work/${n}_bg.bmp" -fill black -colorize 100 -fill white -draw "$shape" "$work/${n}_shape.bmp"
  # The picture: the frame drawn over the layout's background, black outside the shape.
  eval "bmp \"\$work/${n}_bg.bmp\" -stroke none $art \"\$work/${n}_art.bmp\""
  jpg "$work/${n}_art.bmp" "$work/${n}_shape.bmp" -compose Multiply -composite "$frames/$n.jpg"
  jpg "$work/${n}_fc.bmp" "$frames/${n}_r.jpg"
  jpg "$work/${n}_bg.bmp" -fill black -colorize 100 -fill white -draw "$mask" -blur 0x1.5 "$frames/${n}_m.jpg"
  jpg "$frames/$n.jpg" -resize 64x70 "$frames/${n}_s.jpg"
  cp "$work/$n.cnt" "$frames/$n.cnt"
  set_pictures "$frames/$n.cnt" "$n" "${n}_r"
  touch -t $stamp "$frames/$n.jpg"
  "$frameregion" "$work/${n}_shape.bmp" "$frames/$n.jpg"
  printf '[FrameInfo]\r\nName=%s\r\nThumbnail=%s_s.jpg\r\nContent=%s.cnt\r\nImage=.jpg\r\nRgn=%s.rgn\r\nMask=%s_m.jpg\r\nDefaultFont=DejaVu Sans||140||1||16777215||3355443||1\r\nLink=\r\nDescription=%s\r\nctitle_text=%s\r\n' \
    "$name" "$n" "$n" "$n" "$n" "$name, a sample frame" "$title" > "$frames/$n.ini"
}

frame f1 "With love" "Golden oval" \
  "-fill none -stroke '#8A6420' -strokewidth 12 -draw 'roundrectangle 6,6 249,273 26,26' -stroke '#C9A24A' -strokewidth 4 -draw 'ellipse 128,122 92,108 0,360' -stroke none -fill '#3A3040' -draw 'ellipse 128,122 88,104 0,360'" \
  "roundrectangle 0,0 255,279 30,30" \
  "ellipse 128,122 86,102 0,360"
frame f2 "Hello there" "Blue arch" \
  "-fill none -stroke '#24466E' -strokewidth 12 -draw 'path \"M 6,273 L 6,128 A 122,122 0 0,1 249,128 L 249,273 Z\"' -stroke none -fill '#283848' -draw 'path \"M 40,232 L 40,130 A 88,88 0 0,1 216,130 L 216,232 Z\"'" \
  "path 'M 0,279 L 0,128 A 128,128 0 0,1 255,128 L 255,279 Z'" \
  "path 'M 44,228 L 44,130 A 84,84 0 0,1 212,130 L 212,228 Z'"
printf '[CategoryInfo]\r\nName=Classic\r\nOrder=0\r\n' > "$frames/_info_.ini"
printf '[Root]\r\nName=Frames\r\n' > "$made/frame/root.ini"
# The choose-frame page's web link (as the card module's links of the other choice pages).
printf '[InternetShortcut]\r\nURL=https://www.example.org/talkinghead/frame/\r\n' > "$made/parlamo_frame.url"

# The messenger's skins (skin names are letters and digits: "21" becomes "2-1") and its
# frame-area shape (a rounded 256 x 280 area, black outside), with their text sections.
: > "$made/qvzoui-messenger.ini"
for skin in "2 2 QVZOMessangerMain" "21 2-1 QVZOMsg_Frame" "24 2-4 QVZOMsg_Format"; do
  set -- $skin
  "$skingen" "$here/desc/$2.desc" "$work" > /dev/null
  cp "$work/$1.cnt" "$content/$2.cnt"
  cp "$work/$1_bg.bmp" "$content/$2_bg.bmp"
  cp "$work/$1_fc.bmp" "$content/$2_fc.bmp"
  set_pictures "$content/$2.cnt" "$2_bg" "$2_fc"
  { sed "s/^\[$1\]/[$3]/" "$work/$1.ini"; echo; } >> "$made/qvzoui-messenger.ini"
done
bmp "$work/f1_bg.bmp" -fill black -colorize 100 -fill white -draw "roundrectangle 0,0 255,279 30,30" "$content/2_m.bmp"
find "$made" -type f -exec touch -t $stamp {} +
mkdir -p "$out"
cp -pR "$made"/. "$out"/
