#!/usr/bin/env bash
# as_ordinary_user.sh passes a test program only when its tests ran and passed as an ordinary
# user: a skip, a status of 77 or, under root, a program the ordinary user cannot reach fails
# (a skip there would let the run pass without the check). And qv_add_user_test with a
# program that is not a target stops the configure step instead of registering nothing.
# usage: as_ordinary_user_test.sh
set -u
here=$(cd "$(dirname "$0")" && pwd)
wrapper=$here/as_ordinary_user.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/qv-as-user-test-XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
failures=0
# fake NAME DIR SCRIPT: a stand-in for a GoogleTest program
fake() {
    mkdir -p "$2"
    printf '#!/bin/sh\n%s\n' "$3" > "$2/$1"
    chmod 755 "$2/$1"
}
open=$work/open closed=$work/closed
fake passes "$open" "echo '[  PASSED  ] 1 test.'"
fake skips "$open" "echo '[  SKIPPED ] 1 test.'; echo '[  PASSED  ] 0 tests.'"
fake none "$open" "echo '[  PASSED  ] 0 tests.'"
fake left-out "$open" "exit 77"
fake fails "$open" "echo '[  FAILED  ] 1 test.'; exit 1"
fake passes "$closed" "echo '[  PASSED  ] 1 test.'"
chmod 700 "$closed"
# A folder closed to others binds only an ordinary user: as root it is the case at issue.
closedVerdict=pass
[ "$(id -u)" = 0 ] && closedVerdict=fail
while IFS='|' read -r verdict program; do
    status=0
    (cd "$(dirname "$program")" && bash "$wrapper" "$program") > "$work/log" 2>&1 || status=$?
    # (77 is what CTest shows as a skip)
    case $status in 0) result=pass ;; 77) result=skip ;; *) result=fail ;; esac
    if [ "$result" = "$verdict" ]; then
        echo "ok   $verdict: ${program#"$work"/}"
    else
        echo "FAIL expected $verdict, got $result: ${program#"$work"/}"; sed 's/^/  /' "$work/log"
        failures=$((failures + 1))
    fi
done <<CASES
pass|$open/passes
fail|$open/skips
fail|$open/none
fail|$open/left-out
fail|$open/fails
$closedVerdict|$closed/passes
CASES

# The configure step of a project that asks for a user test of a program that is not there.
mkdir -p "$work/project"
cat > "$work/project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(user_test_check NONE)
set(QV_TESTS ON)
include($here/../QvHelpers.cmake)
qv_add_user_test(missing_as_user PROGRAM no_such_tests LABEL platform FILTER A.B)
CMAKE
if cmake -S "$work/project" -B "$work/project/build" > "$work/log" 2>&1; then
    echo "FAIL a user test of a missing program configured"; sed 's/^/  /' "$work/log"; failures=$((failures + 1))
elif ! grep -q 'no_such_tests' "$work/log"; then
    echo "FAIL the configure error does not name the program:"; sed 's/^/  /' "$work/log"; failures=$((failures + 1))
else
    echo "ok   a user test of a missing program stops the configure step"
fi
exit "$failures"
