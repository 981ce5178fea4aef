#!/usr/bin/env bash
# The main window appears with its main page in it: read back from the display right after its
# map, the window already holds the page's picture, never the black of a window not painted
# yet (first_window --look, on a private Xvfb display without a window manager, where the
# mapped window is the program's own), and the welcome face's box already holds the face,
# never the white of a box not drawn yet. Each start is checked on its own; no time is measured.
#   first_picture_test.sh QVZOMAIN FIRST_WINDOW
set -euo pipefail
main=$1
first_window=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/first-picture-XXXXXX")
xvfb=
trap '[ -n "$xvfb" ] && kill $xvfb 2> /dev/null; rm -rf "$work"' EXIT
fail() { echo "first picture test: $*" >&2; exit 1; }
. "$(dirname "$0")/../../tools/xvfb/private-display.sh" "$work" 1024x768 - -br
xvfb=$QV_XVFB_PID
export HOME=$work/home QV_WIN_RENDEZVOUS=$work/rendezvous QV_AUDIO=null QV_PRESENTER=x11 TMPDIR=$work/tmp
mkdir -p "$TMPDIR" "$HOME/.config/talkinghead"
bin=$(cd "$(dirname "$(readlink -f "$main")")/../bin" 2> /dev/null && pwd || true)
[ -x "$bin/qvdispatch" ] || bin=$(cd "$(dirname "$main")" && pwd)
. "$(dirname "$0")/../../tools/mainapp/private-registry.sh" "$bin" "$work"
# (no Tip of the day: the main window is the first one to map)
printf '[Config]\nStartUp=0\n' > "$HOME/.config/talkinghead/qvzotips.ini"
# a fresh home, then one the program has used
for start in first second; do
  rm -f "$work/ready"
  out=$("$first_window" --ready "$work/ready" --look -- "$main" --ready "$work/ready" 2> "$work/$start.log") ||
    { tail -5 "$work/$start.log" >&2; fail "$start start: no main window"; }
  case "$out" in
    *" picture") echo "$start start: the window held its page when it appeared" ;;
    *) fail "$start start: the window was blank when it appeared ($out)" ;;
  esac
done
# The welcome face's box ("#welcome" of the main page's layout, 320 x 300 at 280,56): its first
# picture is the face at rest, in a fresh home and in a used one.
for start in first second; do
  rm -f "$work/ready"
  out=$("$first_window" --ready "$work/ready" --box 280,56,320,300 --look -- "$main" --ready "$work/ready" \
          2> "$work/face-$start.log") || { tail -5 "$work/face-$start.log" >&2; fail "$start start: no main window"; }
  case "$out" in
    *" picture") echo "$start start: the face's box held the face when the window appeared" ;;
    *) fail "$start start: the face's box was blank when the window appeared ($out)" ;;
  esac
done
