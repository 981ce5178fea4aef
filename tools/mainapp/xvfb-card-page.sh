#!/usr/bin/env bash
# The main program's card page on a private desktop (Xvfb with openbox), driven by real X
# input through xdotool only:
#  - instant clicks (press and release with no pause between, as a touchpad tap gives) from one
#    text field of the card into another, many times over: the typed letters land in the field
#    clicked, never in the one before;
#  - a second start with another model and a script while the card page is open hands them
#    over: the page shows them, keeps the texts typed into its fields, is shown again whole and
#    still answers (Esc leads back to the main page);
#  - a model made through "New" on the choose-model page (the fitting editor on a photo) and a
#    script made from typed text through "Create" on the choose-script page are saved in the
#    album category the page showed, come back selected there, and OK takes them;
#  - on the create-model page "Open the last model" shows why the fitting editor cannot change
#    a model, and a model made through "Fit a picture file" is in the model album: the card
#    page plays it and its choose-model page offers it selected;
#  - the main window destroyed from outside (xdotool windowclose) on a page whose close would
#    ask first: the program ends with 0 and asks nothing, and the next start runs by itself
#    instead of handing over to a program without a window; destroyed under that start's Tip
#    of the day (a modal box), it ends the program with 0 too;
#  - its connection killed (xkill) after a visit to the file manager: the program ends with 0,
#    leaves no socket behind, and the next start shows its window at once.
# Screenshots go to OUT-DIR; look at them.
#   xvfb-card-page.sh <QVZOMain> <out-dir>
set -euo pipefail
main=$1
out=$2
what="card page"
data=$(cd "$(dirname "$main")/../share/talkinghead" && pwd)
. "$(dirname "$0")/main-desktop.sh"
export QV_DIAG=stderr  # the card page tells the files its player takes
command -v xkill > /dev/null || { echo "missing xkill (bash tools/install-deps.sh)"; exit 1; }
# The pixels of the window's rectangle DX DY W H that differ between two screenshots.
grab() { import -window root -crop "$4x$5+$((X + $2))+$((Y + $3))" +repage "$work/$1.png"; }
differ() { compare -fuzz 3% -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 || true; }

. "$(dirname "$0")/main-window.sh"
close_tips_with_escape
click 124 82  # ECARD
expect "switch 0 -> 1" "ECARD did not open the card page"
shot 1-card-page 1.5

# ---- Instant clicks from one text field into another ----
# The card's three fields (receiver, message, sender) in the window; a crop of each.
fields=("200 62 200 24" "200 102 200 136" "200 254 200 24")
centre() { set -- ${fields[$1]}; echo "$(($1 + $3 / 2)) $(($2 + $4 / 2))"; }
# Each field is first clicked the slow way, to show the fields and their focus work at all.
for i in 0 1 2; do
  read -r cx cy <<< "$(centre $i)"
  click "$cx" "$cy"
  sleep 0.3
  xdotool key ctrl+a
  xdotool type --delay 30 "Field $i"
done
# Round by round a field is tapped and its text replaced by one of two texts far apart in
# pixels, the other one than it holds: the field tapped changes much, or the keys went to the
# field that had them before (which then holds that text).
rounds=${QV_CARD_ROUNDS:-30}
lost=0
holds=("Field 0" "Field 1" "Field 2")
focused=2
for round in $(seq "$rounds"); do
  target=$((round % 3))
  text=WWWWWWWWWWWW
  [ "${holds[target]}" = "$text" ] && text=............
  grab before ${fields[$target]}
  read -r cx cy <<< "$(centre $target)"
  xdotool mousemove $((X + cx)) $((Y + cy + round % 5 - 2))
  sleep 0.1
  xdotool mousedown 1 mouseup 1  # press and release at once
  xdotool key ctrl+a
  xdotool type --delay 10 "$text"
  sleep 0.3
  grab after ${fields[$target]}
  changed=$(differ before after)
  if [ "${changed%% *}" -lt 150 ]; then
    lost=$((lost + 1))
    holds[focused]=$text
    echo "round $round: the tapped field $target changed in $changed pixels only" >&2
    [ -s "$out/2-lost-click.png" ] || shot 2-lost-click 0
  else
    holds[target]=$text
    focused=$target
  fi
