#!/usr/bin/env bash
# expect_exit.sh passes a refusal only as it was meant: the status, the message, and no
# sanitizer report; a crash, another status, another message or a missing program fails.
set -u
wrapper=$(dirname "$0")/expect_exit.sh
failures=0
while IFS='|' read -r verdict status message program; do
  result=pass
  bash "$wrapper" "$status" "$message" -- sh -c "$program" > /dev/null 2>&1 || result=fail
  if [ "$result" = "$verdict" ]; then
    echo "ok   $verdict: $program"
  else
    echo "FAIL expected $verdict, got $result: $program"
    failures=$((failures + 1))
  fi
done <<'CASES'
pass|1|^tool: x\.wav: refused$|echo 'tool: x.wav: refused' >&2; exit 1
fail|1|^tool: x\.wav: refused$|echo 'tool: x.wav: refused' >&2; exit 2
fail|1|^tool: x\.wav: refused$|echo 'tool: data folder missing' >&2; exit 1
fail|1|refused|echo 'a.cpp:3:5: runtime error: signed integer overflow' >&2; echo refused >&2; exit 1
fail|1|refused|echo '==1==ERROR: AddressSanitizer: heap-buffer-overflow' >&2; echo refused >&2; exit 1
fail|1|refused|kill -SEGV $$
fail|1|cannot|/nonexistent/tool refused
CASES
exit "$failures"
