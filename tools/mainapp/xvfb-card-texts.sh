#!/usr/bin/env bash
# The card page's receiver field on a private desktop (Xvfb with openbox), driven by real X
# input through xdotool only: capitals with accents typed into it show their accents (the
# field's pixels differ from those of the same letters typed without accents); a click on the
# words beside a switch ("Loop", "Play at once") flips the switch as a checkbox's label does,
# and a second click on them turns it off again; Tab into the message selects it, and typing
# over it is taken back whole by one Ctrl+Z, also after the focus went to another field and
# back; Ctrl+Home goes to the start of the whole message; a text typed into the receiver is
# still there after a visit to the main page, the settings file unchanged until a click on the
# words "Keep settings".
# Screenshots go to OUT-DIR; look at them.
#   xvfb-card-texts.sh <QVZOMain> <out-dir>
set -euo pipefail
main=$1
out=$2
what="card texts"
. "$(dirname "$0")/main-desktop.sh"
# The pixels of the window's rectangle DX DY W H.
grab() { import -window root -crop "$4x$5+$((X + $2))+$((Y + $3))" +repage "$work/$1.png"; }
differ() { compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 || true; }

. "$(dirname "$0")/main-window.sh"
close_tips_with_escape
click 124 82  # ECARD
expect "switch 0 -> 1" "ECARD did not open the card page"
shot 1-card-page 1.5

# ---- Capitals with accents in the receiver field ----
fields=("200 62 200 24")
for i in 0; do
  set -- ${fields[$i]}
  click $(($1 + $3 / 2)) $(($2 + $4 / 2))
  sleep 0.3
  xdotool key ctrl+a
  xdotool type --delay 40 "AEOUIEUg"
  sleep 0.5
  grab "plain-$i" ${fields[$i]}
  xdotool key ctrl+a
  # (shift and the key names: "xdotool type" gives the small letters for these capitals)
  xdotool key --delay 40 shift+acircumflex shift+eacute shift+odiaeresis shift+ucircumflex shift+iacute shift+egrave shift+udiaeresis g
  wm_settled  # (the keys were bound for the moment: see wm_settled)
  sleep 0.5
  grab "accented-$i" ${fields[$i]}
  cp "$work/accented-$i.png" "$out/field-$i-accented.png"
  cp "$work/plain-$i.png" "$out/field-$i-plain.png"
  changed=$(differ "plain-$i" "accented-$i")
  echo "field $i: the accents changed $changed pixels"
  [ "${changed%% *}" -ge 7 ] || fail "field $i shows no accents over its capitals ($changed pixels differ)"
done
shot 2-accented-texts 0.3

# ---- The words beside the switches ----
# Each switch (X Y W H) and the middle of its words.
switches=("432 282 24 22 542 293" "432 308 24 22 542 319")
names=(loop autoplay)
for i in 0 1; do
  set -- ${switches[$i]}
  sx=$1 sy=$2 sw=$3 sh=$4 lx=$5 ly=$6
  xdotool mousemove $((X + 300)) $((Y + 460))
  sleep 0.3
  grab "${names[$i]}-off" "$sx" "$sy" "$sw" "$sh"
  for click in on off; do
    click "$lx" "$ly"
    xdotool mousemove $((X + 300)) $((Y + 460))  # away, so that no hover look is judged
    sleep 0.5
    grab "${names[$i]}-$click-after" "$sx" "$sy" "$sw" "$sh"
    cp "$work/${names[$i]}-$click-after.png" "$out/switch-${names[$i]}-$click.png"
    changed=$(differ "${names[$i]}-off" "${names[$i]}-$click-after")
    echo "${names[$i]}: after the click to turn it $click the switch differs from off in $changed pixels"
    if [ "$click" = on ]; then
      [ "${changed%% *}" -ge 40 ] || { shot "3-${names[$i]}-not-on" 0; fail "a click on the words beside switch ${names[$i]} did not turn it on ($changed pixels)"; }
    else
      [ "${changed%% *}" -le 4 ] || { shot "3-${names[$i]}-not-off" 0; fail "a second click on the words beside switch ${names[$i]} did not turn it off ($changed pixels)"; }
    fi
  done
done
click 542 293  # Loop on, for the picture
xdotool mousemove $((X + 300)) $((Y + 460))
shot 3-loop-on-by-its-words 0.5

