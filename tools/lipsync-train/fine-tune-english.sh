#!/bin/sh
# Fine-tunes the four networks from START on synthetic speech and real English recordings whose
# phones another recogniser aligned to their known text (pocketsphinx with its US English model,
# tools/lipsync-eval/real-speech-corpus.py: the same alignment as the check clips' labels):
#   sh tools/lipsync-train/fine-tune-english.sh WORK START MINUTES SYNTH LIST
# SYNTH: a synthetic corpus (tools/lipsync-corpus generate); LIST: the real-speech list of
# tools/lipsync-corpus/fetch-real-speech.py. Up to PER_SPEAKER clips of each English speaker
# below are aligned into WORK/english; klettres-en_GB (16 kHz) and fsdd-yweweler (8 kHz) go to the
# valid split, the others train; fsdd-theo, the Fish Fillets speakers and ljspeech stay out (held
# out). The real recordings count half as much as a synthetic utterance; each network stops on the
# held-out loss of the synthetic valid voices and the real valid speakers together. Resumable; two
# jobs at a time, one thread each, at the lowest priority; nothing is copied into data/OsculaData.
# Settings by environment (the defaults give the plain run):
#   PER_SPEAKER=N        clips aligned of each speaker (default 60; 0: all)
#   DIGIT_CAP=N          at most N clips of one text by one speaker (each digit of a digit
#                        speaker), counted before PER_SPEAKER (default 0: no cap)
#   WIDEN_CLOSURES=MS    p, b and m of the aligned labels widened by MS ms on each side (default 0)
#   PHONE_WEIGHT=P,..=W  training frames of those phones count W times (default: none)
#   PAUSE_NOISE=N        N copies of every training item with noise cut from the pauses of the
#                        aligned training recordings (default 0)
#   CHANNEL_COPIES_8K=N  channel copies of every training item of the 8 kHz networks (default 1)
#   CHANNELS_8K=NAME,..  the channels those copies take in turn (default: all; e.g.
#                        telephone,gsm,amr for the narrow-band ones)
#   PATIENCE=N           held-out checks without a better loss before the learning rate is halved
#                        (default 2)
#   EXTRA_SPEAKERS=S,..  more training speakers, aligned with real-speech-corpus.py --strict (a
#                        clip with a word the dictionary lacks, a phone over 0.4 s, or word and
#                        phone alignments that disagree is left out), never capped, all in
#                        training (e.g. gcompris-en-julia-wycherley; default: none)
set -eu
[ $# -eq 5 ] || { echo "usage: fine-tune-english.sh WORK START MINUTES SYNTH LIST" >&2; exit 2; }
WORK=$1; START=$2; MINUTES=$3; SYNTH=$4; LIST=$5
PER_SPEAKER=${PER_SPEAKER:-60}
DIGIT_CAP=${DIGIT_CAP:-0}
WIDEN_CLOSURES=${WIDEN_CLOSURES:-0}
PHONE_WEIGHT=${PHONE_WEIGHT:-}
PAUSE_NOISE=${PAUSE_NOISE:-0}
CHANNEL_COPIES_8K=${CHANNEL_COPIES_8K:-1}
CHANNELS_8K=${CHANNELS_8K:-}
EXTRA_SPEAKERS=${EXTRA_SPEAKERS:-}
PATIENCE=${PATIENCE:-2}
SPEAKERS=ktuberling-en,klettres-en,klettres-en_GB,fsdd-lucas,fsdd-george,fsdd-jackson,fsdd-nicolas,fsdd-yweweler
SRC=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$SRC/build/rel
cmake -S "$SRC" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TRAINER_NATIVE=ON >/dev/null
cmake --build "$BUILD" -j2 --target lipsync-train
TOOL=$BUILD/tools/lipsync-train/lipsync-train
mkdir -p "$WORK"
ALIGNED=$WORK/english-aligned
[ -f "$ALIGNED/items.tsv" ] || nice -n 19 python3 "$SRC/tools/lipsync-eval/real-speech-corpus.py" "$ALIGNED" \
  --list "$LIST" --speakers "$SPEAKERS" --per-speaker "$PER_SPEAKER" --per-text "$DIGIT_CAP" >> "$WORK/align.log" 2>&1
EXTRA=$WORK/extra-aligned
if [ -n "$EXTRA_SPEAKERS" ] && [ ! -f "$EXTRA/items.tsv" ]; then
  nice -n 19 python3 "$SRC/tools/lipsync-eval/real-speech-corpus.py" "$EXTRA" --list "$LIST" \
    --speakers "$EXTRA_SPEAKERS" --strict >> "$WORK/align.log" 2>&1
fi
ENGLISH=$WORK/english
if [ ! -f "$ENGLISH/items.tsv" ]; then
  mkdir -p "$ENGLISH"
  for f in "$ALIGNED"/*.wav "$ALIGNED"/*.lab "$ALIGNED"/*.words; do ln -sf "$f" "$ENGLISH/"; done
  # shellcheck disable=SC2016
  awk -F'\t' -v OFS='\t' 'NR > 1 { $5 = ($3 == "fsdd-yweweler" || $3 == "klettres-en_GB") ? "valid" : "train" } 1' \
    "$ALIGNED/items.tsv" > "$ENGLISH/items.tsv.part"
  if [ -n "$EXTRA_SPEAKERS" ]; then
    for f in "$EXTRA"/*.wav "$EXTRA"/*.lab "$EXTRA"/*.words; do ln -sf "$f" "$ENGLISH/"; done
    awk -F'\t' -v OFS='\t' 'NR > 1 { $5 = "train"; print }' "$EXTRA/items.tsv" >> "$ENGLISH/items.tsv.part"
  fi
  mv "$ENGLISH/items.tsv.part" "$ENGLISH/items.tsv"
fi
features() {  # OUT.feat RATE CHANNEL-COPIES [CHANNELS]
  [ -f "$WORK/$1" ] || nice -n 19 "$TOOL" features "$WORK/$1" "$SYNTH" "$ENGLISH" --rate "$2" --noise-copies 1 \
    --speed-copies 1 --speed-range 0.80 1.25 --channel-copies "$3" ${4:+--channels "$4"} \
    --widen-closures "$WIDEN_CLOSURES" \
    --pause-noise-copies "$PAUSE_NOISE" --jobs 2 \
    >> "$WORK/features.log" 2>&1
}
features 16k.feat 16000 2
features 8k.feat 8000 "$CHANNEL_COPIES_8K" "$CHANNELS_8K"
weights() {  # weight file name of a rate and direction
  case $1-$2 in
    16k-forward) echo Wt16M9fs.dat ;; 16k-backward) echo Wt16M9bs.dat ;;
    8k-forward) echo Wt8S9fs.dat ;; 8k-backward) echo Wt8S9bs.dat ;;
  esac
}
job() {  # RATE DIRECTION
  nice -n 19 "$TOOL" train "$WORK/$1.feat" "$WORK/$1-$2" --direction "$2" --state 256 --threads 1 --batch 4 --seed 1 \
    --lr 0.0002 --patience "$PATIENCE" --minutes "$MINUTES" --eval-batches 200 --init "$START/$(weights "$1" "$2")" \
    --weight "real:=0.5" ${PHONE_WEIGHT:+--phone-weight "$PHONE_WEIGHT"} >> "$WORK/$1-$2.log" 2>&1
}
job 16k forward & job 16k backward & wait
job 8k forward & job 8k backward & wait
tail -n 1 "$WORK"/*-*.log
