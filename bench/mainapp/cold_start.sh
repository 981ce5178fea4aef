#!/usr/bin/env bash
# Cold start of the main program to its main page's first paint on a private Xvfb display,
# with and without the welcome face's model, and the resident memory once it shows.
# Targets: at most 1 s without the model, 2 s with it; at most 100 MB resident.
#   cold_start.sh <QVZOMain> [runs]     (a Release build: -DCMAKE_BUILD_TYPE=Release)
set -euo pipefail
main=$1
runs=${2:-5}
command -v Xvfb > /dev/null || { echo "missing Xvfb"; exit 1; }
work=$(mktemp -d)
# A display of its own (Xvfb picks the number: runs side by side never share one).
. "$(dirname "$0")/../../tools/xvfb/private-display.sh" "$work" 1024x768
n=${DISPLAY#:}
xvfb=$QV_XVFB_PID
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
export DISPLAY=":$n" QV_PRESENTER=x11 QV_AUDIO=null HOME=$work/home QV_WIN_RENDEZVOUS=$work/rendezvous
mkdir -p "$HOME"

# The install folder the program finds beside itself, and a data root without the model.
install=$(cd "$(dirname "$main")/.." && pwd)/share/talkinghead
[ -d "$install" ] || install=$(cd "$(dirname "$main")/../.." && pwd)/share/talkinghead
[ -d "$install" ] || { echo "no install folder beside $main"; exit 1; }
bare=$work/bare
mkdir -p "$bare/share/talkinghead"
for f in "$install"/*; do
  [ "$(basename "$f")" = mainface.tjm ] || ln -s "$f" "$bare/share/talkinghead/"
done

measure() {  # LABEL [--data-root DIR]
  local label=$1; shift
  local total=0 worst=0 rss=0
  for i in $(seq "$runs"); do
    rm -f "$work/ready"
    local start end ms pid
    start=$(date +%s%N)
    "$main" "$@" --ready "$work/ready" 2> /dev/null &
    pid=$!
    while [ ! -s "$work/ready" ]; do
      kill -0 $pid 2>/dev/null || { echo "$label: the program ended early"; exit 1; }
      sleep 0.005
    done
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    sleep 0.5
    rss=$(awk '/^VmRSS/ {print int($2 / 1024)}' "/proc/$pid/status")
    kill $pid
    wait $pid 2>/dev/null || true
    total=$((total + ms))
    [ $ms -gt $worst ] && worst=$ms
  done
  echo "$label: first paint mean $((total / runs)) ms, worst $worst ms over $runs runs; resident $rss MB"
}

measure "with the welcome model"
measure "without the model" --data-root "$bare"
