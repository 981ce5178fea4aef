#!/usr/bin/env bash
# qvvoice from the command line: its errors, and a capture of the window with a voice in.
#   qvvoice-cli-test.sh <qvvoice> <speech.wav>
set -uo pipefail
qvvoice=$1
speech=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QV_PRESENTER=headless QV_AUDIO=null QV_WIN_RENDEZVOUS="$work/rv"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# args | expected status | expected text on stderr
check() {
  local want=$1 text=$2
  shift 2
  "$qvvoice" --data-root "$work/root" "$@" >"$work/out" 2>"$work/err"
  local got=$?
  [ "$got" = "$want" ] || fail "qvvoice $*: status $got, wanted $want ($(cat "$work/err"))"
  [ -z "$text" ] || grep -q -- "$text" "$work/err" || fail "qvvoice $*: stderr lacks '$text': $(cat "$work/err")"
}
mkdir -p "$work/root"
check 0 "" --help
check 1 "usage" --bogus
check 1 "qvvoice: --at needs --capture" --at 100
check 1 "qvvoice: --at: 'soon' is not" --capture "$work/x.png" --at soon
check 1 "no such file" --capture "$work/missing.png" --at 0 "$work/none.wav"
[ ! -e "$work/missing.png" ] || fail "a voice that did not open was captured"

check 0 "" --capture "$work/shot.png" --at 300 "$speech"
[ "$(head -c 8 "$work/shot.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "the capture is not a PNG"
[ "$(stat -c %s "$work/shot.png")" -gt 2000 ] || fail "the capture is too small to show a wave"

[ $failures = 0 ] && echo "qvvoice-cli: all passed"
exit $((failures > 0))
