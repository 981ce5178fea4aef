#!/usr/bin/env bash
# Runs a program that must refuse, and passes only when it ends with exactly the expected
# status, its output (stdout and stderr) holds a line matching the expected message and no
# sanitizer reported anything: any other failure (a crash, an undefined-behaviour report, a
# missing file the test did not mean) fails the test. The program's output is shown.
#   expect_exit.sh STATUS MESSAGE-REGEX -- PROGRAM [ARGUMENT...]
set -u
if [ $# -lt 4 ] || [ "$3" != -- ]; then
  echo "usage: expect_exit.sh STATUS MESSAGE-REGEX -- PROGRAM [ARGUMENT...]" >&2
  exit 2
fi
wanted=$1 message=$2
shift 3
log=$(mktemp "${TMPDIR:-/tmp}/qv-expect-exit-XXXXXX")
trap 'rm -f "$log"' EXIT
status=0
"$@" > "$log" 2>&1 || status=$?
cat "$log"
failed=0
if [ "$status" != "$wanted" ]; then
  echo "expect_exit: the program ended with status $status, not $wanted"
  failed=1
fi
if ! grep -qE -- "$message" "$log"; then
  echo "expect_exit: no line of its output matches: $message"
  failed=1
fi
if grep -qE 'runtime error:|ERROR: AddressSanitizer|ERROR: LeakSanitizer|ERROR: UndefinedBehaviorSanitizer' "$log"; then
  echo "expect_exit: a sanitizer reported an error"
  failed=1
fi
exit "$failed"
