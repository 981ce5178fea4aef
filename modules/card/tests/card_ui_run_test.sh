#!/usr/bin/env bash
# The card page end to end, headless, driven by a UI script against the main program with a
# fresh home: a card, a model and a script chosen in their albums, three texts typed, a font
# changed, the preview (shown in the page, not handed to the opener), the card saved as .mht
# and as .cab, sent (the mail dropped as a file), then back to the main page and quit. On the
# way the choose-script page's preview switch is clicked on, the page left and opened again
# with the preview on from that visit, and the switch clicked off; a screenshot after each.
# Checked: the switch drawn released, latched, latched, released (its pixels); the saved
# .mht is a multipart/related archive Python's email parser reads without defects, the
# cabinet holds that same .mht byte for byte, the mail carries WimboCard.cab, leaving the
# page removed temp.htm and the work folder, and the program ended with 0.
# A program without the card page fails. The controls the page hosts are registered in a
# private registry first (qvdispatch register LIBRARY...).
# Usage: card_ui_run_test.sh QVZOMAIN QVDISPATCH CONTROL-LIBRARY...
set -euo pipefail
main=$1
qvdispatch=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../../.." && pwd)
for tool in python3 gcab convert compare; do
  command -v "$tool" > /dev/null || { echo "card run: $tool is missing" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/card-ui-run-XXXXXX")
app=
trap '[ -n "$app" ] && kill $app 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "card run: $*" >&2; ls -R "$work/out" "$TMPDIR" >&2; sed 's/^/  trace: /' "$work/trace.log" >&2; exit 1; }
export HOME=$work/home QV_WIN_RENDEZVOUS=$work/rendezvous QV_AUDIO=null QV_PRESENTER=headless
export TMPDIR=$work/tmp QV_MAIL_DROP=$work/mail QV_REGISTRY_DIR=$work/registry XDG_CONFIG_HOME=$work/config
mkdir -p "$QV_REGISTRY_DIR"
for library in "$@"; do
  "$qvdispatch" register "$library" > /dev/null || { echo "card run: cannot register $library" >&2; exit 1; }
done
mkdir -p "$HOME/Documents" "$TMPDIR" "$QV_MAIL_DROP" "$work/out" "$work/bin" "$work/opened" "$work/shots"
# (the tip of the day switched off: its dialog would take the screenshots)
mkdir -p "$XDG_CONFIG_HOME/talkinghead"
printf '[Config]\nStartUp=0\n' > "$XDG_CONFIG_HOME/talkinghead/qvzotips.ini"
# The opener: records what it was given and keeps a copy (the page goes with the preview).
cat > "$work/bin/xdg-open" <<OPEN
#!/bin/sh
echo "\$1" >> "$work/opened/list"
[ -f "\$1" ] && cp "\$1" "$work/opened/\$(basename "\$1")"
exit 0
OPEN
chmod 755 "$work/bin/xdg-open"
export PATH=$work/bin:$PATH

cat > "$work/card.ui" <<SCRIPT
page 1
# a card, a model and a script from their albums
click chCard
select Seasons
select "Sunny greetings"
click ok
click chTjm
select astronaut
click Ok
click chTps
select greeting
# the preview switch: on, the page left and opened again (on from that visit), off
shot $work/shots/1-off.png
click %preview
shot $work/shots/2-on.png
click Cancel
click chTps
shot $work/shots/3-reopened-on.png
click %preview
shot $work/shots/4-off-again.png
select greeting
click Ok
# the three texts, and the message's font made bold and larger
type Receiver " Anna"
type Content "\nSee you soon."
type Sender " and Tom"
click Content
click %Bold
combo FontSize 16
# the preview: the page shows inside the preview page; OK closes it
click chMsg
click Ok
# saved as a web archive and as a cabinet, then sent
# (each save is given a second to end before the next click: a click made while its
# dialog is still up goes to a disabled page and is lost)
answer save $work/out/card.mht
click Save
wait 1000
answer save $work/out/card.cab
click Save
wait 1000
click Send
# leaving the page cleans up; the shell looks while this waits
click back
wait 3000
quit
SCRIPT
wait_line=$(grep -n '^wait 3000$' "$work/card.ui" | cut -d: -f1)

"$main" --trace --ui-script "$work/card.ui" 2> "$work/trace.log" &
app=$!
# While the program waits after leaving the page, its temporary folder is looked at.
left=
for _ in $(seq 1200); do
  if grep -qx "ui line $wait_line" "$work/trace.log"; then
    sleep 0.5
    left=$(find "$TMPDIR" \( -name temp.htm -o -name 'cardwork-*' \) | sed "s|$TMPDIR/||")
    break
  fi
  kill -0 $app 2>/dev/null || break
  sleep 0.1
done
status=0
wait $app || status=$?
app=
grep -q "card.ui:3: no child chCard on page 1$" "$work/trace.log" && fail "the program has no card page (no child chCard on page 1)"
[ "$status" -eq 0 ] || fail "the program ended with $status"
grep -qx "ui line $wait_line" "$work/trace.log" || fail "the run did not get past leaving the page"
[ -z "$left" ] || fail "leaving the page left $left"

# The preview showed in the page: the browser was not asked for it.
if grep -q '/temp\.htm$' "$work/opened/list" 2> /dev/null; then fail "the preview went to the browser"; fi

# The web archive as a mail reader sees it.
[ -s "$work/out/card.mht" ] || fail "no card.mht was saved"
seen=$(python3 "$src/modules/card/mht/tests/parse_mht.py" "$work/out/card.mht")
grep -q '^top multipart/related ' <<< "$seen" || fail "card.mht is not multipart/related: $(echo "$seen" | head -1)"
grep -q '^defect' <<< "$seen" && fail "card.mht has defects: $(echo "$seen" | grep '^defect' | head -3)"
[ "$(grep -c '^part ' <<< "$seen")" -ge 3 ] || fail "card.mht holds fewer than three parts"

# The cabinet holds the same archive.
[ -s "$work/out/card.cab" ] || fail "no card.cab was saved"
mkdir "$work/cab"
gcab -x -C "$work/cab" "$work/out/card.cab" > /dev/null || fail "gcab cannot unpack card.cab"
[ "$(ls "$work/cab")" = card.mht ] || fail "card.cab holds $(ls "$work/cab" | tr '\n' ' ')"
cmp -s "$work/cab/card.mht" "$work/out/card.mht" || fail "the cabinet's card.mht differs from the saved one"

# The mail.
mails=$(ls "$QV_MAIL_DROP")
[ "$(echo "$mails" | wc -l)" -eq 1 ] && [ -n "$mails" ] || fail "expected one dropped mail, found: $mails"
mail=$(python3 "$src/platform/mail/tests/parse_mail.py" "$QV_MAIL_DROP/$mails")
grep -q ' WimboCard.cab ' <<< "$mail" || fail "the mail does not carry WimboCard.cab: $mail"
grep -q '^defect' <<< "$mail" && fail "the mail has defects"
# The preview switch: 24 x 20 at 420,4 of the choose-script page (640 x 480), which fills the
# main window, shown in the middle of the screen. The pointer rests on the switch after a
# click: released, it shows its hover look, not the plain one of the first picture.
size=$(convert "$work/shots/1-off.png" -format '%w %h' info:) || fail "no screenshot of the switch"
left=$(((${size% *} - 640) / 2 + 420)) top=$(((${size#* } - 480) / 2 + 4))
switch() { convert "$work/shots/$1.png" -crop "24x20+$left+$top" +repage "$work/$1.crop.png"; echo "$work/$1.crop.png"; }
differ() { compare -metric AE "$(switch "$1")" "$(switch "$2")" null: 2>&1 || true; }
same() {  # A B WHAT
  local d
  d=$(differ "$1" "$2")
  [ "${d%% *}" -eq 0 ] 2> /dev/null || fail "$3 ($d pixels of the switch differ)"
}
other() {  # A B WHAT
  local d
  d=$(differ "$1" "$2")
  [ "${d%% *}" -gt 20 ] 2> /dev/null || fail "$3 (only $d pixels of the switch differ)"
}
other 1-off 2-on "a click did not latch the preview switch"
same 2-on 3-reopened-on "the page opened with the preview on shows the switch released"
other 2-on 4-off-again "the click after opening with the preview on does not release the switch"
echo "card run: ok"
