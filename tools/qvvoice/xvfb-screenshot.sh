#!/usr/bin/env bash
# Starts the script editor on a voice in an X11 window on a private Xvfb display and saves
# a screenshot of the display once the voice is in (the window's title names it).
#   xvfb-screenshot.sh <qvvoice> <voice.wav> <output.png>
set -euo pipefail
editor=$1
voice=$2
out=$3
for tool in Xvfb import xwininfo; do
  command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
done
work=$(mktemp -d)
# A display of its own (Xvfb picks the number: runs side by side never share one).
. "$(dirname "$0")/../xvfb/private-display.sh" "$work" 1100x560
n=${DISPLAY#:}
xvfb=$QV_XVFB_PID
app=
trap 'kill $xvfb 2>/dev/null || true; [ -n "$app" ] && kill $app 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/root"
name=$(basename "$voice")
DISPLAY=":$n" QV_PRESENTER=x11 QV_AUDIO=${QV_AUDIO:-null} QV_WIN_RENDEZVOUS="$work/rv" \
  "$editor" --data-root "$work/root" "$voice" 2>"$work/editor.log" &
app=$!
# (The tree is read whole before it is searched: "grep -q" would end at the first match and,
# under pipefail, the writer's broken pipe would count as no match.)
opened() { local tree; tree=$(DISPLAY=":$n" xwininfo -root -tree 2>/dev/null) && [[ $tree == *"$name (not saved)"* ]]; }
for _ in $(seq 600); do
  opened && break
  kill -0 $app 2>/dev/null || { echo "qvvoice ended early:"; cat "$work/editor.log"; exit 1; }
  sleep 0.1
done
opened || { echo "the voice did not open"; exit 1; }
sleep 0.5
DISPLAY=":$n" import -window root "$out"
echo "screenshot: $out"
