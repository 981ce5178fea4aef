#!/usr/bin/env bash
# Runs cntview on the demo panel on a private Xvfb display, hovers, presses, drags the
# slider and opens the drop-down with xdotool, saves a screenshot after each step and checks
# the traced call-backs.
#   xvfb-trace.sh <cntview> <data/skins folder> <output folder>
set -euo pipefail
cntview=$1
skins=$2
out=$3
mkdir -p "$out"
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
done
# A display of its own (Xvfb picks the number: runs side by side never share one).
. "$(dirname "$0")/../xvfb/private-display.sh" "$out" 640x480 - -br
n=${DISPLAY#:}
xvfb=$QV_XVFB_PID
trap 'kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=":$n"
rm -f "$out/ready"
QV_PRESENTER=x11 "$cntview" "$skins/demo.cnt" --profile "$skins/demo.ini" --section demo --trace \
  --ready "$out/ready" --hold 120000 --capture "$out/end.png" --at 11000 >"$out/trace.txt" 2>"$out/stderr.txt" &
app=$!
for _ in $(seq 100); do [ -e "$out/ready" ] && break; sleep 0.05; done
grep -q x11 "$out/ready" || { echo "cntview did not use the x11 presenter"; exit 1; }
# The panel is at (40, 40); children as data/skins/demo.desc places them.
shot() { sleep 0.3; import -window root "$out/$1.png"; }
xdotool mousemove 84 63; shot hover-play
xdotool mousedown 1; shot press-play
xdotool mouseup 1; sleep 0.2
xdotool mousemove 236 63 click 1; shot toggle-mute
xdotool mousemove 57 128 mousedown 1 mousemove 100 128 mousemove 160 128; shot drag-slider
xdotool mouseup 1; sleep 0.2
xdotool mousemove 182 191 click 1; shot open-combo
xdotool mousemove 182 222 click 1; shot chose-combo
# A busy machine may be seconds behind the pointer: give the panel time to see the last choice
# (the trace is flushed line by line), then end it.
for _ in $(seq 300); do grep -q "^OnCntCommand 8 9" "$out/trace.txt" && break; sleep 0.1; done
kill "$app" 2>/dev/null || true
wait $app || true
cat "$out/trace.txt"
for line in "ChildMoveIn 0 PLAY" "ChildClick 0 PLAY" "ChildClick [0-9]* %MUTE" "ChildChange [0-9]* >VOL" \
            "OnCntCommand 8 7" "OnCntCommand 8 9"; do
  grep -q "^$line" "$out/trace.txt" || { echo "no '$line' in the trace"; exit 1; }
done
