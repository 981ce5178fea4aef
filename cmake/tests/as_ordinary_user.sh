#!/usr/bin/env bash
# Runs a GoogleTest program as an ordinary user, for checks that the superuser's rights would
# make pointless (folder modes do not bind root, so such tests skip under root). Root runs it
# as nobody, with a home, temporary folder and registry of its own; anyone else runs it as
# itself. Every test it selects must run and pass: one that skips fails here, and so does a
# run as root that cannot become that user (no user nobody, no setpriv): as root these checks
# would prove nothing, and a skip would let the run pass without them.
# A checkout may lie in a folder closed to other users (root's home is one). Then nobody gets
# its own copy of the program, and of the libraries it loads from places it cannot reach, in
# a folder open to it, and its home lies outside the run's temporary folder where that one is
# out of its reach too. The working folder is kept: a folder open to all is reached from
# there, whatever lies above it.
#   as_ordinary_user.sh PROGRAM [ARGUMENT...]
set -u
[ $# -ge 1 ] || { echo "usage: as_ordinary_user.sh PROGRAM [ARGUMENT...]" >&2; exit 2; }
[ -x "$1" ] || { echo "as_ordinary_user: $1: no such program (is it built?)"; exit 1; }
log=$(mktemp "${TMPDIR:-/tmp}/qv-as-user-XXXXXX.log")
own=
trap 'rm -rf "$log" ${own:+"$own"}' EXIT
run() { "$@"; }
if [ "$(id -u)" = 0 ]; then
  if ! command -v setpriv > /dev/null || ! id nobody > /dev/null 2>&1; then
    echo "as_ordinary_user: cannot run as an ordinary user: no setpriv or no user nobody"
    exit 1
  fi
  as_nobody() { setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups "$@"; }
  base=${TMPDIR:-/tmp}
  as_nobody test -x "$base" || base=/tmp
  own=$(mktemp -d "$base/qv-user-XXXXXX")
  chmod 755 "$own"
  mkdir -p "$own/home" "$own/tmp" "$own/registry"
  chown -R nobody "$own/home" "$own/tmp" "$own/registry"
  program=$1
  libraries=
  if ! as_nobody test -x "$program"; then
    mkdir "$own/bin" "$own/lib"
    cp "$program" "$own/bin/"
    program=$own/bin/${program##*/}
    # (lines "NAME => PATH (ADDRESS)"; a script has none)
    ldd "$1" 2> /dev/null | sed -n 's/^[[:space:]]*[^ ]* => \(\/[^ ]*\) (0x[0-9a-f]*)$/\1/p' |
      while IFS= read -r library; do
        as_nobody test -r "$library" || cp "$library" "$own/lib/"
      done
    libraries=$own/lib
    chmod -R a+rX "$own/bin" "$own/lib"
  fi
  shift
  set -- "$program" "$@"
  run() {
    as_nobody env HOME="$own/home" TMPDIR="$own/tmp" TEST_TMPDIR="$own/tmp" QV_REGISTRY_DIR="$own/registry" \
      XDG_CONFIG_HOME="$own/home/.config" XDG_DATA_HOME="$own/home/.local/share" XDG_CACHE_HOME="$own/home/.cache" \
      XDG_STATE_HOME="$own/home/.local/state" XDG_RUNTIME_DIR="$own/tmp" \
      ${libraries:+LD_LIBRARY_PATH="$libraries${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"} "$@"
  }
  if ! run test -r .; then
    echo "as_ordinary_user: cannot run as an ordinary user: nobody cannot read the working folder $(pwd)"
    exit 1
  fi
fi
status=0
run "$@" > "$log" 2>&1 || status=$?
cat "$log"
if [ "$status" != 0 ]; then
  echo "as_ordinary_user: the tests ended with status $status"
  exit 1
fi
if grep -q '^\[  SKIPPED \]' "$log"; then
  echo "as_ordinary_user: a test skipped as $(run id -un)"
  exit 1
fi
grep -qE '^\[  PASSED  \] [1-9]' "$log" || { echo "as_ordinary_user: no test ran"; exit 1; }
