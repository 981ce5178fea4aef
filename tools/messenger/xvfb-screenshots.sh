#!/usr/bin/env bash
# The messenger on a private Xvfb display with the X11 presenter, driven by a UI script with
# a fresh home: the page with its frame, the format dialog over it, and (through
# tools/frameplayer/xvfb-screenshot.sh) stillplayer playing the sample frame.
#   xvfb-screenshots.sh <build folder> <output folder>
# Writes page.png, format.png and stillplayer.png into the output folder.
set -euo pipefail
build=$(realpath "$1")
mkdir -p "$2"
out=$(realpath "$2")
here=$(cd "$(dirname "$0")/../.." && pwd)
main=$build/mainapp/QVZOMain
data=$build/share/talkinghead
for tool in Xvfb import; do
  command -v "$tool" >/dev/null || { echo "xvfb-screenshots: missing $tool" >&2; exit 1; }
done
[ -x "$main" ] || { echo "xvfb-screenshots: $main is missing (build it first)" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/messenger-shots-XXXXXX")
trap 'kill ${QV_XVFB_PID:-} 2>/dev/null || true; rm -rf "$work"' EXIT
. "$here/tools/xvfb/private-display.sh" "$work" 1024x768 $((200 + $$ % 50))

mkdir -p "$work/home/Documents" "$work/tmp" "$work/registry"
# (the tip of the day switched off: its dialog would take the screenshots)
mkdir -p "$work/home/.config/talkinghead"
printf '[Config]\nStartUp=0\n' > "$work/home/.config/talkinghead/qvzotips.ini"
# A registry of its own, with the export control the page hosts.
export QV_REGISTRY_DIR=$work/registry
"$build/tools/qvdispatch/qvdispatch" register "$build/exportcontrol/libQvPack.so" > /dev/null
cat > "$work/shots.ui" <<SCRIPT
page 2
wait 1500
shot $out/page.png
click Format
shot $out/format.png
click cancel
page 0
quit
SCRIPT
status=0
QV_PRESENTER=x11 QV_AUDIO=null HOME=$work/home TMPDIR=$work/tmp QV_WIN_RENDEZVOUS=$work/rendezvous \
  "$main" --ui-script "$work/shots.ui" 2> "$work/main.log" || status=$?
[ "$status" -eq 0 ] || { echo "xvfb-screenshots: the program ended with $status: $(tail -3 "$work/main.log")" >&2; exit 1; }
echo "screenshot: $out/page.png"
echo "screenshot: $out/format.png"
bash "$here/tools/frameplayer/xvfb-screenshot.sh" "$build/tools/stillplayer/stillplayer" "$data/frame/classic" \
  "$data/models/astronaut.tjm" "$here/data/samples/greeting.tps" "$out/stillplayer.png"
