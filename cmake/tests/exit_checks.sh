# Checks shared by the scripts that run a program and judge how it ended (sourced, not run).
#
# sanitizer_report FILE: true when FILE holds a report of AddressSanitizer, LeakSanitizer or
# UndefinedBehaviorSanitizer. (UBSan halts with status 1, as a refusal does: a refusal's status
# alone does not tell the two apart.)
sanitizer_report() {
    grep -qE 'runtime error:|ERROR: AddressSanitizer|ERROR: LeakSanitizer|ERROR: UndefinedBehaviorSanitizer' "$1"
}

# ended_as STATUS WANTED FILE: true when a program ended with exactly the WANTED status and its
# output in FILE holds no sanitizer report; otherwise prints why (a line a reason) and is false.
ended_as() {
    local status=$1 wanted=$2 file=$3 ok=0
    if [ "$status" != "$wanted" ]; then
        echo "ended with status $status, not $wanted"
        ok=1
    fi
    if sanitizer_report "$file"; then
        echo "a sanitizer reported an error"
        ok=1
    fi
    return "$ok"
}
