#!/usr/bin/env bash
# The main program driven by a UI script, headless: page switches by command and by a
# click, a box answered "no" (the exit question), screenshots (one inside a file dialog); a failing line
# ends the run with status 4 and names its line (inside a dialog too, and nothing after it
# runs); a bad script is refused before start; playing with no sound device brings one hint.
# The controls the pages host are registered in a private registry first.
# Usage: headless_ui_script_test.sh QVZOMAIN QVDISPATCH CONTROL-LIBRARY...
set -euo pipefail
main=$1
qvdispatch=$2
shift 2
work=$(mktemp -d "${TMPDIR:-/tmp}/qvzomain-ui-XXXXXX")
trap 'rm -rf "$work"' EXIT
export QV_REGISTRY_DIR=$work/registry
mkdir -p "$QV_REGISTRY_DIR"
for library in "$@"; do
  "$qvdispatch" register "$library" > /dev/null || { echo "ui script test: cannot register $library" >&2; exit 1; }
done
fail() { echo "ui script test: $*" >&2; for f in "$work"/*.log; do sed "s|^|  $(basename "$f"): |" "$f" >&2; done; exit 1; }
export HOME=$work/home QV_WIN_RENDEZVOUS=$work/rendezvous QV_AUDIO=null QV_PRESENTER=headless
# (the user's folders follow that home: the test run's are shared with the tests beside it)
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
mkdir -p "$HOME"

cat > "$work/good.ui" <<SCRIPT
# the card page and back, by command
page 1
wait 100
page 0
# the card page by its button, once the tip of the day (1.2 s after the start) has come and gone
wait 1300
click ECARD
shot "$work/card page.png"
page 0
shot "$work/main.png"
# the exit question of the create-model page, answered "no": the program stays
page 3
answer box no
click CLOSE
wait 50
quit
SCRIPT
status=0
"$main" --trace --ui-script "$work/good.ui" 2> "$work/good.log" || status=$?
[ "$status" -eq 0 ] || fail "the good script ended with $status"
grep -q "^switch 0 -> 1$" "$work/good.log" || fail "no switch to the card page"
grep -q "^click ECARD$" "$work/good.log" || fail "the ECARD click did not arrive"
[ "$(grep -c '^switch 0 -> 1$' "$work/good.log")" -eq 2 ] || fail "the click did not switch to the card page"
grep -q "^answer no$" "$work/good.log" || fail "the first exit question was not answered no"
grep -q "^ui line 16$" "$work/good.log" || fail "the last line did not run"
for shot in "card page.png" main.png; do
  [ -s "$work/$shot" ] || fail "no screenshot $shot"
  [ "$(head -c 8 "$work/$shot" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$shot is no PNG"
done
cmp -s "$work/card page.png" "$work/main.png" && fail "the card page and the main page look the same"

# A file dialog with no files queued and a screenshot next: the lines go on inside it (the
# image dialog of "Create a model from a picture file", reached from the choose-model page).
# (the tip of the day switched off: its dialog would take the screenshot)
mkdir -p "$HOME/.config/talkinghead"
printf '[Config]\nStartUp=0\n' > "$HOME/.config/talkinghead/qvzotips.ini"
# (the Create dialog opens with "A picture file" already chosen)
cat > "$work/dialog.ui" <<SCRIPT
page 1
click chTjm
click Create
click ok
shot "$work/image dialog.png"
quit
SCRIPT
status=0
"$main" --trace --ui-script "$work/dialog.ui" 2> "$work/dialog.log" || status=$?
[ "$status" -eq 0 ] || fail "the file-dialog script ended with $status"
[ -s "$work/image dialog.png" ] || fail "no screenshot of the image dialog"
grep -q "^ui in dialog Open$" "$work/dialog.log" || fail "the screenshot was not taken inside the image dialog"
grep -q "^ui line 6$" "$work/dialog.log" || fail "the quit inside the image dialog did not run"

# With no sound device to open (ALSA reads an empty configuration, the output is left to
# choose), the welcome head played by its button brings one box saying the voice plays
# without sound; with the silent output chosen on purpose (the runs above) none came.
: > "$work/no-sound.conf"
printf 'wait 200\nclick PLAY\nwait 1500\nquit\n' > "$work/silent.ui"
status=0
env -u QV_AUDIO ALSA_CONFIG_PATH="$work/no-sound.conf" "$main" --trace --ui-script "$work/silent.ui" 2> "$work/silent.log" ||
  status=$?
[ "$status" -eq 0 ] || fail "the script playing without a sound device ended with $status"
hint="^ui box [0-9]*: No sound device could be opened: the voice plays without sound"
[ "$(grep -c "$hint" "$work/silent.log")" -eq 1 ] || fail "playing without a sound device did not give one hint"
cat "$work/good.log" "$work/dialog.log" | grep -q "$hint" && fail "a hint about the sound device came with the silent output chosen"

# A line failing inside a dialog ends the script there: no line after it runs.
printf 'page 1\nclick chTjm\nclick Create\nclick @1scanner\nclick NOSUCHBUTTON\npage 0\nquit\n' > "$work/inside.ui"
status=0
"$main" --trace --ui-script "$work/inside.ui" 2> "$work/inside.log" || status=$?
[ "$status" -eq 4 ] || fail "the script failing inside a dialog ended with $status, not 4"
grep -q "inside.ui:5: no child NOSUCHBUTTON in the dialog" "$work/inside.log" || fail "the line failing inside the dialog was not named"
grep -q "^ui line 6$" "$work/inside.log" && fail "a line after the failing one ran"
[ "$(grep -c 'inside.ui:' "$work/inside.log")" -eq 1 ] || fail "more than one line failed"

printf 'page 0\nclick NOSUCHBUTTON\nquit\n' > "$work/bad.ui"
status=0
"$main" --ui-script "$work/bad.ui" 2> "$work/bad.log" || status=$?
[ "$status" -eq 4 ] || fail "the failing script ended with $status, not 4"
grep -q "bad.ui:2: no child NOSUCHBUTTON on page 0" "$work/bad.log" || fail "the failing line was not named"

printf 'page 0\njump 3\n' > "$work/wrong.ui"
status=0
"$main" --ui-script "$work/wrong.ui" 2> "$work/wrong.log" || status=$?
[ "$status" -eq 2 ] || fail "the malformed script ended with $status, not 2"
grep -q "wrong.ui:2: unknown command jump" "$work/wrong.log" || fail "the malformed line was not named"
echo "ui script test: ok"
