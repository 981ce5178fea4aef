#!/usr/bin/env bash
# Runs every test of a build folder with CTest. The desktop runs (label x11) drive real windows
# with xdotool on a loaded machine, where a click can still go missing: when only such runs
# failed, they get one more try. The last lines name every test that was tried again and how
# its second try ended, so that a pass on a second try is never taken for a clean pass.
# Exits with CTest's status (of the second try where there was one).
#   ctest-run.sh BUILD-DIR JOBS
set -uo pipefail
[ $# -eq 2 ] || { echo "usage: ctest-run.sh BUILD-DIR JOBS" >&2; exit 2; }
build=$1
jobs=$2
status=0
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 900 || status=$?
failed="$build/Testing/Temporary/LastTestsFailed.log"
[ "$status" -ne 0 ] && [ -s "$failed" ] || exit "$status"
# (lines "NUMBER:NAME")
first=$(cut -d: -f2- "$failed")
desktop=$(ctest --test-dir "$build" -N -L x11 | sed -n 's/^ *Test *#[0-9]*: *//p')
others=$(grep -vxF -e "$desktop" <<< "$first" || true)
[ -n "$desktop" ] && [ -z "$others" ] || exit "$status"
echo "desktop runs failed and are run once more: $(tr '\n' ' ' <<< "$first")" >&2
status=0
ctest --test-dir "$build" --rerun-failed --output-on-failure --timeout 900 || status=$?
again=
if [ "$status" -ne 0 ]; then
  again=$(cut -d: -f2- "$failed" 2> /dev/null || true)
  # (a second run that failed without naming a test leaves every one in doubt)
  [ -n "$again" ] || again=$first
fi
echo "tests tried a second time:" >&2
while IFS= read -r name; do
  if grep -qxF -e "$name" <<< "$again"; then
    echo "  $name: failed again" >&2
  else
    echo "  $name: passed on its second try" >&2
  fi
done <<< "$first"
exit "$status"