done
shot 3-after-instant-clicks 0
echo "instant clicks: $lost of $rounds lost"
[ "$lost" = 0 ] || fail "$lost of $rounds instant clicks into another field were lost"

# ---- A model and a script handed over while the card page is open ----
# The page before: its card area (the face and the fields) and its buttons; the fields hold
# the texts typed above. The files handed over are another model than the page shows and a
# script of another name.
model=$work/handed/synthetic.tjm script=$work/handed/hello.tps
mkdir -p "$work/handed"
cp "$data/models/synthetic.tjm" "$model"
cp "$data/samples/greeting.tps" "$script"
grab page-before 16 40 624 440
for i in 0 1 2; do grab "field-before-$i" ${fields[$i]}; done
"$main" --trace "$model" "$script" 2> "$work/second.log" ||
  fail "the second start ended with $?: $(cat "$work/second.log")"
grep -qx "hand over 4" "$work/second.log" || fail "the second start did not hand its files over"
expect "open files $model $script" "the files did not reach the running program"
expect "switch 1 -> 1" "the card page was not entered again with the files"
expect "card page: the model is $model" "the card page does not show the model handed over"
expect "card page: the script is $script" "the card page does not play the script handed over"
shot 4-card-page-after-hand-over 1.5
grab page-after 16 40 624 440
# The typed texts are still there (the field that had the focus may show its caret).
for i in 0 1 2; do
  grab "field-after-$i" ${fields[$i]}
  changed=$(differ "field-before-$i" "field-after-$i")
  [ "${changed%% *}" -lt 40 ] || fail "the hand-over changed the typed text of field $i ($changed pixels; ${holds[$i]} was typed)"
done
# (the face is another; a blank page differs in nearly every pixel)
changed=$(differ page-before page-after)
echo "hand-over: $changed of $((624 * 440)) pixels of the page changed"
[ "${changed%% *}" -lt $((624 * 440 / 4)) ] || fail "the card page went blank after the hand-over ($changed pixels changed)"
xdotool key Escape
expect "switch 1 -> 0" "the card page does not answer after the hand-over (Esc did not lead back)"
click 124 82
expect "switch 0 -> 1" "ECARD did not open the card page again"
sleep 1

