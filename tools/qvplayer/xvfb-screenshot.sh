#!/usr/bin/env bash
# Plays a model with typed text in an X11 window on a private Xvfb display and saves a
# screenshot of the display taken while the head speaks.
#   xvfb-screenshot.sh <qvplayer> <model.tjm> <output.png> [text]
set -euo pipefail
player=$1
model=$2
out=$3
text=${4:-"Hello, I am a talking head."}
for tool in Xvfb import; do
  command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
done
work=$(mktemp -d)
# A display of its own (Xvfb picks the number: runs side by side never share one).
. "$(dirname "$0")/../xvfb/private-display.sh" "$work" 640x480
n=${DISPLAY#:}
xvfb=$QV_XVFB_PID
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
DISPLAY=":$n" QV_PRESENTER=x11 QV_AUDIO=${QV_AUDIO:-null} "$player" "$model" --say "$text" --ready "$work/ready" &
app=$!
for _ in $(seq 100); do [ -e "$work/ready" ] && break; sleep 0.05; done
grep -q x11 "$work/ready" || { echo "qvplayer did not use the x11 presenter"; exit 1; }
sleep 1.2
DISPLAY=":$n" import -window root "$out"
wait $app
echo "screenshot: $out"