# ---- Typing over a selection is undone whole ----
# The message field's text is read through the clipboard (Ctrl+A Ctrl+C, then xclip).
command -v xclip > /dev/null || fail "xclip is missing (bash tools/install-deps.sh)"
clipboard() { sleep 0.3; timeout 5 xclip -o -selection clipboard 2> /dev/null || true; }
field_text() { xdotool key ctrl+a ctrl+c; clipboard; }
set -- ${fields[0]}
click $(($1 + $3 / 2)) $(($2 + $4 / 2))
sleep 0.3
xdotool key Tab  # into the message, its whole text selected
sleep 0.3
xdotool key ctrl+c
message=$(clipboard)
echo "the message field holds '$message'"
[ -n "$message" ] || fail "Tab into the message field selected nothing"
xdotool type --delay 40 "Happy birthday"
got=$(field_text)
[ "$got" = "Happy birthday" ] || fail "typing over the selected message left '$got'"
xdotool key ctrl+z
got=$(field_text)
[ "$got" = "$message" ] || fail "one Ctrl+Z after typing over the message gave '$got', not the message"
xdotool type --delay 40 "Happy birthday"
xdotool key Tab  # to the sender
sleep 0.3
xdotool key shift+Tab  # and back
sleep 0.3
shot 3a-message-typed-over 0.3
xdotool key ctrl+z
got=$(field_text)
[ "$got" = "$message" ] || fail "Ctrl+Z after a visit to another field gave '$got', not the message"
# Ctrl+Home from the end of a second line: to the start of the whole text.
xdotool key ctrl+End Return
xdotool type --delay 40 "See you"
xdotool key ctrl+Home
xdotool type --delay 40 "Hi! "
got=$(field_text)
[ "$got" = "Hi! $message
See you" ] || fail "Ctrl+Home then typing gave '$got'"
shot 3b-message-after-ctrl-home 0.3

# ---- The page's work outlives a visit to another page ----
# Typed into the receiver field, then to the main page ("<") and back (ECARD): the field shows
# the same text; the settings file has not changed.
expect_count() {  # LINE N WHAT: waits up to 10 s for the Nth trace line LINE
  for _ in $(seq 100); do [ "$(grep -cx "$1" "$work/trace.log")" -ge "$2" ] && return 0; sleep 0.1; done
  fail "$3"
}
settings=$(find "$work" -name DefaultCardTemp.ini -print -quit)
[ -n "$settings" ] || fail "no card settings file under the program's home"
kept=$(sha256sum < "$settings")
set -- ${fields[0]}
click $(($1 + $3 / 2)) $(($2 + $4 / 2))
sleep 0.3
xdotool key ctrl+a
xdotool type --delay 40 "Dear Emile"
xdotool mousemove $((X + 300)) $((Y + 460))
sleep 0.5
grab typed-before ${fields[0]}
cp "$work/typed-before.png" "$out/field-typed-before-leaving.png"
shot 4-typed-before-leaving 0.3
click 36 454  # "<": back to the main page
expect_count "switch 1 -> 0" 1 "the card page's back button did not go to the main page"
shot 5-main-page-between 1
click 124 82  # ECARD
expect_count "switch 0 -> 1" 2 "ECARD did not open the card page again"
xdotool mousemove $((X + 300)) $((Y + 460))
sleep 1.5
grab typed-after ${fields[0]}
cp "$work/typed-after.png" "$out/field-typed-after-return.png"
shot 6-card-page-again 0.3
changed=$(differ typed-before typed-after)
echo "the receiver field after the visit to the main page differs in $changed pixels from before"
[ "${changed%% *}" -le 30 ] || fail "the text typed on the card page did not survive a visit to the main page ($changed pixels)"
[ "$(sha256sum < "$settings")" = "$kept" ] || fail "leaving the card page changed its settings file"

# ---- The words "Keep settings" keep them, as the switch beside them does ----
click 542 345
for _ in $(seq 50); do [ "$(sha256sum < "$settings")" != "$kept" ] && break; sleep 0.1; done
[ "$(sha256sum < "$settings")" != "$kept" ] || { shot 7-keep-settings-words-ignored 0; fail "a click on the words \"Keep settings\" did not keep the settings"; }
grep -q "Dear Emile" "$settings" || fail "the kept settings do not hold the text typed (\"Dear Emile\")"
shot 7-settings-kept-by-the-words 0.3
echo "card texts: all steps passed"
