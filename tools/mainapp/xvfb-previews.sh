#!/usr/bin/env bash
# The card's preview and the messenger's web-page preview on a private desktop (Xvfb with
# openbox), driven by real X input through xdotool only: the card page's "Preview" shows the
# card inside the page with the head speaking; the messenger's "Format", "Web page in the
# mail", OK shows the mail page inside the frame area with the head speaking. For each, the
# head's mouth area must change on the screen within 10 s (the card's play picture is
# clicked first), and the desktop's browser must not have been started but by the card
# preview's "Open in the web browser", which hands it the card's page. The messenger's
# four edit buttons (Home, Zoom, Turn, Move) go with the frame in the web formats 1 and 2 and
# come back with it in format 4 (1, then 4, 2 and 4 again). A click on the words beside the
# messenger's Loop switch latches it, a second one releases it. Screenshots go to OUT-DIR; look
# at them.
#   xvfb-previews.sh <QVZOMain> <out-dir>
set -euo pipefail
main=$1
out=$2
what=previews
. "$(dirname "$0")/main-desktop.sh"
browser_that_notes
# The pixels of the screen rectangle X Y W H that differ between a screenshot and the next
# ones: screenshots are taken until one differs in more than 20 (the head has moved there; a
# busy machine may draw its first frames late), for at most 10 s. Prints the last count.
moving() {  # NAME X Y W H
  local diff=0 until=$((SECONDS + 10))
  import -window root "$out/$1-a.png"
  convert "$out/$1-a.png" -crop "$4x$5+$2+$3" +repage "$work/a.png"
  while [ "$SECONDS" -lt "$until" ]; do
    sleep 0.25
    import -window root "$out/$1-b.png"
    convert "$out/$1-b.png" -crop "$4x$5+$2+$3" +repage "$work/b.png"
    diff=$(compare -fuzz 3% -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true)
    [ "${diff%% *}" -gt 20 ] 2> /dev/null && break
  done
  echo "$diff"
}

. "$(dirname "$0")/main-window.sh"
# Clicks until the trace shows LINE (a busy machine may lose the first click under a window
# that is still being drawn), then as expect.
click_for() {  # X Y LINE WHAT
  for _ in 1 2 3; do
    click "$1" "$2"
    for _ in $(seq 30); do grep -qx "$3" "$work/trace.log" && return 0; sleep 0.1; done
  done
  fail "$4"
}
expect "tips" "the Tip of the day did not open at start"
closed=
for _ in 1 2 3 4 5; do
  tips=
  for _ in $(seq 50); do
    tips=$(xdotool search --onlyvisible --name "^Parlamo$" 2> /dev/null | head -1) && [ -n "$tips" ] && break
    sleep 0.1
  done
  [ -n "$tips" ] || break
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$tips" | sed 's/^X=/TX=/; s/^Y=/TY=/')"
  xdotool mousemove $((TX + 399)) $((TY + 250)); sleep 0.4; xdotool click 1  # Close
  for _ in $(seq 30); do grep -qx "tips closed" "$work/trace.log" && { closed=1; break; }; sleep 0.1; done
  [ -n "$closed" ] && break
  xdotool windowactivate --sync "$tips" 2> /dev/null || true
  xdotool key Escape
  for _ in $(seq 30); do grep -qx "tips closed" "$work/trace.log" && { closed=1; break; }; sleep 0.1; done
  [ -n "$closed" ] && break
done
[ -n "$closed" ] || fail "Close did not end the Tip of the day"
xdotool windowactivate --sync "$window" 2> /dev/null || true
sleep 0.3

# The card page, then its "Preview": the card (400 x 300) inside the page's box at 118,54; the
# head in the card's player box at 16,16 (150 x 180), its mouth in the lower middle.
click_for 124 82 "switch 0 -> 1" "ECARD did not open the card page"
shot 1-card-page 1.5
click 356 410
shot 2-card-preview 2.0
# The greeting is short: the card's own play picture (16,252 in the card) plays it again.
click 154 322
sleep 0.3
diff=$(moving 3-card-preview-speaking $((X + 118 + 16 + 35)) $((Y + 54 + 16 + 100)) 80 60)
echo "card preview: $diff pixels of the mouth area changed"
[ "${diff%% *}" -gt 20 ] 2>/dev/null || fail "the head in the card preview does not move its mouth ($diff)"
# "Open in the web browser" (the view's bottom right corner, under the card's box) hands the
# page to the browser: the only page the browser may get in this run.
[ -s "$work/browser.log" ] && fail "the browser was started before the link was clicked: $(cat "$work/browser.log")"
click $((118 + 400 - 60)) $((54 + 300 - 7))
for _ in $(seq 50); do grep -q 'temp\.htm$' "$work/browser.log" 2> /dev/null && break; sleep 0.1; done
grep -q 'temp\.htm$' "$work/browser.log" 2> /dev/null || fail "\"Open in the web browser\" did not start the browser"
echo "card preview: the link opened $(cat "$work/browser.log")"
mv "$work/browser.log" "$work/link.log"
click 320 400  # OK
shot 4-card-page-again 1.0
xdotool key Escape
expect "switch 1 -> 0" "Esc did not lead back from the card page"