# ---- A model and a script made from the choose pages come back selected ----
# The model page's "New" starts the fitting editor, which asks for a photo; three clicks on
# it and Enter make the model. It goes into the album's category the page asked for (not the
# documents folder), and the album there shows it selected: OK takes it. The same for a script
# made from typed text through the script page's "Create".
find_window() {  # TITLE-REGEX WHAT: the window's id once it shows (20 s)
  local id=
  for _ in $(seq 200); do id=$(xdotool search --onlyvisible --name "$1" 2> /dev/null | head -1) && [ -n "$id" ] && break; sleep 0.1; done
  [ -n "$id" ] || fail "$2"
  echo "$id"
}
popup_sized() {  # WIDTH HEIGHT WHAT: the program's visible window of that size (10 s)
  local id
  for _ in $(seq 100); do
    for id in $(xdotool search --onlyvisible --pid "$app" 2> /dev/null); do
      eval "$(xdotool getwindowgeometry --shell "$id" | sed 's/^/P/')"  # PWIDTH, PHEIGHT
      [ "$PWIDTH" = "$1" ] && [ "$PHEIGHT" = "$2" ] && { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  fail "$3"
}
saved_by_editor() {  # CODE WHAT: the file of the editor's save the program heard (30 s)
  local line=
  for _ in $(seq 300); do line=$(grep "^copydata refresh $1 " "$work/trace.log" | tail -1) && [ -n "$line" ] && break; sleep 0.1; done
  [ -n "$line" ] || fail "$2"
  echo "${line#copydata refresh $1 }"
}
mkdir -p "$work/photos"
cp "$data/faces/astronaut.png" "$work/photos/ann.png"
click 528 91  # Model: the choose-model page
shot 9-choose-model 2.0
click 48 464  # New
expect "launch fitting 3 started" "New on the choose-model page did not start the fitting editor"
find_window "^Choose a photo of a face$" "the fitting editor did not ask for a photo" > /dev/null
sleep 0.3
xdotool type --delay 20 "$work/photos/ann.png"
xdotool key Return
fit=$(find_window "Dovazoz" "the fitting editor showed no photo")
eval "$(client_origin "$fit" | sed 's/^X=/FX=/; s/^Y=/FY=/')"
for p in "99 103" "158 106" "127 160"; do  # the eyes and the mouth, the photo shown twice its size
  set -- $p
  xdotool mousemove $((FX + 2 * $1)) $((FY + 2 * $2)) click 1
  sleep 0.3
done
shot 10-fitting 0.3
xdotool key Return
made=$(saved_by_editor 0 "the fitting editor's model did not reach the program")
[ -s "$made" ] || fail "the fitting editor reported $made, which is not there"
[ "${made##*/}" = ann.tjm ] || fail "the new model is named ${made##*/}, not after its photo"
case $made in "$HOME/Documents/"*) fail "the new model went to the documents folder ($made), not to the album" ;; esac
xdotool windowactivate --sync "$window" 2> /dev/null || true
shot 11-new-model-selected 1.5
click 498 464  # OK: only a selected model enables it
expect "card page: the model is $made" "the new model was not selected in the album (OK took nothing)"
echo "choose pages: the new model $made was selected"
click 528 127  # Script: the choose-script page
shot 12-choose-script 2.0
click 132 464  # Create
create=$(popup_sized 360 260 "Create on the choose-script page opened no choice")
eval "$(xdotool getwindowgeometry --shell "$create" | sed 's/^X=/CX=/; s/^Y=/CY=/')"
xdotool mousemove $((CX + 180)) $((CY + 174)); sleep 0.3; xdotool click 1  # Typed text
xdotool mousemove $((CX + 172)) $((CY + 228)); sleep 0.3; xdotool click 1  # OK
expect "launch script 9 started" "Create with typed text did not start the script editor"
typing=$(find_window "^Type the text to speak$" "the script editor did not ask for the text")
eval "$(xdotool getwindowgeometry --shell "$typing" | sed 's/^X=/TX=/; s/^Y=/TY=/')"
xdotool mousemove $((TX + 100)) $((TY + 60)); sleep 0.3; xdotool click 1; sleep 0.3
xdotool type --delay 20 "Happy birthday, Ann."
xdotool key Return
talkwriter=$(find_window "^Parlamo talkwriter" "no script editor window")
for _ in $(seq 150); do xdotool search --name "^Type the text to speak$" > /dev/null 2>&1 || break; sleep 0.2; done
eval "$(xdotool getwindowgeometry --shell "$talkwriter" | sed 's/^X=/EX=/; s/^Y=/EY=/')"
xdotool mousemove $((EX + 400)) $((EY + 200)); sleep 0.3; xdotool click 1; sleep 0.5
xdotool key ctrl+s
find_window "^Save voice script$" "Ctrl+S did not open the save dialog" > /dev/null
shot 13-save-typed-script 0.6
xdotool key Return  # OK: the place proposed
made=$(saved_by_editor 1 "the script editor's save did not reach the program")
[ -s "$made" ] || fail "the script editor reported $made, which is not there"
case $made in "$HOME/Documents/"*) fail "the typed-text script was proposed in the documents folder ($made), not in the album" ;; esac
xdotool windowclose "$talkwriter"
xdotool windowactivate --sync "$window" 2> /dev/null || true
shot 14-new-script-selected 1.5
click 498 464  # OK
expect "card page: the script is $made" "the new script was not selected in the album (OK took nothing)"
echo "choose pages: the new script $made was selected"

