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
