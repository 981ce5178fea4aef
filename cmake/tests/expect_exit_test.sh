#!/usr/bin/env bash
# expect_exit.sh passes a run only as it was meant: the status (a refusal's, or 0 for a
# program's normal work), each message, and no sanitizer report; a crash, another status,
# another message or a missing program fails.
set -u
wrapper=$(dirname "$0")/expect_exit.sh
failures=0
# verdict|status|messages (separated by tabs)|program
while IFS='|' read -r verdict status messages program; do
  IFS=$'\t' read -r -a message <<< "$messages"
  result=pass
  bash "$wrapper" "$status" "${message[@]}" -- sh -c "$program" > /dev/null 2>&1 || result=fail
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
pass|0|^messagebox 7$|echo 'messagebox 7'
fail|0|^messagebox 7$|echo 'messagebox 7'; exit 1
fail|0|^messagebox 7$|echo 'messagebox 7'; echo 'Box.cpp:9:1: runtime error: load of null pointer' >&2
pass|0|^MARKET[[:space:]]m aa r k ax t$	^ZYXT\*[[:space:]]z ih k s t$|printf 'MARKET\tm aa r k ax t\nZYXT*\tz ih k s t\n'
fail|0|^MARKET[[:space:]]m aa r k ax t$	^ZYXT\*[[:space:]]z ih k s t$|printf 'MARKET\tm aa r k ax t\n'
CASES
exit "$failures"