# ---- A model made on the create-model page is at hand on the card page ----
# "Open the last model" says, in a box on the screen, that the fitting editor cannot change a
# model. "Fit a picture file" asks for a photo in the page's own dialog; the model fitted on
# it goes into the model album, and the card page, entered next, plays it and offers it
# selected on its choose-model page, where OK takes it.
xdotool key Escape
expect "switch 1 -> 0" "Esc did not lead back from the card page"
click 124 210  # IMAGE: the create-model page
expect "switch 0 -> 3" "IMAGE did not open the create-model page"
shot 15-create-model-page 1.0
launches=$(grep -c "^launch fitting 3 started$" "$work/trace.log" || true)
click 470 157  # Open the last model
for _ in $(seq 100); do [ "$(grep -c "^launch fitting 3 started$" "$work/trace.log" || true)" -gt "$launches" ] && break; sleep 0.1; done
box=$(find_window "^Dovazoz$" "\"Open the last model\" showed nothing: the fitting editor's reason is not on the screen")
shot 16-open-the-last-model 0.6
xdotool windowactivate --sync "$box" 2> /dev/null || true
xdotool key Return
for _ in $(seq 100); do xdotool search --onlyvisible --name "^Dovazoz$" > /dev/null 2>&1 || break; sleep 0.1; done
cp "$data/faces/astronaut.png" "$work/photos/bob.png"
xdotool windowactivate --sync "$window" 2> /dev/null || true
click 170 207  # Fit a picture file
find_window "^Open$" "\"Fit a picture file\" did not ask for a picture" > /dev/null
sleep 0.3
xdotool type --delay 20 "$work/photos/bob.png"
xdotool key Return
expect "launch fitting 8 started" "\"Fit a picture file\" did not start the fitting editor"
fit=$(find_window "Dovazoz" "the fitting editor showed no photo")
eval "$(xdotool getwindowgeometry --shell "$fit" | sed 's/^X=/FX=/; s/^Y=/FY=/')"
for p in "99 103" "158 106" "127 160"; do
  set -- $p
  xdotool mousemove $((FX + 2 * $1)) $((FY + 2 * $2)) click 1
  sleep 0.3
done
xdotool key Return
for _ in $(seq 300); do grep -q "^copydata refresh 0 .*/bob.tjm$" "$work/trace.log" && break; sleep 0.1; done
made=$(saved_by_editor 0 "the fitting editor's model did not reach the program")
[ "${made##*/}" = bob.tjm ] || fail "the model fitted on bob.png is $made"
[ -s "$made" ] || fail "the fitting editor reported $made, which is not there"
case $made in "$XDG_DATA_HOME/talkinghead/tjm/"*) ;; *) fail "the model made on the create-model page went to $made, outside the model album" ;; esac
xdotool windowactivate --sync "$window" 2> /dev/null || true
shot 17-model-saved-on-the-page 1.0
xdotool key Escape
expect "switch 3 -> 0" "Esc did not lead back from the create-model page"
click 124 82  # ECARD
expect "card page: the model is $made" "the card page does not play the model just made"
takes=$(grep -c "^card page: the model is $made$" "$work/trace.log" || true)
click 528 91  # Model: the choose-model page
shot 18-made-model-offered 2.0
click 498 464  # OK: only a selected model enables it
for _ in $(seq 100); do [ "$(grep -c "^card page: the model is $made$" "$work/trace.log" || true)" -gt "$takes" ] && break; sleep 0.1; done
[ "$(grep -c "^card page: the model is $made$" "$work/trace.log" || true)" -gt "$takes" ] ||
  fail "the model made on the create-model page is not selected in the card page's album (OK took nothing)"
