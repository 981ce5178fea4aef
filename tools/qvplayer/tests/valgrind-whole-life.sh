#!/usr/bin/env bash
# A program's whole life on a desktop (a private Xvfb display with openbox) under valgrind's
# memcheck, which sees inside the X library too: from the display's opening through a spoken
# text to the display's close at the exit, no read or write of memory that is not the
# program's (requests on a display already closed among them). QVPLAYER is a build without
# the address sanitizer, which does not go with valgrind.
#   valgrind-whole-life.sh QVPLAYER MODEL WORK
set -euo pipefail
player=$1
model=$2
work=$3
fail() { echo "FAIL: $*"; exit 1; }
for tool in valgrind Xvfb openbox xprop; do
  command -v "$tool" > /dev/null || fail "missing $tool"
done
[ -x "$player" ] || fail "no program at $player"
rm -rf "$work"
mkdir -p "$work"
. "$(dirname "$0")/../../xvfb/desktop.sh" "$work" 800x600
trap 'kill $QV_WM_PID $QV_XVFB_PID 2> /dev/null || true' EXIT
status=0
QV_PRESENTER=x11 QV_AUDIO=null QV_DIAG=stderr \
  valgrind --vgdb=no --error-exitcode=99 --log-file="$work/valgrind.log" \
  "$player" "$model" --say "Hi." --capture "$work/shot.png" --at 300 > "$work/out" 2> "$work/err" || status=$?
if [ "$status" != 0 ]; then
  grep -A12 "Invalid\|uninitialised\|Mismatched" "$work/valgrind.log" | head -60 || true
  tail -5 "$work/err"
  fail "qvplayer ended with $status under valgrind (99: memcheck found faults, $work/valgrind.log)"
fi
grep -q "presenter unavailable" "$work/err" && fail "qvplayer did not open the display"
[ -s "$work/shot.png" ] || fail "qvplayer saved no screenshot"
echo "qvplayer lived and ended on the display with no invalid access"
