#!/usr/bin/env bash
# The programs as a person meets them on a desktop: a private Xvfb display with the openbox
# window manager, driven only by real X input through xdotool (no UI script, no injected
# messages), without QV_PRESENTER (the programs find the display themselves).
#  - The gallery's window is in the manager's client list with its title; typed text arrives
#    whole (punctuation, shifted symbols, accented letters), also with a German layout and
#    its dead keys;
#    Ctrl+C and Ctrl+V exchange it with another program (xclip) through the CLIPBOARD.
#  - Minimised through the manager and activated again it is back on the screen; Alt+F4 (the
#    manager's close) ends it with status 0.
#  - A click into the voice editor gives it the keyboard focus; F12 there opens its save
#    dialog, a typed path with punctuation, capital and small accented letters saves the
#    script there; a change marks the title with a star, and the manager's close (Alt+F4)
#    then asks about the unsaved voice.
#  - Opened on that script, a cut-off WAV refused, a click and Ctrl+S: the script on disk
#    stays as it was (the editor asks for a file name instead); xkill then ends it with 0.
#  - A second start while the editor's open dialog is up keeps the dialog in front (stacking
#    and focus) and opens the handed file once the dialog is closed; the editor's window then
#    destroyed from outside (xdotool windowclose) ends it with status 0, nothing asked.
#  - With no sound device to open, F5 in the voice editor gives one box saying the voice
#    plays without sound; Return closes it and a second F5 gives none.
#  - The main program's request for a typed text is carried out once: killed (xkill) under
#    the box that asks for the text, the editor ends with 0 and leaves no socket, and a start
#    with a file then opens the file at once, with no box; xkill under its open and its save
#    dialog ends it with 0 too.
#  - The package player shows its window; the window closed from outside (xdotool
#    windowclose) ends it with status 0.
# Screenshots go to OUT_DIR; look at them.
#   run.sh BIN_DIR WINGALLERY OUT_DIR
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: run.sh BIN_DIR WINGALLERY OUT_DIR" >&2; exit 2; }
src=$(cd "$(dirname "$0")/../.." && pwd)
bin=$(cd "$1" && pwd)
gallery=$2
mkdir -p "$3"
out=$(cd "$3" && pwd)
for tool in xdotool xprop xwininfo xkill xclip setxkbmap import openbox; do
  command -v "$tool" > /dev/null || { echo "desktop: $tool is missing (bash tools/install-deps.sh)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/desktop-XXXXXX")
