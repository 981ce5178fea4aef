#!/usr/bin/env bash
# The windowed voice editor on a private Xvfb display with the X11 presenter: imports a
# voice, selects a part of it and saves a screenshot of the display while the window shows.
#   xvfb-screenshot.sh <voxbench-cli> <speech.wav> <output.png>
set -euo pipefail
cli=$1
speech=$2
out=$3
for tool in Xvfb import; do
  command -v "$tool" >/dev/null || { echo "xvfb-screenshot: missing $tool" >&2; exit 1; }
done
work=$(mktemp -d)
# A display of its own (Xvfb picks the number: runs side by side never share one).
. "$(dirname "$0")/../xvfb/private-display.sh" "$work" 1024x480
n=${DISPLAY#:}
xvfb=$QV_XVFB_PID
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
DISPLAY=":$n" QV_PRESENTER=x11 QV_AUDIO=${QV_AUDIO:-null} QV_DATA_ROOT="$work" \
  "$cli" --window 900x320 import "$speech" --no-lipsync select 500 1500 hold 4000 >"$work/out" 2>"$work/err" &
app=$!
# The selection is reported once the window holds the voice.
for _ in $(seq 200); do grep -q '^UpdateStatus 500 1500' "$work/out" && break; sleep 0.05; done
grep -q '^UpdateStatus 500 1500' "$work/out" || { echo "xvfb-screenshot: the editor did not select: $(cat "$work/err")" >&2; exit 1; }
sleep 1
DISPLAY=":$n" import -window root "$out"
wait $app || { echo "xvfb-screenshot: voxbench-cli failed: $(cat "$work/err")" >&2; exit 1; }
echo "screenshot: $out"
