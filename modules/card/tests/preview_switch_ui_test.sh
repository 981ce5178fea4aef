#!/usr/bin/env bash
# The choose-script page's "%preview" switch as drawn, headless, driven by a UI script against
# the main program with a fresh home: the page opened with the preview off, the switch
# clicked on, the page left and opened again (the preview now on from the former visit), the
# switch clicked off. A screenshot after each step; the switch's own rectangle of each is
# compared: released, latched, latched, released - the two latched pictures alike, and each
# released one unlike them.
# Exits 77 (skipped) while the card page is not built.
# Usage: preview_switch_ui_test.sh QVZOMAIN QVDISPATCH CONTROL-LIBRARY...
set -euo pipefail
main=$1
qvdispatch=$2
shift 2
for tool in convert compare; do
  command -v "$tool" > /dev/null || { echo "preview switch: $tool is missing" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/preview-switch-XXXXXX")
trap '[ -n "${QV_KEEP_SHOTS:-}" ] && cp -r "$work/shots" "$QV_KEEP_SHOTS"; rm -rf "$work"' EXIT
fail() { echo "preview switch: $*" >&2; sed 's/^/  trace: /' "$work/trace.log" >&2; exit 1; }
export HOME=$work/home QV_WIN_RENDEZVOUS=$work/rendezvous QV_AUDIO=null QV_PRESENTER=headless
export TMPDIR=$work/tmp QV_REGISTRY_DIR=$work/registry XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
mkdir -p "$QV_REGISTRY_DIR" "$HOME/Documents" "$TMPDIR" "$work/shots"
for library in "$@"; do
  "$qvdispatch" register "$library" > /dev/null || { echo "preview switch: cannot register $library" >&2; exit 1; }
done
# (the tip of the day switched off: its dialog would take the screenshots)
mkdir -p "$XDG_CONFIG_HOME/talkinghead"
printf '[Config]\nStartUp=0\n' > "$XDG_CONFIG_HOME/talkinghead/qvzotips.ini"

cat > "$work/switch.ui" <<SCRIPT
page 1
click chTps
select greeting
shot $work/shots/1-off.png
click %preview
shot $work/shots/2-on.png
click Cancel
click chTps
shot $work/shots/3-reopened-on.png
click %preview
shot $work/shots/4-off-again.png
click Cancel
quit
SCRIPT

status=0
"$main" --trace --ui-script "$work/switch.ui" 2> "$work/trace.log" || status=$?
if [ "$status" -eq 4 ] && grep -q "switch.ui:2: no child chTps on page 1$" "$work/trace.log"; then
  echo "preview switch: skipped, the card page is not built (no child chTps on page 1)"
  exit 77
fi
[ "$status" -eq 0 ] || fail "the program ended with $status"

# The switch: 24 x 20 at 420,4 of the page (640 x 480), which fills the main window, shown in
# the middle of the screen.
size=$(convert "$work/shots/1-off.png" -format '%w %h' info:) || fail "no screenshot"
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
other 1-off 2-on "a click did not latch the switch"
same 2-on 3-reopened-on "the page opened with the preview on shows the switch released"
# (the pointer rests on the switch after a click: released, it shows its hover look, not the
# plain one of the first picture; latched, it looks as in the second)
other 2-on 4-off-again "the click after opening with the preview on does not release the switch"
echo "preview switch: off, on, on again after opening, off again: as drawn"