QV_XVFB_PID= QV_WM_PID=
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2> /dev/null || true; done
  [ -n "$QV_WM_PID" ] && kill "$QV_WM_PID" 2> /dev/null
  [ -n "$QV_XVFB_PID" ] && kill "$QV_XVFB_PID" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "desktop: $*" >&2
  for f in "$work"/*.log; do [ -s "$f" ] && sed "s|^|  $(basename "$f"): |" "$f" >&2; done
  import -window root "$out/failure.png" 2> /dev/null || true
  exit 1
}
. "$src/tools/xvfb/desktop.sh" "$work" 1024x768

export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
export TMPDIR=$work/tmp QV_WIN_RENDEZVOUS=$work/rendezvous QV_AUDIO=null QV_AUDIO_IN=null QV_REGISTRY_DIR=$work/registry
unset QV_PRESENTER
mkdir -p "$HOME/Documents" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$TMPDIR" "$QV_REGISTRY_DIR"

shot() { sleep "${2:-0.5}"; import -window root "$out/$1.png"; echo "screenshot: $out/$1.png"; }
managed() {  # ID: listed by the window manager, as a taskbar shows it
  xprop -root _NET_CLIENT_LIST | grep -qi "$(printf '0x%x' "$1")"
}
viewable() { local info; info=$(xwininfo -id "$1") && [[ $info == *IsViewable* ]]; }
# ---- The gallery: a managed window, typing and the clipboard ----
"$gallery" > "$work/gallery.log" 2>&1 &
gallery_pid=$!
pids+=("$gallery_pid")
g=$(window_of "^Window layer gallery$" "the gallery showed no window")
managed "$g" || fail "the gallery's window is not in the window manager's list"
xprop -id "$g" _NET_WM_NAME | grep -q '"Window layer gallery"' || fail "no UTF-8 title on the gallery's window"
eval "$(xdotool getwindowgeometry --shell "$g")"  # X, Y of the client area
xdotool mousemove $((X + 230)) $((Y + 55)) click 1  # the single-line edit
sleep 0.3
# Characters a layout has no key for, xdotool types on a key it binds for a moment; the slower
# pace leaves the program time to read the key while it is bound.
typed_reads_back() {  # TEXT: typed into the edit, copied, read by another program
  xdotool key ctrl+a BackSpace
  xdotool type --delay 100 "$1"
  xdotool key ctrl+a ctrl+c
  sleep 0.3
  local got
  got=$(timeout 5 xclip -o -selection clipboard 2> /dev/null || true)
  [ "$got" = "$1" ] || fail "typed '$1', the edit holds '$got'"
}
typed_reads_back "Hello, Ann! 3.5 - ok?"
typed_reads_back "Grüße"
typed_reads_back '~/Pictures/face.png @:;_"<>'
shot 1-gallery-typed
setxkbmap de
typed_reads_back "äöü ß /"
typed_reads_back "Hello, Ann! 3.5 - ok?"
# Dead keys compose with the next letter through the input method.
xdotool key ctrl+a BackSpace dead_acute e dead_grave a dead_circumflex o
xdotool key ctrl+a ctrl+c
sleep 0.3
got=$(timeout 5 xclip -o -selection clipboard 2> /dev/null || true)
[ "$got" = "éàô" ] || fail "dead keys then letters gave '$got', not 'éàô'"
setxkbmap us
# Another program's text comes in with Ctrl+V.
printf 'from another program' | xclip -i -selection clipboard
sleep 0.2
xdotool key ctrl+a ctrl+v ctrl+a ctrl+c
sleep 0.3
[ "$(timeout 5 xclip -o -selection clipboard)" = "from another program" ] || fail "Ctrl+V did not take the other program's text"

# Minimised by the manager, activated again.
xdotool windowminimize --sync "$g"
viewable "$g" && fail "the minimised gallery is still on the screen"
xdotool windowactivate --sync "$g"
sleep 0.3
viewable "$g" || fail "activation did not bring the gallery back"

# ---- The voice editor: focus by click, its save dialog takes a typed path ----
"$bin/qvvoice" "$src/data/samples/speech.wav" > "$work/qvvoice.log" 2>&1 &
voice_pid=$!
pids+=("$voice_pid")
v=$(window_of "^Parlamo talkwriter - speech.wav" "the voice editor showed no window")
managed "$v" || fail "the voice editor's window is not in the window manager's list"
eval "$(xdotool getwindowgeometry --shell "$v")"
xdotool mousemove $((X + 300)) $((Y + 200)) click 1
sleep 0.5
focus=$(xdotool getwindowfocus)
[ "$focus" = "$v" ] || fail "a click into the voice editor left the focus on $focus"
shot 2-voice-editor
mkdir -p "$HOME/a-b_c.d"
target="$HOME/a-b_c.d/Ünïcode name.tps"
xdotool key F12
d=$(window_of "^Save voice script$" "F12 opened no save dialog")
[ "$(xdotool getwindowfocus)" = "$d" ] || fail "the save dialog did not get the focus"
xdotool key ctrl+a BackSpace
# Typed with a German layout, which has a key for Ü: on a US layout xdotool types letters
# the layout lacks on a borrowed key without Shift, and every X client then reads ü.
setxkbmap de
xdotool type --delay 100 "$target"
setxkbmap us
shot 3-save-dialog-typed
xdotool key Return
for _ in $(seq 100); do [ -s "$target" ] && break; sleep 0.1; done
[ -s "$target" ] || fail "the typed path did not arrive whole (nothing saved at $target; saved: $(find "$HOME" -name '*.tps'))"
# Saved is saved: nothing is left to ask about. A piece of the voice selected with the mouse
# and deleted changes it again: closed through the window manager (Alt+F4), the editor asks
# first, and ends once the question is answered No.
window_of "^Parlamo talkwriter - Ünïcode name.tps$" "the saved script's name is not in the title" > /dev/null
xdotool mousemove $((X + 200)) $((Y + 200)) mousedown 1 mousemove $((X + 320)) $((Y + 200)) sleep 0.2 mouseup 1
sleep 0.3
xdotool key Delete
sleep 0.3
window_of "^Parlamo talkwriter - Ünïcode name.tps\\*$" "the title shows no changed mark after the voice was changed" > /dev/null
shot 4-voice-editor-changed
xdotool windowactivate --sync "$v"
sleep 0.3
xdotool key alt+F4
q=$(window_of "^Parlamo$" "closing the voice editor asked nothing about its changed voice")
shot 4-voice-editor-asks
[ "$(xdotool getwindowfocus)" = "$q" ] || fail "the question did not get the focus"
xdotool key Tab space  # from Yes to No, pressed
ended_with "$voice_pid" 0 "the voice editor after its window was closed"

# ---- The voice editor again, on the saved script: a failed open leaves nothing to save over it ----
saved=$(sha256sum < "$target")
head -c 30 "$src/data/samples/speech.wav" > "$HOME/cut-off.wav"  # (cut inside its format chunk)
"$bin/qvvoice" "$target" > "$work/qvvoice2.log" 2>&1 &
voice_pid=$!
pids+=("$voice_pid")
v=$(window_of "^Parlamo talkwriter - Ünïcode name.tps$" "the voice editor did not open the saved script")
eval "$(xdotool getwindowgeometry --shell "$v")"
xdotool mousemove $((X + 300)) $((Y + 200)) click 1
sleep 0.3
xdotool key ctrl+o
window_of "^Open a voice$" "Ctrl+O opened no open dialog" > /dev/null
xdotool type --delay 60 "$HOME/cut-off.wav"
xdotool key Return
# (the editor's box that says why is answered with Return)
for i in $(seq 100); do
  grep -q "cannot open" "$work/qvvoice2.log" && break
  sleep 0.1
  if [ "$i" = 20 ]; then xdotool key Return; fi
done
grep -q "cannot open" "$work/qvvoice2.log" || fail "the cut-off WAV was not refused"
shot 5-after-failed-open
xdotool mousemove $((X + 300)) $((Y + 200)) click 1
sleep 0.3
xdotool key ctrl+s
window_of "^Save voice script$" "Ctrl+S after the failed open asked for no file name" > /dev/null
xdotool key Escape
sleep 0.5
[ "$(sha256sum < "$target")" = "$saved" ] || fail "the script on disk changed after a failed open and Ctrl+S"
# Its connection to the display killed (xkill): it ends as after a close, with 0.
xkill -id "$v" > /dev/null
ended_with "$voice_pid" 0 "the voice editor after xkill"

# ---- A second start while the editor shows a box: the box stays in front of the editor, and
# the file handed over opens once the box is closed ----
"$bin/qvvoice" "$target" > "$work/qvvoice3.log" 2>&1 &
voice_pid=$!
pids+=("$voice_pid")
v=$(window_of "^Parlamo talkwriter - Ünïcode name.tps$" "the voice editor did not open the script again")
eval "$(xdotool getwindowgeometry --shell "$v")"
xdotool mousemove $((X + 300)) $((Y + 200)) click 1
sleep 0.3
xdotool key ctrl+o
o=$(window_of "^Open a voice$" "Ctrl+O opened no open dialog")
"$bin/qvvoice" "$src/data/samples/speech.wav" > "$work/qvvoice4.log" 2>&1 || fail "the second start did not hand its file over"
sleep 0.5
stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
below=$(printf '%s\n' $stacking | grep -nix "$(printf '0x%x' "$v")" | cut -d: -f1)
above=$(printf '%s\n' $stacking | grep -nix "$(printf '0x%x' "$o")" | cut -d: -f1)
shot 6-second-start-during-a-box
[ -n "$below" ] && [ -n "$above" ] && [ "$above" -gt "$below" ] || fail "the open dialog went behind the editor on a second start ($stacking)"
[ "$(xdotool getwindowfocus)" = "$o" ] || fail "the open dialog lost the focus on a second start"
xdotool key Escape
window_of "^Parlamo talkwriter - speech.wav" "the file the second start handed over was not opened after the box" > /dev/null
shot 7-handed-file-opened
# Destroyed from outside (the window gone, as xkill -id or a crashed manager leaves it), the
# editor has nothing to ask on: it ends as after a close, although the voice is not saved, and
# leaves no process behind for later starts to hand over to.
xdotool windowclose "$v"
ended_with "$voice_pid" 0 "the voice editor after its window was destroyed"
xdotool search --name "^Parlamo$" > /dev/null 2>&1 && fail "the voice editor asked something after its window was destroyed"

# ---- The voice editor with no sound device: F5 plays silently and one box says so ----
# The machine's sound cards are kept out: ALSA reads an empty configuration.
: > "$work/no-sound.conf"
env -u QV_AUDIO ALSA_CONFIG_PATH="$work/no-sound.conf" "$bin/qvvoice" "$src/data/samples/speech.wav" \
  > "$work/qvvoice5.log" 2>&1 &
voice_pid=$!
pids+=("$voice_pid")
v=$(window_of "^Parlamo talkwriter - speech.wav" "the voice editor without sound showed no window")
box_over() {  # the visible window titled like the editor that is not the editor
  xdotool search --onlyvisible --name "^Parlamo talkwriter - speech.wav" 2> /dev/null | grep -vx "$v" | head -1 || true
}
eval "$(xdotool getwindowgeometry --shell "$v")"
xdotool mousemove $((X + 300)) $((Y + 200)) click 1
sleep 0.3
xdotool key F5
b=
for _ in $(seq 100); do b=$(box_over); [ -n "$b" ] && break; sleep 0.1; done
[ -n "$b" ] || fail "playing with no sound device gave no hint"
shot 8-no-sound-hint
[ "$(xdotool getwindowfocus)" = "$b" ] || fail "the hint about the sound device did not get the focus"
xdotool key Return
for _ in $(seq 50); do [ -z "$(box_over)" ] && break; sleep 0.1; done
[ -z "$(box_over)" ] || fail "Return did not close the hint about the sound device"
xdotool mousemove $((X + 300)) $((Y + 200)) click 1
sleep 0.3
xdotool key F5
sleep 1.5
[ -z "$(box_over)" ] || fail "the hint about the sound device came a second time"
xdotool windowclose "$v"
ended_with "$voice_pid" 0 "the voice editor without sound after its window was destroyed"

# ---- The main program's request for a typed text: carried out once; xkill under each box ----
# The request as the main program writes it. The editor started without a file asks for the
# text; its connection killed (xkill) under that box, it ends with 0 and takes its socket
# with it. The request is not carried out again: a start with a file opens the file at once.
# Under its open and its save dialog, xkill ends it the same way.
comm=$XDG_CONFIG_HOME/talkinghead
mkdir -p "$comm"
printf '[QVZO expression communication]\nTjmName=-\nCategory=-\nFunction=text\n' > "$comm/qvcomm.ini"
killed_under() {  # BOX-TITLE WHAT: xkill of the editor while that box is open
  local box
  box=$(window_of "^$1$" "$2")
  shot "10-box-$(echo "$1" | tr ' ' '-')" 0.3
  xkill -id "$box" > /dev/null
  ended_with "$voice_pid" 0 "the voice editor killed by xkill under its box '$1'"
  [ -z "$(find "$QV_WIN_RENDEZVOUS" -name "$voice_pid.sock" 2> /dev/null)" ] ||
    fail "the voice editor killed by xkill under its box '$1' left its socket behind"
}
"$bin/qvvoice" > "$work/qvvoice6.log" 2>&1 &
voice_pid=$!
pids+=("$voice_pid")
killed_under "Type the text to speak" "the voice editor did not ask for the text of the request"
grep -q '^Function=' "$comm/qvcomm.ini" && fail "the request carried out is still in the request file"
started=$(date +%s%N)
"$bin/qvvoice" "$src/data/samples/speech.wav" > "$work/qvvoice7.log" 2>&1 &
voice_pid=$!
pids+=("$voice_pid")
v=$(window_of "^Parlamo talkwriter - speech.wav" "a start with a file after the request did not open the file")
took=$((($(date +%s%N) - started) / 1000000))
echo "the start with a file after xkill showed its file in $took ms"
[ "$took" -lt 7000 ] || fail "the start with a file after xkill took $took ms"
sleep 1
xdotool search --onlyvisible --name "^Type the text to speak$" > /dev/null 2>&1 &&
  fail "the start with a file asked for the text of a request carried out before"
eval "$(xdotool getwindowgeometry --shell "$v")"
xdotool mousemove $((X + 300)) $((Y + 200)) click 1
sleep 0.3
xdotool key ctrl+o
killed_under "Open a voice" "Ctrl+O opened no open dialog"
"$bin/qvvoice" "$src/data/samples/speech.wav" > "$work/qvvoice8.log" 2>&1 &
voice_pid=$!
pids+=("$voice_pid")
v=$(window_of "^Parlamo talkwriter - speech.wav" "the voice editor did not start again after xkill")
eval "$(xdotool getwindowgeometry --shell "$v")"
xdotool mousemove $((X + 300)) $((Y + 200)) click 1
sleep 0.3
xdotool key F12
killed_under "Save voice script" "F12 opened no save dialog"

# ---- The package player: a window of its own, closed from outside ----
"$bin/postplayer" "$src/data/models/astronaut.tjm" "$src/data/samples/greeting.tps" > "$work/postplayer.log" 2>&1 &
player_pid=$!
pids+=("$player_pid")
p=$(window_of "^Talking message$" "the package player showed no window")
managed "$p" || fail "the package player's window is not in the window manager's list"
shot 9-package-player 1.5
xdotool windowclose "$p"
ended_with "$player_pid" 0 "the package player after its window was closed"

# ---- The manager's close (Alt+F4) ends the gallery ----
xdotool windowactivate --sync "$g"
sleep 0.3
xdotool key alt+F4
ended_with "$gallery_pid" 0 "the gallery after Alt+F4"
echo "desktop: all checks passed"
