#!/usr/bin/env bash
# The main program end to end on a private desktop (Xvfb with the openbox window manager),
# driven by real X input through xdotool only, without QV_PRESENTER (the program finds the
# display itself): the Tip of the day at start (Next, Close), the main page with the speaking
# face (Enter), a module page and back (Esc), the create-model page (IMAGE), More then Home, the create-script page (MESSAGE)
# starting the script editor (qvvoice as editor/talkwriter.exe) on a typed text whose save
# reaches the page; a click into the editor gives it the keyboard, and its Escape stays
# there; a second start handing over; the page's minimise button sends it to the taskbar and
# the taskbar's activation brings it back; then CLOSE on a page and Yes end it with 0.
# Screenshots go to OUT-DIR; look at them.
#   xvfb-e2e.sh <QVZOMain> <out-dir>
set -euo pipefail
main=$1
out=$2
for tool in Xvfb openbox xdotool xwininfo import; do
  command -v "$tool" > /dev/null || { echo "missing $tool (bash tools/install-deps.sh)"; exit 1; }
done
mkdir -p "$out"
work=$(mktemp -d)
QV_XVFB_PID= QV_WM_PID=
app=
editor=
trap '[ -n "$editor" ] && kill $editor 2>/dev/null; [ -n "$app" ] && kill $app 2>/dev/null; kill $QV_WM_PID $QV_XVFB_PID 2>/dev/null || true; rm -rf "$work"' EXIT
. "$(dirname "$0")/../xvfb/desktop.sh" "$work" 1024x768
unset QV_PRESENTER
export QV_AUDIO=${QV_AUDIO:-null} HOME=$work/home QV_WIN_RENDEZVOUS=$work/rendezvous
fail() { echo "e2e: $*" >&2; sed 's/^/  trace: /' "$work/trace.log" >&2; exit 1; }
expect() {  # LINE WHAT: waits up to 10 s for a trace line
  for _ in $(seq 100); do grep -qx "$1" "$work/trace.log" && return 0; sleep 0.1; done
  fail "$2"
}
shot() { sleep "${2:-0.6}"; import -window root "$out/$1.png"; echo "screenshot: $out/$1.png"; }

. "$(dirname "$0")/main-window.sh"
find_window() {  # TITLE-REGEX WHAT: the window's id once it shows (10 s)
  local id=
  for _ in $(seq 100); do id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) && [ -n "$id" ] && break; sleep 0.1; done
  [ -n "$id" ] || fail "$2"
  echo "$id"
}

# The Tip of the day opens on its own (its start-up switch is on for a new user).
expect "tips" "the Tip of the day did not open at start"
tips=$(find_window "^Parlamo$" "no Tip of the day window")
shot 0-tip-of-the-day 0.8
eval "$(xdotool getwindowgeometry --shell "$tips" | sed 's/^X=/TX=/; s/^Y=/TY=/')"
xdotool mousemove $((TX + 301)) $((TY + 250)); sleep 0.4; xdotool click 1  # Next
shot 0-next-tip
xdotool mousemove $((TX + 399)) $((TY + 250)); sleep 0.4; xdotool click 1  # Close
expect "tips closed" "Close did not end the Tip of the day"

