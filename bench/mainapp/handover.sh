#!/usr/bin/env bash
# How long a second start of the main program with "/f" takes to hand its request to the
# running copy and end, beside what starting the program alone costs ("--help").
# Target: the hand-over at most 1 s more than a start alone.
#   handover.sh <QVZOMain> [runs]     (a Release build: -DCMAKE_BUILD_TYPE=Release)
set -euo pipefail
main=$1
runs=${2:-5}
work=$(mktemp -d)
first=
cleanup() { [ -n "$first" ] && kill -9 "$first" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
export HOME=$work/home QV_WIN_RENDEZVOUS=$work/rendezvous QV_AUDIO=null QV_PRESENTER=headless
mkdir -p "$HOME/.config/talkinghead"
printf '[Config]\nStartUp=0\n' > "$HOME/.config/talkinghead/qvzotips.ini"
"$main" --ready "$work/ready" 2> /dev/null &
first=$!
for _ in $(seq 600); do [ -s "$work/ready" ] && break; sleep 0.1; done
[ -s "$work/ready" ] || { echo "the first copy never showed its main page"; exit 1; }
ms() { local start; start=$(date +%s%N); "$@" > /dev/null 2>&1; echo $(( ($(date +%s%N) - start) / 1000000 )); }
worst_alone=0 worst_over=0
for _ in $(seq "$runs"); do
  alone=$(ms "$main" --help)
  over=$(ms "$main" /f)
  [ "$alone" -gt "$worst_alone" ] && worst_alone=$alone
  [ "$over" -gt "$worst_over" ] && worst_over=$over
done
kill -0 "$first" || { echo "the first copy ended"; exit 1; }
echo "hand-over: worst $worst_over ms over $runs runs; a start alone: worst $worst_alone ms"
