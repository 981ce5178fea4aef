#!/usr/bin/env bash
# The file manager page's movie exports end to end, headless, driven by a UI script against
# the main program with a fresh home: the model "astronaut" and the script "greeting"
# chosen in their albums, then a WMV and a RealMedia movie exported through the export
# combo with the option dialog's own choices, which write the web page beside the movie and
# open it. Checked: each export ends in the success message, each page went to the opener,
# both movies decode cleanly, and the program ended with 0.
# The program runs with a registry of its own, where the controls the page hosts (the
# export control, the album control, the photo player) are registered first.
# Usage: filemanager_ui_run_test.sh QVZOMAIN QVDISPATCH CONTROL-LIBRARY...
set -euo pipefail
main=$1 qvdispatch=$2
shift 2
command -v ffmpeg > /dev/null || { echo "file manager run: ffmpeg is missing" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/filemanager-ui-run-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "file manager run: $*" >&2; sed 's/^/  trace: /' "$work/trace.log" >&2; exit 1; }
export HOME=$work/home QV_WIN_RENDEZVOUS=$work/rendezvous QV_AUDIO=null QV_PRESENTER=headless
export TMPDIR=$work/tmp QV_MAIL_DROP=$work/mail QV_REGISTRY_DIR=$work/registry
mkdir -p "$HOME/Documents" "$TMPDIR" "$QV_MAIL_DROP" "$work/out" "$work/bin" "$QV_REGISTRY_DIR"
for library in "$@"; do
  "$qvdispatch" register "$library" > /dev/null || { echo "file manager run: cannot register $library" >&2; exit 1; }
done
# The opener notes each page it is handed and reports success, as a desktop's does.
printf '#!/bin/sh\necho "$1" >> "%s/opened.txt"\nexit 0\n' "$work" > "$work/bin/xdg-open"
chmod 755 "$work/bin/xdg-open"
export PATH=$work/bin:$PATH

cat > "$work/filemanager.ui" <<SCRIPT
page 6
select astronaut
click @2Message
select greeting
combo #ef "Windows Media Streaming File"
answer save $work/out/talk.wmv
click export1
combo #ef "RealMedia Formatted Stream"
answer save $work/out/talk.rm
click export1
page 0
quit
SCRIPT

status=0
"$main" --trace --ui-script "$work/filemanager.ui" 2> "$work/trace.log" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with $status"

# Each export's click (lines 7 and 10) ends in the success message, answered with its OK button.
boxes=$(sed -n '/^ui line 7$/,/^ui line 8$/p; /^ui line 10$/,/^ui line 11$/p' "$work/trace.log" | grep '^ui box ' || true)
expected='ui box IDOK: Export File Successfully
ui box IDOK: Export File Successfully'
[ "$boxes" = "$expected" ] || fail "the exports ended with: ${boxes:-no message}"
opened=$(cat "$work/opened.txt" 2>/dev/null || true)
[ "$opened" = "$work/out/talk.html
$work/out/talk.html" ] || fail "the opener was handed: ${opened:-nothing}"
for movie in talk.wmv talk.rm; do
  [ -s "$work/out/$movie" ] || fail "no $movie was written"
  decode=$(ffmpeg -nostdin -v error -i "$work/out/$movie" -f null - 2>&1)
  [ -z "$decode" ] || fail "$movie does not decode cleanly: $decode"
done
echo "file manager run: ok"
