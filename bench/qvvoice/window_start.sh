#!/usr/bin/env bash
# How long qvvoice takes from its start until its window is on an X display (a private
# Xvfb), over several starts; the aim is under one second. Run on a release build:
#   bench/qvvoice/window_start.sh build/release/bin/qvvoice [runs]
set -euo pipefail
editor=$1
runs=${2:-5}
for tool in Xvfb xwininfo; do
  command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
done
work=$(mktemp -d)
# A display of its own (Xvfb picks the number: runs side by side never share one).
. "$(dirname "$0")/../../tools/xvfb/private-display.sh" "$work" 1100x560
n=${DISPLAY#:}
xvfb=$QV_XVFB_PID
app=
trap 'kill $xvfb 2>/dev/null || true; [ -n "$app" ] && kill $app 2>/dev/null; rm -rf "$work"' EXIT
worst=0
for run in $(seq "$runs"); do
  mkdir -p "$work/root$run"
  start=$(date +%s%N)
  DISPLAY=":$n" QV_PRESENTER=x11 QV_AUDIO=null QV_WIN_RENDEZVOUS="$work/rv$run" \
    "$editor" --data-root "$work/root$run" 2>"$work/editor.log" &
  app=$!
  until DISPLAY=":$n" xwininfo -root -tree 2>/dev/null | grep -q "Parlamo talkwriter"; do
    kill -0 $app 2>/dev/null || { echo "qvvoice ended early:"; cat "$work/editor.log"; exit 1; }
    sleep 0.01
  done
  ms=$((($(date +%s%N) - start) / 1000000))
  echo "run $run: window shown after $ms ms"
  [ $ms -gt $worst ] && worst=$ms
  kill $app; wait $app 2>/dev/null || true
  app=
done
echo "worst: $worst ms (aim: under 1000 ms)"
[ $worst -lt 1000 ]
