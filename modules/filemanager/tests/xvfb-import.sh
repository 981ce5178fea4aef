#!/usr/bin/env bash
# The file manager page's Import on a private desktop (Xvfb with openbox), driven by real X
# input through xdotool only: on the script tab a movie chosen in the open dialog is refused
# with a message naming it, and no album folder gets it; a script chosen the same way goes in.
# Screenshots go to OUT-DIR; look at them.
#   xvfb-import.sh <QVZOMain> <out-dir> <a script file>
set -euo pipefail
main=$1
out=$2
script=$3
what="file manager import"
. "$(dirname "$0")/../../../tools/mainapp/main-desktop.sh"
# Chooses PATH in the open dialog that Import opens: typed into its name box, then Enter.
choose() {
  local dialog
  dialog=$(find_window "^Open$" "Import opened no open dialog")
  xdotool windowactivate --sync "$dialog" 2> /dev/null || true
  sleep 0.3
  xdotool type --delay 10 "$1"
  shot "$2" 0.3
  xdotool key Return
  for _ in $(seq 100); do xdotool search --onlyvisible --name "^Open$" > /dev/null 2>&1 || return 0; sleep 0.1; done
  fail "the open dialog stayed after Enter"
}
mkdir -p "$work/import"
head -c 9500000 /dev/zero | { printf 'RIFF\x00\x00\x00\x00AVI LIST'; cat; } > "$work/import/clip.avi"
cp "$script" "$work/import/imported.tps"

. "$(dirname "$0")/../../../tools/mainapp/main-window.sh"
close_tips_with_escape
click 124 338  # ALBUMMGR
expect "switch 0 -> 6" "ALBUMMGR did not open the file manager"
shot 1-file-manager 2.0
click 156 43  # the script tab
shot 2-script-tab 1.0
windows=$(xdotool search --onlyvisible --name "" 2> /dev/null | sort)
click 469 344  # Import
choose "$work/import/clip.avi" 3-movie-chosen
# The message: a window that was not there before, naming the movie.
message=
for _ in $(seq 100); do
  message=$(comm -13 <(echo "$windows") <(xdotool search --onlyvisible --name "" 2> /dev/null | sort) | head -1)
  [ -n "$message" ] && break
  sleep 0.1
done
[ -n "$message" ] || { shot 4-no-message 0; fail "Import took the movie without a message"; }
shot 4-movie-refused 0.8
found=$(find "$HOME" "$XDG_DATA_HOME" -name clip.avi)
[ -z "$found" ] || fail "the movie went into the album: $found"
xdotool key Return  # OK
for _ in $(seq 100); do xdotool search --onlyvisible --name "" 2> /dev/null | grep -qx "$message" || break; sleep 0.1; done
# A script goes in as before.
click 469 344
choose "$work/import/imported.tps" 5-script-chosen
for _ in $(seq 100); do [ -n "$(find "$HOME" "$XDG_DATA_HOME" -name imported.tps)" ] && break; sleep 0.1; done
[ -n "$(find "$HOME" "$XDG_DATA_HOME" -name imported.tps)" ] || fail "the script did not go into the album"
shot 6-script-imported 1.5
echo "file manager import: the movie was refused with a message, the script went in"
