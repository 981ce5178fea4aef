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
# Tests' scratch files under this build, so runs from two clones never share a name in /tmp.
export TEST_TMPDIR="$build/test-tmp"
rm -rf "$TEST_TMPDIR" && mkdir -p "$TEST_TMPDIR"
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 900
