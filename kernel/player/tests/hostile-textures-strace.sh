#!/bin/sh
# Runs the model test whose textures are drawings and vector scripts pointing at a picture
# outside the model under strace, and fails when any process opens that picture for reading
# or starts another program.
# usage: hostile-textures-strace.sh MODEL_LOAD_TEST_BINARY
test_binary=$1
if ! command -v strace >/dev/null 2>&1; then
    echo "hostile-textures-strace: strace is not installed (tools/debian-packages.txt)" >&2
    exit 1
fi
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
mkdir "$work/model" && cd "$work/model" || exit 1
# the leak checker of a sanitizer build cannot run under ptrace
QV_HOSTILE_DIR=$work ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -qq -o "$work/trace" \
    -e trace=open,openat,openat2,creat,execve,execveat \
    "$test_binary" --gtest_filter=ModelLoad.TexturesOfAnotherKindReadNoOtherFile >"$work/log" 2>&1
status=$?
if [ $status -ne 0 ]; then
    cat "$work/log" >&2
    echo "hostile-textures-strace: the test failed (status $status)" >&2
    exit 1
fi
# the test itself writes the picture (write-only temporary file, then a rename)
reads=$(grep 'secret' "$work/trace" | grep -v 'O_WRONLY\|O_RDWR\|O_CREAT')
programs=$(grep 'execve' "$work/trace" | tail -n +2)
if [ -n "$reads" ] || [ -n "$programs" ]; then
    [ -n "$reads" ] && echo "$reads" | sed 's/^/hostile-textures-strace: read: /' >&2
    [ -n "$programs" ] && echo "$programs" | sed 's/^/hostile-textures-strace: started: /' >&2
    exit 1
fi
if ! grep -q 'secret.png' "$work/trace"; then
    echo "hostile-textures-strace: the trace does not show the test writing its picture" >&2
    exit 1
fi
exit 0
