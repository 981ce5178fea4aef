#!/usr/bin/env bash
# The main program's whole life on a desktop (Xvfb with openbox, real X input through xdotool)
# under valgrind's memcheck, which sees inside the X library too: the start with the Tip of
# the day, the card page and its preview (spoken) with "Open in the web browser", the messenger
# page, its CLOSE and the exit question answered Yes. No read, write or free of memory that is not
# the program's (requests on a display already closed, a window freed twice), and a normal
# end. QVZOMAIN is a build without the address sanitizer, which does not go with valgrind.
# Screenshots and valgrind's log go to OUT-DIR.
#   valgrind_whole_life.sh QVZOMAIN OUT-DIR
set -euo pipefail
main=$1
out=$2
what="valgrind whole life"
command -v valgrind > /dev/null || { echo "missing valgrind"; exit 1; }
. "$(dirname "$0")/../../tools/mainapp/main-desktop.sh"
browser_that_notes
rm -f "$out/valgrind.log"
run_under="valgrind --vgdb=no --error-exitcode=99 --log-file=$out/valgrind.log"
# (everything is many times slower under valgrind)
start_tenths=1800 expect_tenths=600
. "$(dirname "$0")/../../tools/mainapp/main-window.sh"
close_tips_with_escape
# Clicks until the trace shows LINE (a click may come while the window is still busy).
click_for() {  # X Y LINE WHAT
  for _ in 1 2 3; do
    click "$1" "$2"
    for _ in $(seq 200); do grep -qx "$3" "$work/trace.log" && return 0; sleep 0.1; done
  done
  fail "$4"
}
# The card page, its "Preview", and the preview's "Open in the web browser".
click_for 124 82 "switch 0 -> 1" "ECARD did not open the card page"
shot 1-card-page 3
click 356 410
shot 2-card-preview 8
click 154 322  # the card's play picture: the head speaks
sleep 2
for _ in 1 2 3; do
  click $((118 + 400 - 60)) $((54 + 300 - 7))
  for _ in $(seq 200); do [ -s "$work/browser.log" ] && break; sleep 0.1; done
  [ -s "$work/browser.log" ] && break
done
grep -q 'temp\.htm$' "$work/browser.log" 2> /dev/null || fail "\"Open in the web browser\" did not start the browser"
click 320 400  # OK
shot 3-card-page-again 3
xdotool key Escape
expect "switch 1 -> 0" "Esc did not lead back from the card page"
# The messenger page, its CLOSE and the exit question, answered Yes (its default).
click_for 124 146 "switch 0 -> 2" "SENDMSG did not open the messenger page"
shot 4-messenger-page 8
click 616 16
for _ in $(seq 600); do grep -q "^box " "$work/trace.log" && break; sleep 0.1; done
grep -q "^box " "$work/trace.log" || fail "CLOSE on the messenger page asked no question"
shot 5-exit-question 5
xdotool key Return
status=
for _ in $(seq 1200); do kill -0 "$app" 2> /dev/null || break; sleep 0.1; done
wait "$app" && status=0 || status=$?
app=
grep -c "^==[0-9]*== \(Invalid\|Conditional\|Use of uninit\|Mismatched\|Syscall param\)" "$out/valgrind.log" |
  sed 's/^/valgrind errors reported: /' || true
grep "ERROR SUMMARY" "$out/valgrind.log" || true
if [ "$status" != 0 ]; then
  grep -A14 "Invalid\|uninitialised\|Mismatched" "$out/valgrind.log" | head -80 >&2 || true
  fail "the program ended with $status under valgrind (99: memcheck found faults, $out/valgrind.log)"
fi
grep -q "^answer yes$" "$work/trace.log" || fail "the exit question was not answered Yes"
grep -q "^exit 0$" "$work/trace.log" || fail "no normal end in the trace"
echo "$what: the main program lived and ended on the desktop with no invalid access"
