#!/bin/sh
# Makes the engine's four network weight files from the synthetic corpora and puts them in
# data/OsculaData: features of every item of both corpora through the engine's own front end
# at each network's rate (items of 16000 Hz and above also taken to 8000 Hz for the 8 kHz
# pair), each training item also twice with added noise and four times read at another speed;
# then the 16 kHz and the 8 kHz pair trained side by side (four background jobs, each
# resumable: run the script again to go on from the last checkpoints).
#   sh tools/lipsync-train/train-all.sh [CORPORA] [WORK] [MINUTES] [STATE] [START] [THREADS] [DROPOUT]
# CORPORA holds 16k/ and 8k/ (tools/lipsync-corpus/make-corpora.sh); WORK gets the feature
# caches, the checkpoints and the logs (default build/train); MINUTES caps each job's
# training time (default 28); STATE is the number of state units (default 256); START, when
# given, is a folder of the four weight files to go on from (their own state size) instead of
# random weights; THREADS is the number of threads of each job (default 1); DROPOUT is the
# share of previous-state inputs dropped per utterance in training (default 0). Each job checks
# the held-out voices (and writes a checkpoint) every 1000 batches and at the end of each epoch.
set -eu
CORPORA=${1:-/work/corpus}
SRC=$(cd "$(dirname "$0")/../.." && pwd)
WORK=${2:-$SRC/build/train}
MINUTES=${3:-28}
STATE=${4:-256}
START=${5:-}
THREADS=${6:-1}
DROPOUT=${7:-0}
BUILD=$SRC/build/rel
cmake -S "$SRC" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TRAINER_NATIVE=ON >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target lipsync-train
TOOL=$BUILD/tools/lipsync-train/lipsync-train
mkdir -p "$WORK"
[ -f "$WORK/16k.feat" ] || "$TOOL" features "$WORK/16k.feat" "$CORPORA/16k" "$CORPORA/8k" --rate 16000 \
  --noise-copies 2 --speed-copies 4 --speed-range 0.80 1.25
[ -f "$WORK/8k.feat" ] || "$TOOL" features "$WORK/8k.feat" "$CORPORA/8k" "$CORPORA/16k" --rate 8000 \
  --noise-copies 2 --speed-copies 4 --speed-range 0.80 1.25
weights() {  # weight file name of a rate and direction
  case $1-$2 in
    16k-forward) echo Wt16M9fs.dat ;; 16k-backward) echo Wt16M9bs.dat ;;
    8k-forward) echo Wt8S9fs.dat ;; 8k-backward) echo Wt8S9bs.dat ;;
  esac
}
for rate in 16k 8k; do
  for direction in forward backward; do
    if [ -n "$START" ]; then set -- --init "$START/$(weights $rate $direction)"; else set --; fi
    nohup "$TOOL" train "$WORK/$rate.feat" "$WORK/$rate-$direction" --direction $direction --state "$STATE" \
      --threads "$THREADS" --batch 4 --seed 1 --minutes "$MINUTES" --eval-batches 1000 --dropout "$DROPOUT" "$@" >> "$WORK/$rate-$direction.log" 2>&1 &
  done
done
wait
for rate in 16k 8k; do
  for direction in forward backward; do
    cp "$WORK/$rate-$direction/best.dat" "$SRC/data/OsculaData/$(weights $rate $direction)"
  done
done
tail -n 2 "$WORK"/*.log
