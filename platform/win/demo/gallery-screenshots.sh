#!/usr/bin/env bash
# Screenshots of every page of the window layer's gallery, taken on a private Xvfb display
# with ImageMagick's import: one PNG per control page and dialog.
#   gallery-screenshots.sh <wingallery> <output folder> [page ...]
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: gallery-screenshots.sh <wingallery> <output folder> [page ...]" >&2
  exit 2
fi
gallery=$1
out=$2
shift 2
pages=("$@")
[ ${#pages[@]} -gt 0 ] || pages=(main message template colour open save folder)
[ -x "$gallery" ] || { echo "gallery-screenshots.sh: $gallery is not a program" >&2; exit 1; }
for tool in Xvfb import; do
  command -v "$tool" >/dev/null || { echo "gallery-screenshots.sh: missing $tool (apt-get install xvfb imagemagick)" >&2; exit 1; }
done
mkdir -p "$out"
# A display of its own (Xvfb picks the number: runs side by side never share one).
. "$(dirname "$0")/../../../tools/xvfb/private-display.sh" "$out" 800x600 - -br
n=${DISPLAY#:}
xvfb=$QV_XVFB_PID
trap 'kill $xvfb 2>/dev/null || true' EXIT
# A plain desktop colour behind the windows.
DISPLAY=":$n" xsetroot -solid '#3a6ea5' 2>/dev/null || true
status=0
for page in "${pages[@]}"; do
  rm -f "$out/ready"
  DISPLAY=":$n" QV_PRESENTER=x11 "$gallery" --show "$page" --ready "$out/ready" --hold 1500 &
  app=$!
  for _ in $(seq 100); do [ -e "$out/ready" ] && break; sleep 0.05; done
  if ! grep -q x11 "$out/ready" 2>/dev/null; then
    echo "gallery-screenshots.sh: page $page did not come up on the x11 presenter" >&2
    status=1
  else
    sleep 0.3
    DISPLAY=":$n" import -window root "$out/$page.png"
    echo "$out/$page.png"
  fi
  wait $app || { echo "gallery-screenshots.sh: page $page ended with an error" >&2; status=1; }
done
exit $status
