#!/bin/sh
# One round of training on synthetic speech and aligned real speech: the features of the given
# corpora at both rates (every training item also with noise, speed and channel copies), then the
# four networks, each starting from the weight file of the same name in START (the round
# before) and going on from its checkpoint when run again. At most three jobs at a time, each on
# one thread, at the lowest priority. Each job's best.dat is left in WORK/<rate>-<direction>/;
# nothing is copied into data/OsculaData.
#   sh tools/lipsync-train/train-round.sh WORK START MINUTES CORPUS...
# CORPUS: folders in the corpus format (tools/lipsync-corpus generate, tools/lipsync-align).
set -eu
[ $# -ge 4 ] || { echo "usage: train-round.sh WORK START MINUTES CORPUS..." >&2; exit 2; }
WORK=$1; START=$2; MINUTES=$3; shift 3
SRC=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$SRC/build/rel
cmake -S "$SRC" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TRAINER_NATIVE=ON >/dev/null
cmake --build "$BUILD" -j3 --target lipsync-train
TOOL=$BUILD/tools/lipsync-train/lipsync-train
COPIES=${COPIES:---noise-copies 2 --speed-copies 4 --speed-range 0.80 1.25 --channel-copies 2}
mkdir -p "$WORK"
for rate in 16000 8000; do
  feat=$WORK/$((rate / 1000))k.feat
  # shellcheck disable=SC2086
  [ -f "$feat" ] || nice -n 19 "$TOOL" features "$feat" "$@" --rate $rate $COPIES --jobs 3 >> "$WORK/features.log" 2>&1
done
weights() {  # weight file name of a rate and direction
  case $1-$2 in
    16k-forward) echo Wt16M9fs.dat ;; 16k-backward) echo Wt16M9bs.dat ;;
    8k-forward) echo Wt8S9fs.dat ;; 8k-backward) echo Wt8S9bs.dat ;;
  esac
}
job() {
  nice -n 19 "$TOOL" train "$WORK/$1.feat" "$WORK/$1-$2" --direction "$2" --state 256 --threads 1 --batch 4 --seed 1 \
    --lr 0.0005 --minutes "$MINUTES" --eval-batches 500 --init "$START/$(weights "$1" "$2")" >> "$WORK/$1-$2.log" 2>&1
}
job 16k forward & job 16k backward & job 8k forward & wait
job 8k backward
tail -n 1 "$WORK"/*-*.log
