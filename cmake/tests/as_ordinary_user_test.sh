#!/usr/bin/env bash
# as_ordinary_user.sh passes a test program only when its tests ran and passed as an ordinary
# user: a skip or a status of 77 fails (a skip there would let the run pass without the
# check). A program, its libraries and the run's temporary folder in a folder closed to other
# users (a checkout in root's home) still run as the ordinary user. And qv_add_user_test with
# a program that is not a target stops the configure step instead of registering nothing.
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
# (the closed folder holds a tree open to all, as a checkout in root's home does: the
# programs, their libraries and the run's temporary folder lie in it)
open=$work/open closed=$work/closed/tree
fake passes "$open" "echo '[  PASSED  ] 1 test.'"
fake skips "$open" "echo '[  SKIPPED ] 1 test.'; echo '[  PASSED  ] 0 tests.'"
fake none "$open" "echo '[  PASSED  ] 0 tests.'"
fake left-out "$open" "exit 77"
fake fails "$open" "echo '[  FAILED  ] 1 test.'; exit 1"
fake passes "$closed" "echo '[  PASSED  ] 1 test.'"
fake writes "$closed" ": > \"\$TMPDIR/probe\" && : > \"\$HOME/probe\" && echo '[  PASSED  ] 1 test.'"
# A program that prints its verdict through a library of its own, found by its run path, as
# the build tree's programs find theirs.
mkdir -p "$closed/lib" "$closed/tmp"
printf 'const char* verdict(void) { return "[  PASSED  ] 1 test."; }\n' > "$work/verdict.c"
printf '#include <stdio.h>\nconst char* verdict(void);\nint main(void) { puts(verdict()); return 0; }\n' > "$work/linked.c"
cc -shared -fPIC -o "$closed/lib/libverdict.so" "$work/verdict.c" &&
    cc -o "$closed/linked" "$work/linked.c" -L"$closed/lib" -lverdict -Wl,-rpath,"$closed/lib" ||
    { echo "FAIL cannot build the linked stand-in"; exit 1; }
chmod 755 "$closed" "$closed/lib"
chmod 711 "$closed/tmp"
chmod 700 "$work/closed"
# Each case: the verdict, the program, and the temporary folder the run is given.
while IFS='|' read -r verdict program tmp; do
    status=0
    (cd "$(dirname "$program")" && TMPDIR=${tmp:-${TMPDIR:-/tmp}} bash "$wrapper" "$program") > "$work/log" 2>&1 || status=$?
    # (77 is what CTest shows as a skip)
    case $status in 0) result=pass ;; 77) result=skip ;; *) result=fail ;; esac
    if [ "$result" = "$verdict" ]; then
        echo "ok   $verdict: ${program#"$work"/}${tmp:+ (temporary folder ${tmp#"$work"/})}"
    else
        echo "FAIL expected $verdict, got $result: ${program#"$work"/}${tmp:+ (temporary folder ${tmp#"$work"/})}"; sed 's/^/  /' "$work/log"
        failures=$((failures + 1))
    fi
done <<CASES
pass|$open/passes
fail|$open/skips
fail|$open/none
fail|$open/left-out
fail|$open/fails
pass|$closed/passes
pass|$closed/linked
pass|$closed/writes|$closed/tmp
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
