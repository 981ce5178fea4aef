#!/usr/bin/env bash
# The album on a private Xvfb display with the X11 presenter: a model album (the bundled
# models) and a card album (cards made here over the bundled pictures), one screenshot each.
#   xvfb-screenshot.sh <albumview> <skins folder> <output folder>
set -euo pipefail
view=$1
skins=$2
out=$3
here=$(cd "$(dirname "$0")/../.." && pwd)
for tool in Xvfb import; do
  command -v "$tool" >/dev/null || { echo "xvfb-screenshot: missing $tool" >&2; exit 1; }
done
mkdir -p "$out"
work=$(mktemp -d)
# A display of its own (Xvfb picks the number: runs side by side never share one).
. "$(dirname "$0")/../xvfb/private-display.sh" "$work" 720x480
n=${DISPLAY#:}
xvfb=$QV_XVFB_PID
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT

# The albums: models in two categories, cards in one.
mkdir -p "$work/models/Faces" "$work/models/Spare" "$work/cards/Greetings"
cp "$here/data/models/astronaut.tjm" "$here/data/models/synthetic.tjm" "$work/models/Faces/"
cp "$here/data/models/synthetic.tjm" "$work/models/Faces/another.tjm"
cp "$here/data/faces/astronaut.png" "$work/cards/Greetings/space.png"
cp "$here/data/faces/synthetic-face.bmp" "$work/cards/Greetings/smile.bmp"
printf '[CardInfo]\nName=Space greeting\nThumbnail=space.png\nContent=c1.cnt\nDescription=A card from orbit\n' \
  >"$work/cards/Greetings/c1.ini"
printf '[CardInfo]\nName=A smile\nThumbnail=smile.bmp\nContent=c2.cnt\nDescription=A smiling face\n' \
  >"$work/cards/Greetings/c2.ini"

shot() {  # name, then albumview's own arguments
  local name=$1
  shift
  DISPLAY=":$n" QV_PRESENTER=x11 QV_DATA_ROOT="$work" "$view" --skins "$skins" --hold 3000 "$@" \
    >"$work/$name.out" 2>"$work/$name.err" &
  local app=$!
  for _ in $(seq 300); do grep -q '^listed' "$work/$name.out" && break; sleep 0.05; done
  grep -q '^listed' "$work/$name.out" || { echo "xvfb-screenshot: $name: $(cat "$work/$name.err")" >&2; exit 1; }
  sleep 1
  DISPLAY=":$n" import -window root "$out/$name.png"
  wait $app || { echo "xvfb-screenshot: $name: albumview failed: $(cat "$work/$name.err")" >&2; exit 1; }
  echo "screenshot: $out/$name.png"
}
shot models --root "$work/models" --type models --category "$work/models/Faces" --select synthetic.tjm
shot cards --root "$work/cards" --type cards --layout album-1.cnt --toolbar toolbar1.cnt
