#!/usr/bin/env bash
# The fitting editor as a person meets it on a desktop (a private Xvfb display with openbox,
# real X input through xdotool): three clicks on the sample portrait's eyes and mouth show
# the eye openings and lip lines found around them; the left eye's outer corner dragged
# outward and Enter make the model, which differs from the one made without the drag.
# Screenshots go to OUT-DIR; look at them.
#   xvfb-fit.sh QVFIT TJMTOOL SOURCE-DIR OUT-DIR
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: xvfb-fit.sh QVFIT TJMTOOL SOURCE-DIR OUT-DIR" >&2; exit 2; }
qvfit=$1 tjmtool=$2 src=$3
mkdir -p "$4"
out=$(cd "$4" && pwd)
for tool in xdotool xprop import openbox; do
  command -v "$tool" > /dev/null || { echo "fit: $tool is missing (bash tools/install-deps.sh)" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/fit-XXXXXX")
QV_XVFB_PID= QV_WM_PID= app=
cleanup() {
  [ -n "$app" ] && kill "$app" 2> /dev/null
  [ -n "$QV_WM_PID" ] && kill "$QV_WM_PID" 2> /dev/null
  [ -n "$QV_XVFB_PID" ] && kill "$QV_XVFB_PID" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "fit: $*" >&2
  [ -s "$work/qvfit.log" ] && sed "s|^|  qvfit: |" "$work/qvfit.log" >&2
  import -window root "$out/failure.png" 2> /dev/null || true
  exit 1
}
. "$src/tools/xvfb/desktop.sh" "$work" 800x600
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data TMPDIR=$work/tmp
export QV_WIN_RENDEZVOUS=$work/rendezvous QV_REGISTRY_DIR=$work/registry
unset QV_PRESENTER
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$TMPDIR" "$QV_REGISTRY_DIR"
shot() { sleep 0.5; import -window root "$out/$1.png"; echo "screenshot: $out/$1.png"; }

photo=$src/data/faces/astronaut.png
"$qvfit" "$photo" --out "$work/dragged.tjm" > "$work/qvfit.log" 2>&1 &
app=$!
id=
for _ in $(seq 200); do
  id=$(xdotool search --onlyvisible --name "Dovazoz" 2> /dev/null | head -1 || true)
  [ -n "$id" ] && break
  sleep 0.1
done
[ -n "$id" ] || fail "no fitting editor window"
eval "$(xdotool getwindowgeometry --shell "$id")"  # X, Y: the photo's top left on the screen
at() { echo $((X + 2 * $1)) $((Y + 2 * $2)); }  # a small photo is shown twice its size
# the landmarks: the eye on the left of the picture, the other eye, the mouth
for p in "99 103" "158 106" "127 160"; do
  xdotool mousemove $(at $p) click 1
  sleep 0.3
done
shot found
# the lid and lip lines found are drawn over the photo (in their green)
lines=$(convert "$out/found.png" -fill black +opaque "#3CE65A" -fill white -opaque "#3CE65A" -format "%[fx:round(mean*w*h)]" info:)
[ "$lines" -ge 60 ] || fail "the found lid and lip lines are not drawn after the third click ($lines pixels)"
# the left eye's outer corner (found at about (92, 104) on this portrait) four pixels out
xdotool mousemove $(at 92 104) mousedown 1 mousemove $(at 90 104) mousemove $(at 88 104) mouseup 1
shot dragged
xdotool key Return
ended_with "$app" 0 "qvfit after Enter"
app=
"$tjmtool" validate "$work/dragged.tjm" > /dev/null || fail "the saved model is not sound"
"$tjmtool" make "$photo" "$work/found.tjm" --eyes 99,103,158,106 --mouth 127,160 || fail "tjmtool make failed"
cmp -s "$work/dragged.tjm" "$work/found.tjm" && fail "the dragged corner did not change the model"
echo "fit: the model saved after the drag differs from the one made without it"
