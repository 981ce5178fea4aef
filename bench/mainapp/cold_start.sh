#!/usr/bin/env bash
# Cold start of the main program to its main page's first paint on a private Xvfb display,
# with and without the welcome face's model, and the resident memory once it shows.
# Targets: at most 1 s without the model, 2 s with it; at most 100 MB resident.
# Then, side by side on one core, the start to the first window against the plainest X
# program a user knows, `xmessage hello`, both timed by first_window (bench/mainapp) from
# launch to the map of their first top-level window and to the first picture in it; the
# targets: our first picture at most 15 ms after our map and 40 ms after xmessage's. The
# programs run on the first core the caller lets the script use; what waits for them (the
# script's own polling, first_window) on the next one.
#   cold_start.sh <QVZOMain> [runs]     (a Release build with -DQV_BENCH=ON)
set -euo pipefail
main=$1
runs=${2:-5}
first_window=${FIRST_WINDOW:-$(cd "$(dirname "$main")/.." && pwd)/bench/mainapp/first_window}
[ -x "$first_window" ] || { echo "no first_window at $first_window (build with -DQV_BENCH=ON, or set FIRST_WINDOW)"; exit 1; }
command -v xmessage > /dev/null || { echo "missing xmessage (apt-get install x11-utils)"; exit 1; }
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

core=$(taskset -pc $$ | sed 's/.*: //; s/[,-].*//')
watch_core=$(( (core + 1) % $(nproc) ))
# (from here on this shell, and so its polling, runs on the watching core; the programs are
# started on the measured one)
taskset -pc "$watch_core" $$ > /dev/null
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

limit=${QV_START_LIMIT:-30}  # seconds a start may take before the bench gives up on it
measure() {  # LABEL [--data-root DIR]
  local label=$1; shift
  local all=() worst=0 rss=0
  for i in $(seq "$runs"); do
    rm -f "$work/ready"
    local start end ms pid
    start=$(date +%s%N)
    taskset -c "$core" "$main" "$@" --ready "$work/ready" 2> /dev/null &
    pid=$!
    while [ ! -s "$work/ready" ]; do
      kill -0 $pid 2>/dev/null || { echo "$label: the program ended early"; exit 1; }
      if [ $(( ($(date +%s%N) - start) / 1000000000 )) -ge "$limit" ]; then
        kill $pid 2>/dev/null || true
        echo "$label: no first paint within $limit s (a modal error box?)"
        exit 1
      fi
      sleep 0.005
    done
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    sleep 0.5
    rss=$(awk '/^VmRSS/ {print int($2 / 1024)}' "/proc/$pid/status")
    kill $pid
    wait $pid 2>/dev/null || true
    all+=("$ms")
    [ $ms -gt $worst ] && worst=$ms
  done
  echo "$label: first paint median $(median "${all[@]}") ms, worst $worst ms over $runs runs; resident $rss MB"
}

measure "with the welcome model"
measure "without the model" --data-root "$bare"

# Side by side: pairs ours, xmessage, ours, ... after one warm-up each, on one core, in the home
# the runs above used; the median of each, and the median of how much longer ours took in each
# pair, with their range. Each is timed to the map of its window and to the first picture a
# person sees in it (first_window --picture reads the window back every 2 ms until it is not
# one colour). first_window runs on another core than the pair.
# Ours is timed by its main window (by its title): the window a person waits for. Then, in
# as many starts of ours in the used home, the welcome face's box ("#welcome", 320 x 300 at
# 280,56 of the window) is timed to its first picture (first_window --box: not one colour, not
# mostly white); the target: the face at most 15 ms after the map, and never blank white.
main_title="Parlamo v3.0"
face_box=280,56,320,300
pairs=$(( runs > 7 ? runs : 7 ))
once() {  # ours | theirs: milliseconds to the map, (ours:) the first paint, the first picture
  if [ "$1" = ours ]; then
    rm -f "$work/ready"
    taskset -c "$watch_core" "$first_window" --ready "$work/ready" --title "$main_title" --picture -- taskset -c "$core" "$main" --ready "$work/ready" 2> /dev/null
  else
    taskset -c "$watch_core" "$first_window" --picture -- taskset -c "$core" xmessage hello 2> /dev/null
  fi
}
once ours > /dev/null && once theirs > /dev/null
maps=() paints=() pictures=() peer_maps=() peer_pictures=() more_map=() more_picture=() late=() peer_late=()
for _ in $(seq "$pairs"); do
  read -r m p q <<< "$(once ours)"
  read -r tm tq <<< "$(once theirs)"
  maps+=("$m") paints+=("$p") pictures+=("$q") peer_maps+=("$tm") peer_pictures+=("$tq")
  more_map+=("$(awk "BEGIN{print $m - $tm}")") more_picture+=("$(awk "BEGIN{print $q - $tq}")")
  late+=("$(awk "BEGIN{print $q - $m}")") peer_late+=("$(awk "BEGIN{print $tq - $tm}")")
done
range() { printf '(%.1f to %.1f)' "$(printf '%s\n' "$@" | sort -g | head -1)" "$(printf '%s\n' "$@" | sort -g | tail -1)"; }
row() {  # LABEL OURS... -- THEIRS... -- MORE...
  local label=$1; shift
  local ours=() theirs=() more=()
  while [ "$1" != -- ]; do ours+=("$1"); shift; done; shift
  while [ "$1" != -- ]; do theirs+=("$1"); shift; done; shift
  more=("$@")
  printf '%-34s %6.1f ms %6.1f ms %6.1f ms %s\n' "$label" "$(median "${ours[@]}")" "$(median "${theirs[@]}")" \
    "$(median "${more[@]}")" "$(range "${more[@]}")"
}
printf '%-34s %9s %9s %9s %s\n' "median of $pairs pairs" ours xmessage more "(pairs' range)"
row "launch to map" "${maps[@]}" -- "${peer_maps[@]}" -- "${more_map[@]}"
row "launch to first picture" "${pictures[@]}" -- "${peer_pictures[@]}" -- "${more_picture[@]}"
printf '%-34s %6.1f ms %6.1f ms %s\n' "map to first picture" "$(median "${late[@]}")" "$(median "${peer_late[@]}")" \
  "$(range "${late[@]}")"
printf '%-34s %6.1f ms\n' "launch to our first paint" "$(median "${paints[@]}")"
faces=() blank=0
for _ in $(seq "$pairs"); do
  rm -f "$work/ready"
  read -r m p q look <<< "$(taskset -c "$watch_core" "$first_window" --ready "$work/ready" --title "$main_title" \
    --box "$face_box" --picture --look -- taskset -c "$core" "$main" --ready "$work/ready" 2> /dev/null)"
  faces+=("$(awk "BEGIN{print $q - $m}")")
  [ "$look" = picture ] || blank=$((blank + 1))
done
printf '%-34s %6.1f ms %s; blank at the map in %d of %d starts\n' "map to the face in its box" "$(median "${faces[@]}")" \
  "$(range "${faces[@]}")" "$blank" "$pairs"
echo "targets: first picture at most 15 ms after the map, at most 40 ms after xmessage's"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