activate() { xdotool windowactivate --sync "$1" 2> /dev/null; sleep 0.3; }  # as a taskbar does
viewable() { local info; info=$(xwininfo -id "$1") && [[ $info == *IsViewable* ]]; }
activate "$window"
xdotool key Return  # the face speaks
shot 1-main-speaking 2.0
click 124 82  # ECARD: the card page (not built yet)
expect "switch 0 -> 1" "ECARD did not open the card page"
shot 2-card-page
xdotool key Escape
expect "switch 1 -> 0" "Esc did not lead back"
shot 3-back-home
click 124 210  # IMAGE: the create-model page
expect "switch 0 -> 3" "IMAGE did not open the create-model page"
shot 4-create-model-page
click 470 16  # its MORE: the main menu, then Home
shot 5-more-menu 1.0
xdotool key Down Return
expect "switch 3 -> 0" "Home in the main menu did not lead back"
click 124 274  # MESSAGE: the create-script page
expect "switch 0 -> 4" "MESSAGE did not open the create-script page"
shot 6-create-script-page
click 170 257  # TEXT: the script editor on a typed text
expect "launch script 9 started" "TEXT did not start the script editor"
find_window "^Type the text to speak$" "the script editor did not ask for the text" > /dev/null
editor=$(pgrep -P "$app" | head -1 || true)
shot 7-script-editor-asks 1.0
# A click into the question's field, then typed.
typing=$(find_window "^Type the text to speak$" "the script editor did not ask for the text")
eval "$(xdotool getwindowgeometry --shell "$typing" | sed 's/^X=/DX=/; s/^Y=/DY=/')"
xdotool mousemove $((DX + 100)) $((DY + 60)); sleep 0.3; xdotool click 1; sleep 0.3
xdotool type --delay 20 "Hello from the create-script page."
xdotool key Return
talkwriter=$(find_window "^Parlamo talkwriter" "no script editor window")
for _ in $(seq 150); do
  xdotool search --name "^Type the text to speak$" > /dev/null 2>&1 || break
  sleep 0.2
done
shot 8-script-editor-spoken 2.0
eval "$(xdotool getwindowgeometry --shell "$talkwriter" | sed 's/^X=/EX=/; s/^Y=/EY=/')"
xdotool mousemove $((EX + 400)) $((EY + 200)); sleep 0.3; xdotool click 1; sleep 0.5
[ "$(xdotool getwindowfocus)" = "$talkwriter" ] || fail "a click into the script editor did not give it the keyboard"
xdotool key ctrl+s
saving=$(find_window "^Save voice script$" "Ctrl+S did not open the save dialog")
shot 9-save-dialog 0.6
[ "$(xdotool getwindowfocus)" = "$saving" ] || fail "the save dialog did not get the keyboard"
xdotool key Return  # OK, the default button
for _ in $(seq 300); do grep -q "^copydata refresh 1 " "$work/trace.log" && break; sleep 0.1; done
if ! grep -q "^copydata refresh 1 $HOME/Documents/untitled.tps$" "$work/trace.log"; then
  shot 9-not-saved 0
  ls -l "$HOME/Documents" >&2
  fail "the editor's save did not reach the main program"
fi
[ -s "$HOME/Documents/untitled.tps" ] || fail "the script editor wrote no script"
# Escape pressed in the editor is the editor's: the page behind it stays.
switches=$(grep -c "^switch " "$work/trace.log" || true)
xdotool key Escape
sleep 1
[ "$(grep -c "^switch " "$work/trace.log" || true)" = "$switches" ] || fail "Escape in the script editor reached the main program"
if [ -n "$editor" ]; then kill "$editor" 2>/dev/null || true; editor=; fi
shot 10-script-saved-on-the-page 1.0
activate "$window"
xdotool key Escape
expect "switch 4 -> 0" "Esc did not lead back from the create-script page"
"$main" --trace 2> "$work/second.log" || fail "the second start ended with $?"
grep -q "^hand over 2$" "$work/second.log" || fail "the second start did not hand over"
shot 11-after-second-start 0.3
click 596 16  # MINI: to the taskbar
for _ in $(seq 50); do viewable "$window" || break; sleep 0.1; done
viewable "$window" && fail "the minimise button left the main window on the screen"
xprop -root _NET_CLIENT_LIST | grep -qi "$(printf '0x%x' "$window")" || fail "the minimised main window is not in the taskbar's list"
activate "$window"
for _ in $(seq 50); do viewable "$window" && break; sleep 0.1; done
viewable "$window" || fail "activation from the taskbar did not bring the main window back"
shot 11b-restored 0.5
click 124 210
expect "switch 0 -> 3" "IMAGE did not open the create-model page again"
click 616 16  # CLOSE on a page: the question, answered Yes (its default)
shot 12-exit-question 1.0
xdotool key Return
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
wait "$app" && status=0 || status=$?
app=
[ "$status" -eq 0 ] || fail "the program ended with $status"
grep -q "^answer yes$" "$work/trace.log" || fail "the exit question was not answered Yes"
grep -q "^exit 0$" "$work/trace.log" || fail "no normal end in the trace"
echo "e2e: all steps passed; trace:"
sed 's/^/  /' "$work/trace.log"
