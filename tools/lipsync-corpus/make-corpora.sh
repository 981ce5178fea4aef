#!/bin/sh
# Makes the lip-sync training corpora from scratch: builds lipsync-corpus (Release) and
# writes OUT/16k-small (the first 100 items of OUT/16k), OUT/16k (2400 items, about 7.9 hours)
# and OUT/8k (1600 items, about 5.2 hours), then checks them. Same Debian packages, same corpora,
# whatever the number of workers (one per processor).
#   sh tools/lipsync-corpus/make-corpora.sh [OUT]     (default /work/corpus)
set -eu
OUT=${1:-/work/corpus}
SRC=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$SRC/build/rel
cmake -S "$SRC" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
JOBS=$(nproc)
cmake --build "$BUILD" -j"$JOBS" --target lipsync-corpus
TOOL=$BUILD/tools/lipsync-corpus/lipsync-corpus
rm -rf "$OUT/16k-small" "$OUT/16k" "$OUT/8k" "$OUT/READY"
"$TOOL" generate --target 16000 --out "$OUT/16k-small" --items 100 --seed 1 --jobs "$JOBS"
"$TOOL" generate --target 16000 --out "$OUT/16k" --items 2400 --seed 1 --jobs "$JOBS"
"$TOOL" generate --target 8000 --out "$OUT/8k" --items 1600 --seed 1 --jobs "$JOBS"
for c in 16k-small 16k 8k; do "$TOOL" check "$OUT/$c" > "$OUT/$c/check.txt"; head -4 "$OUT/$c/check.txt"; done
echo "cd $SRC && sh tools/lipsync-corpus/make-corpora.sh $OUT" > "$OUT/READY"
