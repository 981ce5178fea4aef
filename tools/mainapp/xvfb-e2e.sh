#!/usr/bin/env bash
# The main program end to end on a private Xvfb display, driven with xdotool: the main page
# with the speaking face (Enter), a module page and back (Esc), the create-model page (IMAGE),
# More then Home, a second start handing over, then CLOSE on a page and Yes end it with 0. Screenshots go to OUT-DIR; look
# at them.
#   xvfb-e2e.sh <QVZOMain> <out-dir>
set -euo pipefail
main=$1
out=$2
for tool in Xvfb xdotool import; do
  command -v "$tool" > /dev/null || { echo "missing $tool (apt-get install xvfb xdotool imagemagick)"; exit 1; }
done
mkdir -p "$out"
work=$(mktemp -d)
n=91
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb=$!
app=
trap '[ -n "$app" ] && kill $app 2>/dev/null; kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
export DISPLAY=":$n" QV_PRESENTER=x11 QV_AUDIO=${QV_AUDIO:-null} HOME=$work/home QV_WIN_RENDEZVOUS=$work/rendezvous
mkdir -p "$HOME"
fail() { echo "e2e: $*" >&2; sed 's/^/  trace: /' "$work/trace.log" >&2; exit 1; }
expect() {  # LINE WHAT: waits up to 10 s for a trace line
  for _ in $(seq 100); do grep -qx "$1" "$work/trace.log" && return 0; sleep 0.1; done
  fail "$2"
}
shot() { sleep "${2:-0.6}"; import -window root "$out/$1.png"; echo "screenshot: $out/$1.png"; }

"$main" --trace --ready "$work/ready" 2> "$work/trace.log" &
app=$!
for _ in $(seq 200); do [ -s "$work/ready" ] && break; sleep 0.1; done
grep -q x11 "$work/ready" || fail "the main page never showed on the x11 presenter"
window=$(xdotool search --name "Parlamo v3.0 Zolan Edition" | head -1)
[ -n "$window" ] || fail "no main window"
eval "$(xdotool getwindowgeometry --shell "$window")"  # X, Y
click() { xdotool mousemove $((X + $1)) $((Y + $2)); sleep 0.4; xdotool click 1; }

xdotool key --window "$window" Return  # the face speaks
shot 1-main-speaking 2.0
click 124 82  # ECARD: the card page (not built yet)
expect "switch 0 -> 1" "ECARD did not open the card page"
shot 2-card-page
xdotool key --window "$window" Escape
expect "switch 1 -> 0" "Esc did not lead back"
shot 3-back-home
click 124 210  # IMAGE: the create-model page
expect "switch 0 -> 3" "IMAGE did not open the create-model page"
shot 4-create-model-page
click 470 16  # its MORE: the main menu, then Home
shot 5-more-menu 1.0
xdotool key Down Return
expect "switch 3 -> 0" "Home in the main menu did not lead back"
"$main" --trace 2> "$work/second.log" || fail "the second start ended with $?"
grep -q "^hand over 2$" "$work/second.log" || fail "the second start did not hand over"
shot 6-after-second-start 0.3
click 124 210
expect "switch 0 -> 3" "IMAGE did not open the create-model page again"
click 616 16  # CLOSE on a page: the question, answered Yes (its default)
shot 7-exit-question 1.0
xdotool key Return
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
wait "$app" && status=0 || status=$?
app=
[ "$status" -eq 0 ] || fail "the program ended with $status"
grep -q "^answer yes$" "$work/trace.log" || fail "the exit question was not answered Yes"
grep -q "^exit 0$" "$work/trace.log" || fail "no normal end in the trace"
echo "e2e: all steps passed; trace:"
sed 's/^/  /' "$work/trace.log"