echo "create-model page: the model $made was offered selected on the card page"

# ---- The main window destroyed from outside while a page is open ----
# Its close would ask first (a page is open); destroyed, there is no window to ask on.
boxes=$(grep -c "^box " "$work/trace.log" || true)
xdotool windowclose "$window"
for _ in $(seq 100); do kill -0 "$app" 2> /dev/null || break; sleep 0.1; done
kill -0 "$app" 2> /dev/null && { shot 5-still-running 0; fail "the program runs on without its window"; }
status=0
wait "$app" || status=$?
app=
[ "$status" = 0 ] || fail "the program ended with $status after its window was destroyed"
[ "$(grep -c "^box " "$work/trace.log" || true)" = "$boxes" ] || fail "the program asked something after its window was destroyed"
grep -qx "exit 0" "$work/trace.log" || fail "no normal end in the trace"
# The next start runs by itself and shows its window.
mv "$work/trace.log" "$work/first-trace.log"
rm -f "$work/ready"
. "$(dirname "$0")/main-window.sh"
grep -q "^hand over" "$work/trace.log" && fail "the next start handed over to a program without a window"
# Its Tip of the day is a modal box over the main window: destroyed beneath the box, the
# main window ends the program all the same, the box with it.
expect "tips" "the next start showed no Tip of the day"
shot 5-next-start 1.0
xdotool windowclose "$window"
ended_with "$app" 0 "the program after its window was destroyed under the Tip of the day"
app=
grep -qx "exit 0" "$work/trace.log" || fail "no normal end in the trace after the window was destroyed under the Tip of the day"

# ---- The connection killed (xkill) after a visit to the file manager ----
# The program ends with 0, as after a close, and takes its socket with it; the next start
# shows its own window at once.
mv "$work/trace.log" "$work/second-trace.log"
rm -f "$work/ready"
. "$(dirname "$0")/main-window.sh"
expect "tips" "the start before the file manager showed no Tip of the day"
for _ in $(seq 100); do tips=$(xdotool search --onlyvisible --name "^Parlamo$" 2> /dev/null | head -1) && [ -n "$tips" ] && break; sleep 0.1; done
sleep 0.5
xdotool windowactivate --sync "$tips" 2> /dev/null || true
xdotool key Escape
expect "tips closed" "Esc did not end the Tip of the day"
xdotool windowactivate --sync "$window" 2> /dev/null || true
sleep 0.3
click 124 338  # ALBUMMGR
expect "switch 0 -> 6" "ALBUMMGR did not open the file manager"
shot 6-file-manager 2.0
xdotool key Escape
expect "switch 6 -> 0" "Esc did not lead back from the file manager"
shot 7-back-from-the-file-manager 1.0
xkill -id "$window" > /dev/null
ended_with "$app" 0 "the program killed by xkill after a visit to the file manager"
[ -z "$(find "$QV_WIN_RENDEZVOUS" -name "$app.sock" 2> /dev/null)" ] || fail "the program killed by xkill left its socket behind"
gone=$app
app=
mv "$work/trace.log" "$work/third-trace.log"
rm -f "$work/ready"
started=$(date +%s%N)
. "$(dirname "$0")/main-window.sh"
took=$((($(date +%s%N) - started) / 1000000))
grep -q "^hand over" "$work/trace.log" && fail "the start after xkill handed over to the program that was killed ($gone)"
echo "the start after xkill showed its window in $took ms"
[ "$took" -lt 7000 ] || fail "the start after xkill took $took ms to show its window"
expect "tips" "the start after xkill showed no Tip of the day"
shot 8-start-after-xkill 1.0
xdotool windowclose "$window"
ended_with "$app" 0 "the program after xkill's next start"
app=
echo "card page: all steps passed"
