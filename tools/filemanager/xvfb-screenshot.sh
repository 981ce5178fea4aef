#!/usr/bin/env bash
# The file manager page on a private Xvfb display with the X11 presenter: the main program
# started with "/f" and driven by a UI script, one screenshot of the model tab and one of
# the script tab (the album, photo-player and export controls registered for a new user
# first). Look at them.
#   xvfb-screenshot.sh <QVZOMain> <out-dir>
set -euo pipefail
main=$1
out=$2
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'kill ${QV_XVFB_PID:-} 2>/dev/null || true; rm -rf "$work"' EXIT
. "$(dirname "$0")/../xvfb/private-display.sh" "$work" 1280x800 93
export QV_PRESENTER=x11 QV_AUDIO=${QV_AUDIO:-null} HOME=$work/home QV_WIN_RENDEZVOUS=$work/rendezvous
mkdir -p "$HOME/Documents"
# The controls the page hosts, registered for this user as an install registers them.
bin=$(cd "$(dirname "$main")" && pwd)
. "$(dirname "$0")/../mainapp/private-registry.sh" "$bin" "$work"
cat > "$work/steps.ui" <<UI
wait 1500
shot $out/filemanager-models.png
click @2Message
wait 800
shot $out/filemanager-scripts.png
quit
UI
status=0
"$main" /f --trace --ui-script "$work/steps.ui" 2> "$work/trace.log" || status=$?
if [ "$status" -ne 0 ]; then
  echo "xvfb-screenshot: the main program ended with status $status" >&2
  sed 's/^/  trace: /' "$work/trace.log" >&2
  exit 1
fi
for shot in filemanager-models filemanager-scripts; do echo "screenshot: $out/$shot.png"; done
