#!/usr/bin/env bash
# Runs a GoogleTest program as an ordinary user, for checks that the superuser's rights would
# make pointless (folder modes do not bind root, so such tests skip under root). Root runs it
# as nobody, with a home, temporary folder and registry of its own inside the run's temporary
# folder; anyone else runs it as itself. Every test it selects must run and pass: one that
# skips fails here, and so does a run as root that cannot become that user (no user nobody, no
# setpriv, or a program or folder nobody cannot reach): as root these checks would prove
# nothing, and a skip would let the run pass without them.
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
  own=$(mktemp -d "${TMPDIR:-/tmp}/qv-user-XXXXXX")
  mkdir -p "$own/home" "$own/tmp" "$own/registry"
  chown -R nobody "$own"
  run() {
    setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
      env HOME="$own/home" TMPDIR="$own/tmp" TEST_TMPDIR="$own/tmp" QV_REGISTRY_DIR="$own/registry" \
      XDG_CONFIG_HOME="$own/home/.config" XDG_DATA_HOME="$own/home/.local/share" XDG_CACHE_HOME="$own/home/.cache" \
      XDG_STATE_HOME="$own/home/.local/state" XDG_RUNTIME_DIR="$own/tmp" "$@"
  }
  if ! run test -x "$1" || ! run test -r .; then
    echo "as_ordinary_user: cannot run as an ordinary user: nobody cannot reach $1 or $(pwd) (a folder closed to other users)"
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
