#!/usr/bin/env bash
# Installs what the build needs, builds everything under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install-deps.sh"
build="$root/build/test"
jobs=$(nproc)
# Let ccache share results between clones in different folders.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_SANITIZE=ON -DQV_TESTS=ON
cmake --build "$build" -j "$jobs"
# intercept_tls_get_addr=0: GCC 12's sanitizer runtime takes a dynamic TLS block that happens
# to start 16 bytes into a page for an old glibc header and reads a bogus range from it; the
# leak checker's tracer then dies at exit ("Tracer caught signal 11") although the test passed.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Programs show their windows wherever DISPLAY points: the tests that want a display start a
# private one of their own, the others run headless, never on the developer's screen.
unset DISPLAY
# Each CTest run gives the tests a home, XDG folders, registry and temporary folder of their
# own under the build (cmake/TestEnvironment.cmake.in). What the run may not touch is listed
# before and after it: the machine-wide registry, the user's config and data folders, /tmp.
places=(/usr/local/etc "${XDG_CONFIG_HOME:-$HOME/.config}" "${XDG_DATA_HOME:-$HOME/.local/share}" /tmp)
[ -n "${TMPDIR:-}" ] && [ "$TMPDIR" != /tmp ] && places+=("$TMPDIR")
# One line per entry: path, type, and for files and links size and change time; a folder's
# own times change with what others put in it, so only its name counts. Left out: the
# compiler's temporaries (/tmp/ccXXXXXX.s and the like) that come and go with builds beside the
# run, the shell tools' and job runners' own folders (/tmp/bash_*), X servers' sockets and
# locks, the JVM's performance files, and this checkout with its build (a clone may sit in
# /tmp).
# In /tmp only names count: a file that was there before (a log the caller writes while the
# run goes on) may grow; what the tests must not do is leave new names there.
listing() {
    local place
    for place in "${places[@]}"; do
        [ -e "$place" ] || continue
        if [ "$place" = /tmp ]; then
            find "$place" -mindepth 1 -printf '%p %y\n' 2>/dev/null || true
        else
            find "$place" -mindepth 1 \( -type d -printf '%p %y\n' \) -o -printf '%p %y %s %T@\n' 2>/dev/null || true
        fi
    done | grep -Ev '^/tmp/(cc[[:alnum:]]{6}(\.[a-z]+)+|bash_[^/ ]*|\.X11-unix|\.X[0-9]+-lock|hsperfdata_[^/ ]*)[/ ]' |
        grep -vF "$root/" | LC_ALL=C sort
}
before=$(mktemp -d "$build/places-XXXXXX")
trap 'rm -rf "$before"' EXIT
listing > "$before/before"
status=0
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 900 || status=$?
# The desktop runs drive real windows with xdotool on a loaded machine; a click can still go
# missing there. When only such runs failed, they get one more try, and the run says so.
failed="$build/Testing/Temporary/LastTestsFailed.log"
if [ "$status" -ne 0 ] && [ -s "$failed" ]; then
    desktop=$(ctest --test-dir "$build" -N -L x11 | sed -n 's/^ *Test *#[0-9]*: *//p')
    others=$(cut -d: -f2- "$failed" | grep -vxF "$desktop" || true)
    if [ -z "$others" ]; then
        echo "desktop runs failed once and run again: $(cut -d: -f2- "$failed" | tr '\n' ' ')" >&2
        status=0
        ctest --test-dir "$build" --rerun-failed --output-on-failure --timeout 900 || status=$?
    fi
fi
listing > "$before/after"
if ! changes=$(diff "$before/before" "$before/after"); then
    echo "the test run changed places outside its own folders (< before, > after):" >&2
    echo "$changes" | grep '^[<>]' >&2
    [ "$status" -ne 0 ] || status=1
fi
exit "$status"
