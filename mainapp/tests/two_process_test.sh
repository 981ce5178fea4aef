#!/usr/bin/env bash
# Two copies of the main program: a second start with "/f" hands over code 3 to the first
# (which goes to the file manager page) and ends with 0; after the first is killed with -9, a
# new start runs. How fast the hand-over is belongs to bench/mainapp/handover.sh; here a
# hand-over that hangs fails.
# Usage: two_process_test.sh QVZOMAIN
set -euo pipefail
main=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/qvzomain-two-XXXXXX")
first=
cleanup() {
  [ -n "$first" ] && kill -9 "$first" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "two-process test: $*" >&2; [ -f "$work/first.log" ] && sed 's/^/  first: /' "$work/first.log" >&2; exit 1; }
export HOME=$work/home QV_WIN_RENDEZVOUS=$work/rendezvous QV_AUDIO=null QV_PRESENTER=headless
# The file manager page hosts the album, photo-player and export controls.
bin=$(cd "$(dirname "$(readlink -f "$main")")/../bin" 2>/dev/null && pwd || true)
[ -x "$bin/qvdispatch" ] || bin=$(cd "$(dirname "$main")" && pwd)
. "$(dirname "$0")/../../tools/mainapp/private-registry.sh" "$bin" "$work"
mkdir -p "$HOME/.config/talkinghead"
# (a user who switched the Tip of the day off: its modal dialog is not what this test times)
printf '[Config]\nStartUp=0\n' > "$HOME/.config/talkinghead/qvzotips.ini"

wait_for() {  # FILE SECONDS
  for _ in $(seq 1 $(( $2 * 10 ))); do [ -s "$1" ] && return 0; sleep 0.1; done
  return 1
}

"$main" --trace --ready "$work/ready1" 2> "$work/first.log" &
first=$!
wait_for "$work/ready1" 60 || fail "the first copy never showed its main page"

# What starting the program alone costs here (sanitizer builds load slowly, busy machines
# more so): a hand-over that takes ten seconds more than that has hung.
start=$(date +%s%N)
"$main" --help > /dev/null
baseline=$(( ($(date +%s%N) - start) / 1000000 ))
start=$(date +%s%N)
"$main" /f --trace 2> "$work/second.log" || fail "the second start ended with $? ($(cat "$work/second.log"))"
took=$(( ($(date +%s%N) - start) / 1000000 ))
grep -q "^hand over 3$" "$work/second.log" || fail "the second start did not hand over code 3: $(cat "$work/second.log")"
[ "$took" -le $(( baseline + 10000 )) ] || fail "the hand-over took $took ms (a start alone $baseline ms)"
for _ in $(seq 1 300); do grep -q "^switch 0 -> 6$" "$work/first.log" && break; sleep 0.1; done
grep -q "^copydata goto 6$" "$work/first.log" || fail "the first copy got no code 3"
grep -q "^switch 0 -> 6$" "$work/first.log" || fail "the first copy did not open the file manager"
kill -0 "$first" || fail "the first copy ended"

kill -9 "$first"
wait "$first" 2>/dev/null || true
first=
"$main" --trace --ready "$work/ready3" --capture "$work/third.png" --at 300 2> "$work/third.log" ||
  fail "a start after the kill ended with $? ($(cat "$work/third.log"))"
[ -s "$work/ready3" ] || fail "a start after the kill showed no main page"
grep -q "^hand over" "$work/third.log" && fail "a start after the kill handed over to a dead copy"
echo "two-process test: hand-over in $took ms (a start alone $baseline ms)"
