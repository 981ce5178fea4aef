# Sourced by the qvrender tests that look at what a render asks of the system: checks that
# strace is there and makes the work folder $work (removed at the end); then
# `render_under_strace SYSCALLS SOURCE [STRACE_OPTION...]` renders SOURCE with $qvrender and
# the model $model into $work/out (25 fps, 64x48, seed 1) under strace, the calls SYSCALLS
# traced into $work/trace and what qvrender said into $work/said, and ends the test when
# the render fails.
if ! command -v strace > /dev/null 2>&1; then
    echo "$(basename "$0" .sh): strace is not installed (tools/debian-packages.txt)" >&2
    exit 1
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/qv-strace-render-XXXXXX")
trap 'rm -rf "$work"' EXIT
render_under_strace() {
    local calls=$1 source=$2 status=0
    shift 2
    # (the leak checker of a sanitizer build cannot run under ptrace)
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -qq "$@" -o "$work/trace" -e trace="$calls" \
        "$qvrender" --model "$model" --source "$source" --out "$work/out" --fps 25 --size 64,48 --seed 1 \
        > "$work/said" 2> "$work/err" || status=$?
    if [ "$status" != 0 ]; then
        sed 's/^/  /' "$work/err"
        echo "FAIL the render: status $status"
        exit 1
    fi
}
