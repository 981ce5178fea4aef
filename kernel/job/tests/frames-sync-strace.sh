#!/bin/sh
# Renders a script to BMP frames under strace and fails unless every frame file and the
# folder that holds them are flushed on their own (fsync), and nothing flushes the whole
# volume (syncfs, sync): a render must not wait for what other programs write.
# usage: frames-sync-strace.sh FRAMES_TEST_BINARY
test_binary=$1
if ! command -v strace >/dev/null 2>&1; then
    echo "frames-sync-strace: strace is not installed (tools/debian-packages.txt)" >&2
    exit 1
fi
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
# the leak checker of a sanitizer build cannot run under ptrace
TMPDIR=$work ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -qq -y -o "$work/trace" \
    -e trace=fsync,fdatasync,syncfs,sync \
    "$test_binary" --gtest_filter=Frames.ScriptRendersToFramesAndWave >"$work/log" 2>&1
status=$?
if [ $status -ne 0 ]; then
    cat "$work/log" >&2
    echo "frames-sync-strace: the test failed (status $status)" >&2
    exit 1
fi
failed=0
if grep -E '(^|[^a-z])(syncfs|sync)\(' "$work/trace" >"$work/volume"; then
    sed 's/^/frames-sync-strace: flushes the volume: /' "$work/volume" >&2
    failed=1
fi
# the test's frames are f0000.bmp .. f0013.bmp in a folder qv-frames-XXXXXX
for n in 00 01 02 03 04 05 06 07 08 09 10 11 12 13; do
    if ! grep -q "fsync([0-9]*</[^>]*/qv-frames-[^/>]*/f00$n.bmp>" "$work/trace"; then
        echo "frames-sync-strace: frame f00$n.bmp is not flushed" >&2
        failed=1
    fi
done
if ! grep -q "fsync([0-9]*</[^>]*/qv-frames-[^/>]*>" "$work/trace"; then
    echo "frames-sync-strace: the frames' folder is not flushed" >&2
    failed=1
fi
[ $failed -eq 0 ] || sed 's/^/  trace: /' "$work/trace" >&2
exit $failed
