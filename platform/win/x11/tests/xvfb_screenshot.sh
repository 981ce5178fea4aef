#!/usr/bin/env bash
# Runs the demo on a private Xvfb display, takes a screenshot of the root window with
# ImageMagick and compares it with the demo's own headless composition of the screen.
#   xvfb_screenshot.sh <win_demo> <output folder>
set -euo pipefail
demo=$1
out=$2
mkdir -p "$out"
for tool in Xvfb import compare; do
  command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
done
# A display of its own (Xvfb picks the number: runs side by side never share one).
. "$(dirname "$0")/../../../../tools/xvfb/private-display.sh" "$out" 640x480 - -br
n=${DISPLAY#:}
xvfb=$QV_XVFB_PID
trap 'kill $xvfb 2>/dev/null || true' EXIT
QV_PRESENTER=headless QV_SCREEN=640x480 "$demo" --capture "$out/headless.png"
rm -f "$out/ready"
DISPLAY=":$n" QV_PRESENTER=x11 "$demo" --ready "$out/ready" --hold 4000 &
app=$!
for _ in $(seq 100); do [ -e "$out/ready" ] && break; sleep 0.05; done
grep -q x11 "$out/ready" || { echo "demo did not use the x11 presenter"; exit 1; }
sleep 0.5
DISPLAY=":$n" import -window root "$out/x11.png"
wait $app
diff=$(compare -metric AE "$out/headless.png" "$out/x11.png" "$out/diff.png" 2>&1 || true)
echo "differing pixels: $diff"
[ "$diff" = "0" ]
