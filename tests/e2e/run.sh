#!/usr/bin/env bash
# The whole main program end to end: started on the file manager page ("/f") on a private
# Xvfb display with the X11 presenter and driven by tests/e2e/whole-system.ui, in a home,
# XDG folders, temporary folder, registry, mail drop and run-time folder of its own (the
# tip of the day off, no recording device). The script imports a model and two scripts
# (one already in the album: "Yes_All"), selects both, saves a copy of the script, exports
# a WAV and an AVI, hands both to the messenger, sends them there as the talking head in a
# frame, then opens the card page and the main page and quits.
# Checked afterwards: the imported files are in the user's albums, the copy equals its
# source, sox reads the WAV, ffprobe reads the AVI and ffmpeg decodes it without an error,
# the mailed cabinet holds a package with the imported model and stillplayer.exe, the
# program ended with 0 and left its temporary folder empty. The screenshots of the file
# manager (both tabs), the messenger and the card page go to OUT_DIR. The messenger's
# settings are kept there, and a second start's messenger packages the imported model again.
#   run.sh BIN_DIR OUT_DIR     (BIN_DIR: the staged or installed bin/ with QVZOMain)
# With QV_E2E_DISPLAY=current the run uses the display in $DISPLAY instead, to be watched.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: run.sh BIN_DIR OUT_DIR" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
bin=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
main=$bin/QVZOMain
for tool in python3 sox ffprobe ffmpeg cabextract; do
  command -v "$tool" > /dev/null || { echo "e2e: $tool is missing (bash tools/install-deps.sh)" >&2; exit 1; }
done
[ -x "$main" ] || { echo "e2e: $main is missing (build first)" >&2; exit 1; }
[ -x "$bin/tpstool" ] || { echo "e2e: $bin/tpstool is missing (build first)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/e2e-XXXXXX")
app=
QV_XVFB_PID=
trap '[ -n "$app" ] && kill $app 2>/dev/null; [ -n "$QV_XVFB_PID" ] && kill $QV_XVFB_PID 2>/dev/null; rm -rf "$work"' EXIT
fail() {
  echo "e2e: $*" >&2
  [ -f "$work/trace.log" ] && sed 's/^/  trace: /' "$work/trace.log" >&2
  exit 1
}
if [ "${QV_E2E_DISPLAY:-}" = current ]; then
  [ -n "${DISPLAY:-}" ] || { echo "e2e: QV_E2E_DISPLAY=current needs DISPLAY" >&2; exit 1; }
else
  . "$src/tools/xvfb/private-display.sh" "$work" 1024x768 $((300 + $$ % 100))
fi

# The run's own folders.
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
export XDG_STATE_HOME=$work/state XDG_RUNTIME_DIR=$work/runtime TMPDIR=$work/tmp QV_MAIL_DROP=$work/mail
export QV_WIN_RENDEZVOUS=$work/rendezvous QV_PRESENTER=x11 QV_AUDIO_IN=null QV_AUDIO=${QV_AUDIO:-null}
mkdir -p "$HOME/Documents" "$XDG_CONFIG_HOME/talkinghead" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" \
  "$TMPDIR" "$QV_MAIL_DROP" "$work/run/import" "$work/run/out" "$work/bin"
mkdir -m 700 "$XDG_RUNTIME_DIR"
ln -s "$out" "$work/run/shots"
# (the tip of the day switched off: its dialog would take the first lines)
printf '[Config]\nStartUp=0\n' > "$XDG_CONFIG_HOME/talkinghead/qvzotips.ini"
# A registry of the run's own, empty: the controls the pages host are found without a
# registration step, from the registrations the install ships.
export QV_REGISTRY_DIR=$work/registry
mkdir -p "$QV_REGISTRY_DIR"
# The opener records what it is given (no browser or mail program is started).
printf '#!/bin/sh\necho "$@" >> "%s/opened"\nexit 0\n' "$work" > "$work/bin/xdg-open"
chmod 755 "$work/bin/xdg-open"
export PATH=$work/bin:$PATH

# What is imported: a new model (the synthetic face, so the pages that show the handed
# model show it rather than the astronaut they start with), a new voice script, and a text script named like the
# album's greeting.tps (so the overwrite question comes, and the overwrite can be seen).
data=$(cd "$bin/../share/talkinghead" && pwd)
cp "$data/tjm/people/synthetic.tjm" "$work/run/import/visitor.tjm"
cp "$data/tps/greetings/greeting.tps" "$work/run/import/welcome.tps"
"$bin/tpstool" text --model "$work/run/import/visitor.tjm" "<P50S30>Hello <:)>there." \
  "$work/run/import/greeting.tps" > "$work/tpstool.log" 2>&1 || { cat "$work/tpstool.log" >&2; fail "tpstool cannot write a text script"; }
cmp -s "$work/run/import/greeting.tps" "$data/tps/greetings/greeting.tps" && fail "the text script equals the album's"
rm -f "$out"/filemanager-models.png "$out"/filemanager.png "$out"/messenger.png "$out"/card.png

status=0
(cd "$work/run" && exec "$main" /f --trace --ui-script "$here/whole-system.ui") 2> "$work/trace.log" &
app=$!
wait $app || status=$?
app=
[ "$status" -eq 0 ] || fail "the program ended with $status"
last=$(grep -n '^quit$' "$here/whole-system.ui" | cut -d: -f1)
grep -qx "ui line $last" "$work/trace.log" || fail "the script did not reach its last line"

