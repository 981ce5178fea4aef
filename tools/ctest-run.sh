#!/usr/bin/env bash
# Runs every test of a build folder with CTest; a build folder with no test registered fails.
# A failing test is a failure, also one that would pass when run again, with one exception:
# a desktop run (label x11) whose private display could not start (the display helpers,
# tools/xvfb/, print a line "display did not start: ..." then) never got to test anything.
# When every failure is such a run, those runs get one more try; the last lines name each of
# them and how its second try ended.
# Exits with CTest's status (of the second try where there was one).
#   ctest-run.sh BUILD-DIR JOBS
set -uo pipefail
[ $# -eq 2 ] || { echo "usage: ctest-run.sh BUILD-DIR JOBS" >&2; exit 2; }
build=$1
jobs=$2
status=0
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 900 --no-tests=error || status=$?
failed="$build/Testing/Temporary/LastTestsFailed.log"
[ "$status" -ne 0 ] && [ -s "$failed" ] || exit "$status"
# (lines "NUMBER:NAME")
first=$(cut -d: -f2- "$failed")
# The tests whose output (between "Output:" and "<end of output>" in CTest's log) holds the
# display helpers' line.
no_display=$(awk '
  /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); next }
  /^Output:$/ { output = 1; next }
  /^<end of output>$/ { output = 0; next }
  output && /^display did not start: / { print name }' "$build/Testing/Temporary/LastTest.log" 2> /dev/null | sort -u)
# (read first: a listing of the tests writes that log anew)
desktop=$(ctest --test-dir "$build" -N -L x11 | sed -n 's/^ *Test *#[0-9]*: *//p')
while IFS= read -r name; do
  grep -qxF -e "$name" <<< "$desktop" && grep -qxF -e "$name" <<< "$no_display" || exit "$status"
done <<< "$first"
echo "the display of these desktop runs did not start; they run once more: $(tr '\n' ' ' <<< "$first")" >&2
# (names matched whole, their regular-expression characters taken as they are)
pattern=$(sed 's/[][\.*^$(){}?+|]/\\&/g' <<< "$first" | paste -sd '|')
status=0
ctest --test-dir "$build" -R "^($pattern)\$" --output-on-failure --timeout 900 --no-tests=error || status=$?
again=
if [ "$status" -ne 0 ]; then
  again=$(cut -d: -f2- "$failed" 2> /dev/null || true)
  # (a second run that failed without naming a test leaves every one in doubt)
  [ -n "$again" ] || again=$first
fi
echo "tests tried a second time (their display did not start on the first):" >&2
while IFS= read -r name; do
  if grep -qxF -e "$name" <<< "$again"; then
    echo "  $name: failed again" >&2
  else
    echo "  $name: passed on its second try" >&2
  fi
done <<< "$first"
exit "$status"
