#!/usr/bin/env bash
# The card page on a private Xvfb display with the X11 presenter, driven by a UI script: the
# page with a card, a model and a script chosen and three texts typed, and the choose-card
# page over it, and the image-preview dialog of "Create a model from a picture file".
# Look at them.
#   xvfb-screenshot.sh <QVZOMain> <out-dir>
set -euo pipefail
main=$1
out=$2
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'kill ${QV_XVFB_PID:-} 2>/dev/null || true; rm -rf "$work"' EXIT
. "$(dirname "$0")/../xvfb/private-display.sh" "$work" 1280x800 93
export QV_PRESENTER=x11 QV_AUDIO=${QV_AUDIO:-null} HOME=$work/home QV_WIN_RENDEZVOUS=$work/rendezvous
export TMPDIR=$work/tmp
mkdir -p "$HOME/Documents" "$TMPDIR"
# (a user who switched the Tip of the day off)
mkdir -p "$HOME/.config/talkinghead"
printf '[Config]\nStartUp=0\n' > "$HOME/.config/talkinghead/qvzotips.ini"
# A picture where the image dialog starts, so its list shows one.
mkdir -p "$HOME/Documents/Parlamo Model"
cp "$(dirname "$0")/../../data/faces/synthetic-face.bmp" "$HOME/Documents/Parlamo Model/face.bmp"
bin=$(cd "$(dirname "$main")" && pwd)
. "$(dirname "$0")/../mainapp/private-registry.sh" "$bin" "$work"
cat > "$work/steps.ui" <<UI
page 1
wait 1000
click chCard
wait 800
select Seasons
wait 500
shot $out/card-choose.png
select "Sunny greetings"
click ok
click chTjm
select astronaut
click Ok
click chTps
select greeting
click Ok
type Receiver " Anna"
type Content "\nSee you soon."
type Sender " and Tom"
wait 1500
shot $out/card-page.png
click chTjm
click Create
click @1hd
click ok
shot $out/image-preview.png
quit
UI
status=0
"$main" --trace --ui-script "$work/steps.ui" 2> "$work/trace.log" || status=$?
if [ "$status" -ne 0 ]; then
  echo "xvfb-screenshot: the main program ended with status $status" >&2
  sed 's/^/  trace: /' "$work/trace.log" >&2
  exit 1
fi
for shot in card-choose card-page image-preview; do echo "screenshot: $out/$shot.png"; done
