#!/bin/sh
# Fine-tunes the four networks from START on synthetic speech and aligned real speech, the real
# speech counting less than the exactly labelled synthetic speech, and stops each network on
# real English speakers held out of training (the valid split of the English alignments):
#   sh tools/lipsync-train/fine-tune-real.sh WORK START MINUTES SYNTH ENGLISH OTHER
# SYNTH: a synthetic corpus (tools/lipsync-corpus generate); ENGLISH and OTHER: alignments by
# tools/lipsync-align (English, and the other languages; OTHER's kept.tsv gives each item's mean
# posterior). Made in WORK: corpora/en-words (ENGLISH without the spoken digits), corpora/fsdd
# (the digits, 8000 Hz only), corpora/other (OTHER's items of a posterior of at least
# MIN_POSTERIOR, as high as the English ones), the feature caches (16 kHz; at 8 kHz the
# synthetic speech and English words with telephone, codec and room copies, the other languages,
# the digits) and a folder per network with its best.dat.
# Resumable: what exists is kept, the training goes on from its checkpoint. Two jobs at a time,
# one thread each, at the lowest priority; nothing is copied into data/OsculaData.
set -eu
[ $# -eq 6 ] || { echo "usage: fine-tune-real.sh WORK START MINUTES SYNTH ENGLISH OTHER" >&2; exit 2; }
WORK=$1; START=$2; MINUTES=$3; SYNTH=$4; ENGLISH=$5; OTHER=$6
MIN_POSTERIOR=${MIN_POSTERIOR:-0.4}
REAL_WEIGHT=${REAL_WEIGHT:-0.4}      # every real recording
DIGIT_WEIGHT=${DIGIT_WEIGHT:-0.15}   # the digits, so that they do not outweigh the words
LR=${LR:-0.0002}
VALID=${VALID:-ktuberling-en}        # the held-out English speakers that decide when to stop
SRC=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$SRC/build/rel
cmake -S "$SRC" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TRAINER_NATIVE=ON >/dev/null
cmake --build "$BUILD" -j2 --target lipsync-train
TOOL=$BUILD/tools/lipsync-train/lipsync-train
mkdir -p "$WORK/corpora"

# subset NAME FROM AWK-PROGRAM: the items of corpus FROM the program prints (it reads FROM's
# kept.tsv first, then its items.tsv), as links to FROM's files.
subset() {
  out=$WORK/corpora/$1
  [ -f "$out/items.tsv" ] && return 0
  mkdir -p "$out"
  awk -F'\t' -v OFS='\t' "$3" "$2/kept.tsv" "$2/items.tsv" > "$out/items.tsv.part"
  tail -n +2 "$out/items.tsv.part" | cut -f1 | while read -r id; do
    for e in wav lab words; do ln -sf "$2/$id.$e" "$out/$id.$e"; done
  done
  mv "$out/items.tsv.part" "$out/items.tsv"
}
# shellcheck disable=SC2016
subset en-words "$ENGLISH" 'FNR==NR{next} FNR==1 || $1!~/^fsdd_/'
# shellcheck disable=SC2016
subset fsdd "$ENGLISH" 'FNR==NR{next} FNR==1 || $1~/^fsdd_/'
subset other "$OTHER" "FNR==NR{if(FNR>1)p[\$1]=\$3; next} FNR==1 || p[\$1]>=$MIN_POSTERIOR"

C=$WORK/corpora
features() {  # OUT.feat RATE COPIES CORPUS...
  out=$WORK/$1; rate=$2; copies=$3; shift 3
  # shellcheck disable=SC2086
  [ -f "$out" ] || nice -n 19 "$TOOL" features "$out" "$@" --rate "$rate" $copies --speed-range 0.80 1.25 --jobs 2 \
    >> "$WORK/features.log" 2>&1
}
features 16k.feat 16000 "--noise-copies 1 --speed-copies 1" "$SYNTH" "$C/en-words" "$C/other"
features 8k-digits.feat 8000 "--noise-copies 1" "$C/fsdd"
features 8k-other.feat 8000 "--noise-copies 1 --speed-copies 1" "$C/other"
# English words and the synthetic speech also through the telephone band, GSM and AMR (and the
# other channels) at 8 kHz: the 8 kHz pair hears more than digits.
features 8k.feat 8000 "--noise-copies 1 --speed-copies 1 --channel-copies 2" "$SYNTH" "$C/en-words"

weights() {  # weight file name of a rate and direction
  case $1-$2 in
    16k-forward) echo Wt16M9fs.dat ;; 16k-backward) echo Wt16M9bs.dat ;;
    8k-forward) echo Wt8S9fs.dat ;; 8k-backward) echo Wt8S9bs.dat ;;
  esac
}
job() {  # RATE DIRECTION FEATURES
  nice -n 19 "$TOOL" train "$3" "$WORK/$1-$2" --direction "$2" --state 256 --threads 1 --batch 4 --seed 1 \
    --lr "$LR" --patience 2 --minutes "$MINUTES" --eval-batches 200 --init "$START/$(weights "$1" "$2")" \
    --weight "fsdd=$DIGIT_WEIGHT" --weight "real:=$REAL_WEIGHT" --valid-voice "$VALID" >> "$WORK/$1-$2.log" 2>&1
}
job 16k forward "$WORK/16k.feat" & job 16k backward "$WORK/16k.feat" & wait
EIGHT=$WORK/8k.feat,$WORK/8k-other.feat,$WORK/8k-digits.feat
job 8k forward "$EIGHT" & job 8k backward "$EIGHT" & wait
tail -n 1 "$WORK"/*-*.log
