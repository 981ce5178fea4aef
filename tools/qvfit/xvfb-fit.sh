#!/usr/bin/env bash
# The fitting editor as a person meets it on a desktop (a private Xvfb display with openbox,
# real X input through xdotool): the manager frames its window with a title bar; three clicks
# on the sample portrait's eyes and mouth show the eye openings and lip lines found around
# them; the left eye's outer corner dragged outward and Enter make the model, which differs
# from the one made without the drag. Esc leaves at once while nothing is placed. On a
# 3000x2000 photo, where the face is small on the screen, the third click zooms to the face;
# Esc then asks first: No keeps the editor, Yes leaves.
# Screenshots go to OUT-DIR; look at them.
#   xvfb-fit.sh QVFIT TJMTOOL SOURCE-DIR OUT-DIR
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: xvfb-fit.sh QVFIT TJMTOOL SOURCE-DIR OUT-DIR" >&2; exit 2; }
qvfit=$1 tjmtool=$2 src=$3
mkdir -p "$4"
out=$(cd "$4" && pwd)
for tool in xdotool xprop xwininfo import convert openbox; do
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
. "$src/tools/xvfb/desktop.sh" "$work" 1024x768
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data TMPDIR=$work/tmp
export QV_WIN_RENDEZVOUS=$work/rendezvous QV_REGISTRY_DIR=$work/registry
unset QV_PRESENTER
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$TMPDIR" "$QV_REGISTRY_DIR"
shot() { sleep 0.5; import -window root "$out/$1.png"; echo "screenshot: $out/$1.png"; }

# The number of pixels of the found lid and lip lines (in their green) on a screenshot.
green() { convert "$1" -fill black +opaque "#3CE65A" -fill white -opaque "#3CE65A" -format "%[fx:round(mean*w*h)]" info:; }
# Screenshot NAME once the found lines take at least MIN pixels (30 s; finding them takes a
# while on a busy machine); their count in `lines`.
shot_found() {  # NAME MIN
  for _ in $(seq 60); do
    shot "$1"
    lines=$(green "$out/$1.png")
    [ "$lines" -ge "$2" ] && return 0
  done
}

photo=$src/data/faces/astronaut.png
"$qvfit" "$photo" --out "$work/dragged.tjm" > "$work/qvfit.log" 2>&1 &
app=$!
id=$(window_of "^Dovazoz:" "no fitting editor window")
# Framed by the manager as every other window: a title bar above it (the frame's top).
extents=$(xprop -id "$id" _NET_FRAME_EXTENTS 2> /dev/null || true)
top=$(echo "$extents" | sed -n 's/.*= *[0-9]*, *[0-9]*, *\([0-9]*\), *[0-9]*$/\1/p')
echo "fit: frame extents (left, right, top, bottom): ${extents#*= }"
[ -n "$top" ] && [ "$top" -ge 10 ] || fail "the fitting editor's window has no title bar (_NET_FRAME_EXTENTS: $extents)"
eval "$(client_origin "$id")"  # X, Y: the photo's top left on the screen
at() { echo $((X + 2 * $1)) $((Y + 2 * $2)); }  # a small photo is shown twice its size
# the landmarks: the eye on the left of the picture, the other eye, the mouth
for p in "99 103" "158 106" "127 160"; do
  xdotool mousemove $(at $p) click 1
  sleep 0.3
done
# the lid and lip lines found are drawn over the photo (in their green)
shot_found found 60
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

# ---- Esc with nothing placed leaves at once ----
"$qvfit" "$photo" --out "$work/left.tjm" > "$work/qvfit.log" 2>&1 &
app=$!
window_of "^Dovazoz:" "no fitting editor window the second time" > /dev/null
sleep 0.3
xdotool key Escape
ended_with "$app" 0 "qvfit after Esc with nothing placed"
app=
[ -e "$work/left.tjm" ] && fail "Esc made a model"

# ---- A 3000x2000 photo: the small face is zoomed to; Esc asks before the points go ----
# The portrait half as large again, on a large canvas: its face about 100 pixels wide on the
# screen.
convert -size 3000x2000 xc:"#6b7a80" \( "$photo" -resize 150% \) -geometry +1300+800 -composite "$work/big.png"
"$qvfit" "$work/big.png" --out "$work/big.tjm" > "$work/qvfit.log" 2>&1 &
app=$!
id=$(window_of "^Dovazoz:" "no fitting editor window for the large photo")
eval "$(client_origin "$id")"
width=$(xwininfo -id "$id" | sed -n 's/^ *Width: *//p')
[ "$width" = 800 ] || fail "the large photo's window is $width pixels wide, not 800"
# a point of the portrait on the screen: the photo is shown 800/3000 of its size
big_at() { echo $((X + (1300 * 2 + 3 * $1) * 800 / 6000)) $((Y + (800 * 2 + 3 * $2) * 800 / 6000)); }
for p in "99 103" "158 106"; do
  xdotool mousemove $(big_at $p) click 1
  sleep 0.3
done
shot large-photo-two-clicks
xdotool mousemove $(big_at 127 160) click 1
sleep 0.3
xdotool mousemove $((X + 5)) $((Y + 5))  # (the pointer away from the points)
shot_found large-photo-zoomed 250
echo "fit: the found lines take $lines pixels on the screen after the zoom"
[ "$lines" -ge 250 ] || fail "the third click did not zoom to the small face (its lines take $lines pixels)"
xdotool key Escape
window_of "^Dovazoz$" "Esc after three clicks asked nothing" > /dev/null
shot large-photo-leave-question
xdotool key Return  # No, the default: the editor stays
sleep 0.5
kill -0 "$app" 2> /dev/null || fail "No to the question ended the editor"
xdotool windowactivate --sync "$id" 2> /dev/null || true
xdotool key Escape
window_of "^Dovazoz$" "the second Esc asked nothing" > /dev/null
xdotool key shift+Tab space  # from No to Yes, pressed
ended_with "$app" 0 "qvfit after Esc and Yes"
app=
[ -e "$work/big.tjm" ] && fail "leaving made a model"
echo "fit: framed, Esc leaves, the small face zoomed to"
