#!/usr/bin/env bash
# The main program ended by SIGTERM (as a desktop session ends it) takes its temporary folder
# and its published socket with it: nothing of it is left for the next start to sweep.
# Usage: sigterm_test.sh QVZOMAIN
set -euo pipefail
main=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/qvzomain-term-XXXXXX")
pid=
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "sigterm test: $*" >&2; [ -f "$work/main.log" ] && sed 's/^/  main: /' "$work/main.log" >&2; exit 1; }
export HOME=$work/home QV_WIN_RENDEZVOUS=$work/rendezvous QV_AUDIO=null QV_PRESENTER=headless TMPDIR=$work/tmp
mkdir -p "$TMPDIR" "$HOME/.config/talkinghead"
bin=$(cd "$(dirname "$(readlink -f "$main")")/../bin" 2>/dev/null && pwd || true)
[ -x "$bin/qvdispatch" ] || bin=$(cd "$(dirname "$main")" && pwd)
. "$(dirname "$0")/../../tools/mainapp/private-registry.sh" "$bin" "$work"
printf '[Config]\nStartUp=0\n' > "$HOME/.config/talkinghead/qvzotips.ini"

"$main" --ready "$work/ready" 2> "$work/main.log" &
pid=$!
for _ in $(seq 600); do [ -s "$work/ready" ] && break; sleep 0.1; done
[ -s "$work/ready" ] || fail "the main page never showed"
# What it holds while it runs: its temporary folder (the welcome face's work) and its socket.
for _ in $(seq 100); do compgen -G "$TMPDIR/qvtmp-*" > /dev/null && break; sleep 0.1; done
compgen -G "$TMPDIR/qvtmp-*" > /dev/null || fail "no temporary folder while it runs: $(ls -A "$TMPDIR")"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
[ "$status" = $((128 + 15)) ] || fail "ended with $status, not by SIGTERM"
left=$(ls -A "$TMPDIR")
[ -z "$left" ] || fail "left in its temporary folder: $left"
! ls -A "$QV_WIN_RENDEZVOUS" 2>/dev/null | grep -q '\.sock$' || fail "left its socket: $(ls -A "$QV_WIN_RENDEZVOUS")"
echo "sigterm test: nothing left"
