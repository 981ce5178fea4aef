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
# own under the build (cmake/TestEnvironment.cmake.in). What the run may not touch besides: the
# machine-wide registry, the user's home with its config and data folders, /tmp, /var/tmp and
# /dev/shm. Where this shell may make a mount namespace (root, as CI runs), the run gets them
# private (tools/private-places.sh): others' writes meanwhile are not its business, and what
# its own processes left there fails it. A home or registry folder that holds this checkout
# stays shared (a temporary place carries the checkout through), and so does every place where
# no namespace can be made: such places are listed before and after the run instead.
home=${HOME:-/root}
places=(/usr/local/etc "$home" "${XDG_CONFIG_HOME:-$home/.config}" "${XDG_DATA_HOME:-$home/.local/share}" /tmp /var/tmp /dev/shm)
[ -n "${TMPDIR:-}" ] && [ "$TMPDIR" != /tmp ] && places+=("$TMPDIR")
real_root=$(cd "$root" && pwd -P)
holds_checkout() { case "$real_root/" in "${1%/}/"*) return 0 ;; esac; return 1; }
state=$(mktemp -d "$build/places-XXXXXX")
trap 'rm -rf "$state"' EXIT
# (the namespace, a tmpfs and an overlay on it, as the run will need them)
namespace=
mkdir "$state/probe"
unshare --mount --propagation private bash -c 'mount -t tmpfs qv-probe "$1" && mkdir "$1/l" "$1/u" "$1/w" &&
  mount -t overlay qv-probe -o "lowerdir=$1/l,upperdir=$1/u,workdir=$1/w" "$1/l"' probe "$state/probe" 2> /dev/null &&
  namespace=1
private=()
shared=()
for place in "${places[@]}"; do
  [ -d "$place" ] || continue
  place=$(cd "$place" && pwd -P)
  case "$place/" in "$real_root/"*) continue ;; esac  # the checkout's own
  # (a folder inside another private one goes with it)
  inside=
  for p in "${private[@]}"; do case "$place/" in "$p/"*) inside=1 ;; esac; done
  [ -n "$inside" ] && continue
  # (a temporary place that holds the checkout starts empty all the same, the checkout carried
  # through it)
  if [ -n "$namespace" ] && { ! holds_checkout "$place" || [[ $place =~ ^(/tmp|/var/tmp|/dev/shm)$ ]]; }; then
    private+=("$place")
  elif [ "$place" != "$(cd "$home" && pwd -P)" ]; then
    # (a shared home is too busy to list whole, caches and all: its config and data folders are)
    shared+=("$place")
  fi
done
# One line per entry of a shared place: path, type, and for files and links size and
# change time; a folder's own times change with what others put in it, so only its name
# counts. Only entries of this user count: others' are no test's doing. Left out: the
# compiler's temporaries (/tmp/ccXXXXXX.s and the like) that come and go with builds beside the
# run, the shell tools' and job runners' own folders (/tmp/bash_*), X servers' sockets and
# locks, the JVM's performance files, and this checkout with its build. (The listing's own
# sorting keeps its spill files in the run's state folder.)
# In /tmp only names count: a file that was there before (a log the caller writes while the
# run goes on) may grow; what the tests must not do is leave new names there.
listing() {
    local place
    for place in "${shared[@]}"; do
        if [ "$place" = /tmp ]; then
            find "$place" -mindepth 1 -user "$(id -u)" -printf '%p %y\n' 2>/dev/null || true
        else
            find "$place" -mindepth 1 -user "$(id -u)" \( -type d -printf '%p %y\n' \) -o -printf '%p %y %s %T@\n' 2>/dev/null || true
        fi
    done | grep -Ev '^/tmp/(cc[[:alnum:]]{6}(\.[a-z]+)+|bash_[^/ ]*|\.X11-unix|\.X[0-9]+-lock|hsperfdata_[^/ ]*)[/ ]' |
        grep -vF "$root/" | LC_ALL=C sort -T "$state" || true  # (nothing to list where every place is private)
}
listing > "$state/before"
status=0
if [ ${#private[@]} -gt 0 ]; then
  echo "private to the test run: ${private[*]}" >&2
  options=()
  for place in "${private[@]}"; do
    case $place in
      /tmp | /var/tmp | /dev/shm)
        options+=(--empty "$place")
        holds_checkout "$place" && options+=(--through "$real_root")
        ;;
      *) options+=(--overlay "$place") ;;
    esac
  done
  # (a temporary folder inside a place that starts empty is not there)
  for place in /tmp /var/tmp /dev/shm; do
    case ${TMPDIR:-/}/ in "$place"/?*) export TMPDIR=$place ;; esac
  done
  unshare --mount --propagation private bash "$root/tools/private-places.sh" "$state/ns" "${options[@]}" -- \
    bash "$root/tools/ctest-run.sh" "$build" "$jobs" || status=$?
  if [ -s "$state/ns/left" ]; then
    echo "the test run left this in places that are not its own:" >&2
    sed 's/^/  /' "$state/ns/left" >&2
    [ "$status" -ne 0 ] || status=1
  fi
else
  bash "$root/tools/ctest-run.sh" "$build" "$jobs" || status=$?
fi
listing > "$state/after"
if ! changes=$(diff "$state/before" "$state/after"); then
    echo "the test run changed places outside its own folders (< before, > after):" >&2
    echo "$changes" | grep '^[<>]' >&2
    [ "$status" -ne 0 ] || status=1
fi
exit "$status"
