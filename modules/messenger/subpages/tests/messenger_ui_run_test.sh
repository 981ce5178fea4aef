#!/usr/bin/env bash
# The messenger page end to end, headless, driven by a UI script against the main program
# with a fresh home: the frame "f2", the model "synthetic" and the script "greeting" chosen
# in their albums (not the ones a first start takes), loop and play-at-once set, the
# talking head in its frame saved as a package (out.exe) and as a cabinet (out.cab) and
# sent, then the format dialog switches to the web page in the mail, which is saved as
# out.htm. Checked: the package lists its entries in order with the launch name
# "stillplayer.exe", the /p and /l arguments and the chosen frame (with the ini that holds
# its title) and model; the cabinet
# holds only out.exe; out.exe run headless with the silent sound output plays to its end,
# exits 0 and leaves its temporary folder empty; the dropped mail carries the script's
# cabinet; out.htm is a whole page; the program ended with 0.
# The program runs with a registry of its own, where the controls the page hosts (the
# export control, the album control) are registered first.
# Usage: messenger_ui_run_test.sh QVZOMAIN QVDISPATCH CONTROL-LIBRARY...
set -euo pipefail
main=$1 qvdispatch=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../../../.." && pwd)
for tool in python3 gcab; do
  command -v "$tool" > /dev/null || { echo "messenger run: $tool is missing" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/messenger-ui-run-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "messenger run: $*" >&2; sed 's/^/  trace: /' "$work/trace.log" >&2; exit 1; }
export HOME=$work/home QV_WIN_RENDEZVOUS=$work/rendezvous QV_AUDIO=null QV_PRESENTER=headless
export TMPDIR=$work/tmp QV_MAIL_DROP=$work/mail QV_REGISTRY_DIR=$work/registry
mkdir -p "$HOME/Documents" "$TMPDIR" "$QV_MAIL_DROP" "$work/out" "$work/bin" "$QV_REGISTRY_DIR"
for library in "$@"; do
  "$qvdispatch" register "$library" > /dev/null || { echo "messenger run: cannot register $library" >&2; exit 1; }
done
# The opener does nothing (the web formats hand their page to it).
printf '#!/bin/sh\nexit 0\n' > "$work/bin/xdg-open"
chmod 755 "$work/bin/xdg-open"
export PATH=$work/bin:$PATH

cat > "$work/messenger.ui" <<SCRIPT
page 2
# the frame, the model and the script from their albums
click Frame
select f2
click ok
click Tjm
select synthetic
click Ok
click Tps
select greeting
click Ok
click %Loop
click %AutoPlay
answer save $work/out/out.exe
click Save
answer save $work/out/out.cab
click Save
click Send
# the web page in the mail, by the format dialog
click Format
click @1album
click ok
answer save $work/out/out.htm
click Save
page 0
quit
SCRIPT

status=0
"$main" --trace --ui-script "$work/messenger.ui" 2> "$work/trace.log" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with $status"

# The package: entries in order, the launch name and the arguments as set.
[ -s "$work/out/out.exe" ] || fail "no out.exe was saved"
listing=$(python3 "$here/list_package.py" "$work/out/out.exe") || fail "out.exe is no package"
expected='launch stillplayer.exe
args "/p" "/l" "_qvzopk.ini" "synthetic.tjm" "_qvzopk.tps"
entry cab synthetic.tjm
entry cab _qvzopk.tps
entry cab _qvzopk.ini
entry cab stillplayer.exe
entry cab f2.cnt
entry cab f2.jpg
entry cab f2_r.jpg
entry cab f2.rgn
entry cab f2_m.jpg
entry cab f2.ini'
[ "$listing" = "$expected" ] || fail "out.exe lists: $listing"

# The cabinet holds the package alone.
[ -s "$work/out/out.cab" ] || fail "no out.cab was saved"
held=$(gcab -l "$work/out/out.cab" | awk '{print $1}') || fail "gcab cannot list out.cab"
[ "$held" = out.exe ] || fail "out.cab holds: $held"

# The package plays to its end and leaves nothing behind.
mkdir -p "$work/run/tmp"
(cd "$work/out" && env -u DISPLAY TMPDIR="$work/run/tmp" QV_AUDIO=null QV_PRESENTER=headless timeout 120 ./out.exe) ||
  fail "out.exe ended with $?"
leftover=$(ls -A "$work/run/tmp")
[ -z "$leftover" ] || fail "out.exe left in its temporary folder: $leftover"

# The mail carries the script's cabinet.
mails=$(ls "$QV_MAIL_DROP")
[ "$(echo "$mails" | wc -l)" -eq 1 ] && [ -n "$mails" ] || fail "expected one dropped mail, found: $mails"
mail=$(python3 "$src/platform/mail/tests/parse_mail.py" "$QV_MAIL_DROP/$mails")
echo "$mail" | grep -q ' greeting\.cab ' || fail "the mail does not carry the script's cabinet greeting.cab: $mail"
echo "$mail" | grep -q '^defect' && fail "the mail has defects"

# The web page.
[ -s "$work/out/out.htm" ] || fail "no out.htm was saved"
grep -qi '</html>' "$work/out/out.htm" || fail "out.htm is not a whole page"
echo "messenger run: ok"