# The messenger page, "Format", "Web page in the mail", OK.
click_for 124 146 "switch 0 -> 2" "SENDMSG did not open the messenger page"
shot 5-messenger-page 1.5
# "Format" opens the format dialog (360 x 220) centred on the page: a row, then OK. The mail
# page is white: once it shows, its head has just begun to speak.
white() {
  import -window root -crop "4x4+$((X + 200))+$((Y + 52))" "$work/spot.png"
  [ "$(convert "$work/spot.png" -format '%[fx:mean>0.95]' info:)" = 1 ]
}
# The strip of the edit buttons (24,340, 256 x 24): the pixels that differ from their row's
# mean. The page's background there is an even gradient from top to bottom, so nothing differs
# once the buttons are gone (0); with them, their outlines, gaps and labels do (thousands).
edit_strip() {
  import -window root -crop "256x24+$((X + 24))+$((Y + 340))" +repage "$work/strip.png"
  convert "$work/strip.png" -scale '1x24!' -scale '256x24!' "$work/flat.png"
  compare -fuzz 5% -metric AE "$work/strip.png" "$work/flat.png" null: 2>&1 || true
}
# (The dialog covers part of the strip while it is up.)
# (The tree is read whole before it is searched: "grep -q" would end at the first match and,
# under pipefail, the writer's broken pipe would fail the test.)
dialog_up() { local tree; tree=$(xwininfo -root -tree 2> /dev/null) && [[ $tree == *" 360x220+"* ]]; }
web_without_edit_buttons() { ! dialog_up && white && [ "$(edit_strip)" -lt 30 ] 2> /dev/null; }
frame_with_edit_buttons() { ! dialog_up && ! white && [ "$(edit_strip)" -gt 1000 ] 2> /dev/null; }
wait_for() {  # TENTHS COMMAND...: until COMMAND succeeds, at most TENTHS tenths of a second
  local n=$1
  shift
  for _ in $(seq "$n"); do "$@" && return 0; sleep 0.1; done
  return 1
}
DX=$((X + 140)) DY=$((Y + 130))
# A busy machine may lose a click: Format, the row and OK are clicked again until CHECK holds.
choose_format() {  # ROW-Y CHECK WHAT
  for _ in 1 2 3 4; do
    dialog_up || click 382 192  # Format
    wait_for 100 dialog_up || continue
    [ -s "$out/6-format-dialog.png" ] || shot 6-format-dialog 0.3
    xdotool mousemove $((DX + 180)) $((DY + $1)); sleep 0.4; xdotool click 1
    xdotool mousemove $((DX + 172)) $((DY + 192)); sleep 0.4; xdotool click 1  # OK
    wait_for 100 "$2" && return 0
  done
  echo "edit strip: $(edit_strip)" >&2
  fail "$3"
}
rm -f "$out/6-format-dialog.png"
# "Web page in the mail" (format 1).
choose_format 104 web_without_edit_buttons "format 1: the mail page did not show in the frame area without the edit buttons"
# The frame area (24,48, 256 x 280): the mail's two paragraphs (about 110 pixels), then the
# head, its mouth about 200 pixels down the area.
diff=$(moving 8-messenger-web-speaking $((X + 24 + 28)) $((Y + 48 + 185)) 100 30)
echo "messenger preview: $diff pixels of the mouth area changed"
cp "$out/8-messenger-web-speaking-a.png" "$out/7-messenger-web-preview.png"
[ "${diff%% *}" -gt 20 ] 2>/dev/null || fail "the head in the messenger's web preview does not move ($diff)"
echo "format 1: no edit buttons ($(edit_strip) pixels of their strip differ)"
# Back to "Talking head in a frame" (format 4): the frame and the edit buttons again; then
# "Web page attached" (format 2) and format 4 once more.
choose_format 64 frame_with_edit_buttons "format 4: the frame or its edit buttons did not come back"
echo "format 4: edit buttons shown ($(edit_strip) pixels of their strip differ)"
shot 9-messenger-format-4 0
choose_format 144 web_without_edit_buttons "format 2: the attached page did not show without the edit buttons"
echo "format 2: no edit buttons ($(edit_strip) pixels of their strip differ)"
shot 10-messenger-format-2 0
choose_format 64 frame_with_edit_buttons "format 4 again: the frame or its edit buttons did not come back"
shot 11-messenger-format-4-again 0
# A click on the words "Loop" beside the messenger's switch latches it as a checkbox's label
# does, and a second one releases it (the switch's square against its look before).
loop_switch() { import -window root -crop "24x24+$((X + 472))+$((Y + 56))" +repage "$work/loop-$1.png"; }
xdotool mousemove $((X + 300)) $((Y + 460))
sleep 0.5
loop_switch off
for turn in on off; do
  click 556 68  # the words "Loop"
  xdotool mousemove $((X + 300)) $((Y + 460))  # away, so that no hover look is judged
  sleep 0.5
  loop_switch "$turn-after"
  cp "$work/loop-$turn-after.png" "$out/12-messenger-loop-$turn.png"
  changed=$(compare -metric AE "$work/loop-off.png" "$work/loop-$turn-after.png" null: 2>&1 || true)
  echo "messenger loop: after the click to turn it $turn the switch differs from off in $changed pixels"
  if [ "$turn" = on ]; then
    [ "${changed%% *}" -ge 40 ] 2>/dev/null || fail "a click on the words beside the messenger's Loop switch did not latch it ($changed pixels)"
    shot 12-messenger-loop-on-by-its-words 0
  else
    [ "${changed%% *}" -le 4 ] 2>/dev/null || fail "a second click on the words beside the messenger's Loop switch did not release it ($changed pixels)"
  fi
done
[ -s "$work/browser.log" ] && fail "the desktop's browser was started: $(cat "$work/browser.log")"
echo "previews: all steps passed"
