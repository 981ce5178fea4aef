#!/usr/bin/env bash
# Inputs that would block: a FIFO given where a tool reads a WAV file ends each tool within
# 5 s with a message that says what it is (nobody ever writes to it), and SIGTERM ends a
# qvrender job within 2 s whenever it comes, leaving the output folder as it was.
# Usage: blocking-input-test.sh VOXBENCH_CLI TPSTOOL QVEXPORT QVRENDER MODEL WAV
set -uo pipefail
. "$(dirname "$0")/../../cmake/tests/exit_checks.sh"
voxbench=$1 tpstool=$2 qvexport=$3 qvrender=$4 model=$5 wav=$6
work=$(mktemp -d "${TMPDIR:-/tmp}/qv-blocking-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

fifo=$work/voice.wav
mkfifo "$fifo"
# A few frames for the movie export, made from the real voice.
"$qvrender" --model "$model" --source "$wav" --out "$work/frames" --fps 5 --size 64,48 > "$work/render.log" 2>&1 ||
  { cat "$work/render.log"; exit 1; }
count=$(ls "$work/frames" | grep -c '^f[0-9]*\.bmp$')

# name|command...: each ends within 5 s, with status 1 and the FIFO named as one
while IFS='|' read -r name cmd; do
  [ -z "$name" ] && continue
  start=$(date +%s%N)
  status=0
  eval "timeout -s KILL 5 $cmd" > "$work/out" 2> "$work/err" || status=$?
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  if [ "$status" = 137 ]; then fail "$name: still waiting after 5 s"; continue; fi
  if ! ended_as "$status" 1 "$work/err" > /dev/null; then fail "$name: status $status"; sed 's/^/  /' "$work/err"; continue; fi
  if ! grep -q "pipe (FIFO), not a regular file" "$work/err" "$work/out"; then
    fail "$name: no reason in:"; sed 's/^/  /' "$work/err" "$work/out"; continue
  fi
  echo "ok   $name (${ms} ms): $(grep -h "pipe" "$work/err" "$work/out" | head -1)"
done <<EOF
voxbench-cli import|"$voxbench" import "$fifo" --no-lipsync
tpstool encode|"$tpstool" encode "$fifo" "$work/out.tps"
qvexport avi --wav|"$qvexport" avi --frames "$work/frames/f" --wav "$fifo" --fps 5 --count $count "$work/out.avi"
qvrender --source|"$qvrender" --model "$model" --source "$fifo" --out "$work/fifo-out" --fps 5 --size 64,48
EOF

# SIGTERM at points from the start to the frames: the job ends within 2 s with status 130
# (143 before it takes the signal over, or it is done already) and an earlier render in the
# output folder stays as it was.
mkdir -p "$work/kept"
cp "$work/frames/"* "$work/kept/"
before=$(cd "$work/kept" && ls -l --time-style=+%s.%N | md5sum)
# A text script is spoken before its frames: SIGTERM while it speaks too.
"$tpstool" text "$(for _ in $(seq 25); do printf 'A sentence that goes on for a while. '; done)" "$work/talk.tps" > /dev/null
for run in "$wav 0.05" "$wav 0.2" "$wav 0.5" "$wav 1" "$wav 1.5" "$wav 2" "$wav 3" "$wav 6" \
           "$work/talk.tps 0.2" "$work/talk.tps 0.5" "$work/talk.tps 0.8"; do
  source=${run% *} delay=${run##* }
  "$qvrender" --model "$model" --source "$source" --out "$work/kept" --fps 50 --size 640,480 > /dev/null 2> "$work/err" &
  pid=$!
  sleep "$delay"
  kill -TERM "$pid" 2>/dev/null
  sent=$(date +%s%N)
  for _ in $(seq 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  status=0
  if kill -0 "$pid" 2>/dev/null; then
    fail "SIGTERM after $delay s (${source##*/}): still running 2 s later"
    kill -KILL "$pid"; wait "$pid" 2>/dev/null; continue
  fi
  wait "$pid" || status=$?
  ms=$(( ($(date +%s%N) - sent) / 1000000 ))
  if sanitizer_report "$work/err"; then
    fail "SIGTERM after $delay s (${source##*/}): a sanitizer reported an error"; sed 's/^/  /' "$work/err"; continue
  fi
  if [ "$status" = 0 ]; then
    echo "ok   SIGTERM after $delay s (${source##*/}): the render was done"
    before=$(cd "$work/kept" && ls -l --time-style=+%s.%N | md5sum)  # a new earlier render
    continue
  fi
  # 143: the signal came before qvrender took it over, and ended it at once.
  if [ "$status" != 130 ] && [ "$status" != 143 ]; then
    fail "SIGTERM after $delay s (${source##*/}): status $status"; sed 's/^/  /' "$work/err"; continue
  fi
  after=$(cd "$work/kept" && ls -l --time-style=+%s.%N | md5sum)
  [ "$before" = "$after" ] || fail "SIGTERM after $delay s (${source##*/}): the earlier render changed"
  echo "ok   SIGTERM after $delay s (${source##*/}): ended in ${ms} ms: $(tail -1 "$work/err")"
done

[ "$failures" = 0 ] || { echo "$failures failures"; exit 1; }
