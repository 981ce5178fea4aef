#!/usr/bin/env bash
# A frame package made by the export control's ExportFrame (through qvdispatch) with the
# sample frame f1 runs headless with the silent sound output: stillplayer plays the script
# to its end, the package exits 0 and the temporary folder is left empty.
# Usage: frame-package.sh QVDISPATCH LIBQVPACK STAGED-DATA-DIR SOURCE-DIR
set -euo pipefail
qvdispatch=$1 qvpack=$2 staged=$3 src=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/frame-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "frame package: $*" >&2; exit 1; }
mkdir -p "$work/root/share" "$work/tmp" "$work/out"
ln -s "$staged" "$work/root/share/talkinghead"
export XDG_RUNTIME_DIR= TMPDIR=$work/tmp
q() { "$qvdispatch" --data-root "$work/root" "$@"; }
q register "$qvpack" > /dev/null || fail "cannot register $qvpack"
frame=$staged/frame/classic
result=$(q create "{93672F50-731D-4092-B590-E22241B9FDA8}" put "TjmName=$src/data/models/astronaut.tjm" \
  put "TpsName=$src/data/samples/greeting.tps" put "ContentName=$frame/f1.cnt" put "RegionName=$frame/f1.rgn" \
  put "MaskName=$frame/f1_m.jpg" put "ImageType=.jpg" put "FontName=DejaVu Sans" put FPScale=1.25 put FPRotate=5 \
  put AutoPlay=1 call ExportFrame "$work/out/frame.exe") || fail "qvdispatch failed"
[ "$result" = "1" ] || fail "ExportFrame answered '$result'"
(cd "$work/out" && env -u DISPLAY QV_AUDIO=null QV_PRESENTER=headless ./frame.exe) || fail "the package ended with $?"
leftover=$(ls -A "$work/tmp")
[ -z "$leftover" ] || fail "the temporary folder keeps: $leftover"
echo "frame package played and left nothing"

# The frame's texts (its title "With love" in f1.ini) travel with it: a package whose
# player draws one frame of the play shows what the player shows in the frame's own
# folder, and that differs from the frame without its ini.
capture=(--capture "$work/out/package.png" --at 1000)
mkdir -p "$work/croot/share/talkinghead" "$work/ref"
for entry in "$staged"/*; do ln -s "$entry" "$work/croot/share/talkinghead/"; done
rm "$work/croot/share/talkinghead/stillplayer.exe"
player=$(readlink -f "$staged/stillplayer.exe")
printf '#!/bin/sh\ncp _qvzopk.ini "%s/ref/"\nexec "%s" "$@" %s %s %s %s\n' "$work" "$player" "${capture[@]}" \
  > "$work/croot/share/talkinghead/stillplayer.exe"
chmod +x "$work/croot/share/talkinghead/stillplayer.exe"
c() { "$qvdispatch" --data-root "$work/croot" "$@"; }
c register "$qvpack" > /dev/null || fail "cannot register $qvpack in the second data root"
result=$(c create "{93672F50-731D-4092-B590-E22241B9FDA8}" put "TjmName=$src/data/models/astronaut.tjm" \
  put "TpsName=$src/data/samples/greeting.tps" put "ContentName=$frame/f1.cnt" put "RegionName=$frame/f1.rgn" \
  put "MaskName=$frame/f1_m.jpg" put "ImageType=.jpg" put "FontName=DejaVu Sans" put FPScale=1.25 put FPRotate=5 \
  call ExportFrame "$work/out/shot.exe") || fail "qvdispatch failed for the capturing package"
[ "$result" = "1" ] || fail "ExportFrame answered '$result' for the capturing package"
(cd "$work/out" && env -u DISPLAY QV_AUDIO=null QV_PRESENTER=headless ./shot.exe) || fail "the capturing package ended with $?"
[ -s "$work/out/package.png" ] || fail "the package's player drew nothing"
cp "$frame"/f1* "$work/ref/"
ref() { (cd "$work/ref" && env -u DISPLAY QV_AUDIO=null QV_PRESENTER=headless "$player" _qvzopk.ini \
  "$src/data/models/astronaut.tjm" "$src/data/samples/greeting.tps" --capture "$1" --at 1000); }
ref "$work/out/frame.png" || fail "the player cannot draw the frame in its own folder"
cmp -s "$work/out/package.png" "$work/out/frame.png" || fail "the package's frame differs from the frame in its own folder"
rm "$work/ref/f1.ini"
ref "$work/out/untitled.png" || fail "the player cannot draw the frame without its ini"
! cmp -s "$work/out/frame.png" "$work/out/untitled.png" || fail "the frame's texts do not show"
echo "the package's frame shows its texts"