# A second start: the messenger's kept settings bring back the model from the user's album,
# which a package saved there then holds.
printf 'page 2\nwait 1000\nanswer save out/again.exe\nclick Save\nwait 500\npage 0\nquit\n' > "$work/again.ui"
(cd "$work/run" && exec "$main" --trace --ui-script "$work/again.ui") 2> "$work/again.log" &
app=$!
wait $app || status=$?
app=
[ "$status" -eq 0 ] || { cat "$work/again.log" >&2; fail "the second start ended with $status"; }
[ -s "$work/run/out/again.exe" ] || { cat "$work/again.log" >&2; fail "the second start saved no package"; }
again=$(python3 "$src/modules/messenger/subpages/tests/list_package.py" "$work/run/out/again.exe") ||
  fail "again.exe is no package"
grep -qx 'entry cab visitor.tjm' <<< "$again" ||
  fail "the kept settings did not bring back the user's model after a restart: $again"

# The albums.
albums=$XDG_DATA_HOME/talkinghead
cmp -s "$work/run/import/visitor.tjm" "$albums/tjm/people/visitor.tjm" || fail "visitor.tjm is not in the model album"
cmp -s "$work/run/import/welcome.tps" "$albums/tps/greetings/welcome.tps" || fail "welcome.tps is not in the script album"
cmp -s "$work/run/import/greeting.tps" "$albums/tps/greetings/greeting.tps" ||
  fail "greeting.tps in the script album was not overwritten"
grep -q '^ui box Yes_All: .*greeting\.tps' "$work/trace.log" || fail "the overwrite question was not answered Yes_All"

# The copy of the script.
cmp -s "$albums/tps/greetings/welcome.tps" "$work/run/out/welcome-copy.tps" || fail "the copy differs from its source"

# The exports.
wav=$work/run/out/voice.wav
[ -s "$wav" ] || fail "no WAV was exported"
seconds=$(sox --i -D "$wav") || fail "sox cannot read the WAV"
awk -v s="$seconds" 'BEGIN { exit !(s > 0.5) }' || fail "the WAV lasts $seconds s"
avi=$work/run/out/talk.avi
[ -s "$avi" ] || fail "no AVI was exported"
streams=$(ffprobe -v error -show_entries stream=codec_type -of csv=p=0 "$avi") || fail "ffprobe cannot read the AVI"
grep -qx video <<< "$streams" && grep -qx audio <<< "$streams" || fail "the AVI holds: $(echo $streams)"
decoded=$(ffmpeg -nostdin -v error -i "$avi" -f null - 2>&1) || fail "ffmpeg cannot decode the AVI"
[ -z "$decoded" ] || fail "ffmpeg decoding the AVI said: $decoded"

# The mail: one message, its cabinet holds the package of the talking head in its frame.
mails=$(ls "$QV_MAIL_DROP")
[ -n "$mails" ] && [ "$(echo "$mails" | wc -l)" -eq 1 ] || fail "expected one dropped mail, found: $mails"
mkdir "$work/attached" "$work/cab"
python3 - "$QV_MAIL_DROP/$mails" "$work/attached" <<'PY' || fail "the mail cannot be read"
import email, email.policy, os, sys
msg = email.message_from_bytes(open(sys.argv[1], 'rb').read(), policy=email.policy.default)
if msg.defects:
    sys.exit('defects: %s' % msg.defects)
for part in msg.walk():
    name = part.get_filename()
    if name and not part.is_multipart():
        open(os.path.join(sys.argv[2], os.path.basename(name)), 'wb').write(part.get_payload(decode=True))
PY
cab=$(ls "$work/attached"/*.cab 2> /dev/null | head -1)
[ -n "$cab" ] || fail "the mail carries no cabinet: $(ls "$work/attached")"
cabextract -q -t "$cab" > /dev/null 2>&1 || fail "cabextract finds $(basename "$cab") damaged"
cabextract -q -d "$work/cab" "$cab" > /dev/null || fail "cabextract cannot unpack $(basename "$cab")"
package=$(ls "$work/cab"/*.exe 2> /dev/null | head -1)
[ -n "$package" ] || fail "$(basename "$cab") holds no package: $(ls "$work/cab")"
listing=$(python3 "$src/modules/messenger/subpages/tests/list_package.py" "$package") || fail "$(basename "$package") is no package"
grep -qx 'launch stillplayer.exe' <<< "$listing" || fail "the package does not launch stillplayer.exe: $listing"
grep -qx 'entry cab stillplayer.exe' <<< "$listing" || fail "the package does not hold stillplayer.exe: $listing"
grep -qx 'entry cab visitor.tjm' <<< "$listing" || fail "the package does not hold the imported model: $listing"

# Nothing left behind, and the screenshots.
left=$(ls -A "$TMPDIR")
[ -z "$left" ] || fail "the program left in its temporary folder: $left"
for shot in filemanager-models filemanager messenger card; do
  [ -s "$out/$shot.png" ] || fail "no screenshot $shot.png"
  echo "screenshot: $out/$shot.png"
done
echo "e2e: the whole main program passed: $(basename "$package") in $(basename "$cab") lists $(grep -c '^entry' <<< "$listing") entries"
