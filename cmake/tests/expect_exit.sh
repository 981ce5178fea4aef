#!/usr/bin/env bash
# Runs a program and passes only when it ends with exactly the expected status, its output
# (stdout and stderr) holds a line matching each expected message and no sanitizer reported
# anything: any other ending (a crash, an undefined-behaviour report, a missing file the test
# did not mean) fails the test. For a refusal the status is the refusal's; for a program's
# normal work it is 0. The program's output is shown.
#   expect_exit.sh STATUS MESSAGE-REGEX [MESSAGE-REGEX...] -- PROGRAM [ARGUMENT...]
set -u
. "$(dirname "$0")/exit_checks.sh"
usage() {
  echo "usage: expect_exit.sh STATUS MESSAGE-REGEX [MESSAGE-REGEX...] -- PROGRAM [ARGUMENT...]" >&2
  exit 2
}
[ $# -ge 4 ] || usage
wanted=$1
shift
messages=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do messages+=("$1"); shift; done
[ $# -ge 2 ] && [ ${#messages[@]} -ge 1 ] || usage
shift
log=$(mktemp "${TMPDIR:-/tmp}/qv-expect-exit-XXXXXX")
trap 'rm -f "$log"' EXIT
status=0
"$@" > "$log" 2>&1 || status=$?
cat "$log"
failed=0
if ! why=$(ended_as "$status" "$wanted" "$log"); then
  sed 's/^/expect_exit: /' <<< "$why"
  failed=1
fi
for message in "${messages[@]}"; do
  if ! grep -qE -- "$message" "$log"; then
    echo "expect_exit: no line of its output matches: $message"
    failed=1
  fi
done
exit "$failed"
