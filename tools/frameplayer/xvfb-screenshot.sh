#!/usr/bin/env bash
# Plays a sample frame with a model and a script in stillplayer's shaped window on a private
# Xvfb display (grey background) and saves a screenshot taken while the head speaks.
#   xvfb-screenshot.sh <stillplayer> <frame-folder> <model.tjm> <script.tps> <output.png>
# The frame folder holds f1.cnt, f1.jpg, f1_m.jpg, f1.rgn (the staged share/talkinghead/frame/classic).
set -euo pipefail
player=$(realpath "$1") frame=$(realpath "$2") model=$(realpath "$3") script=$(realpath "$4") out=$5
for tool in Xvfb import xsetroot; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
work=$(mktemp -d)
# A display of its own (Xvfb picks the number: runs side by side never share one).
. "$(dirname "$0")/../xvfb/private-display.sh" "$work" 480x400
n=${DISPLAY#:}
xvfb=$QV_XVFB_PID
trap 'kill $app 2>/dev/null || true; kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
app=
DISPLAY=":$n" xsetroot -solid '#707070'
cp "$frame"/f1* "$work"/
printf '[info]\ncontent=f1.cnt\nrgn=f1.rgn\nmask=f1_m.jpg\nimage=.jpg\nfontname=DejaVu Sans\nfontsize=140\nfontstyle=1\nforeground=4210752\ntransparent=1\nFP_ROTATE=-8.0\nFP_SCALE=1.1\nFP_TRANSLATEX=0\nFP_TRANSLATEY=4\n' > "$work/_qvzopk.ini"
# The player is stopped by a signal, so its temporary folder goes with the work folder.
mkdir "$work/tmp"
(cd "$work" && DISPLAY=":$n" TMPDIR="$work/tmp" QV_PRESENTER=x11 QV_AUDIO=${QV_AUDIO:-null} exec "$player" /p _qvzopk.ini "$model" "$script") &
app=$!
sleep ${SHOT_DELAY:-2.5}
DISPLAY=":$n" import -window root "$out"
kill $app 2>/dev/null || true
wait $app 2>/dev/null || true
echo "screenshot: $out"
