#!/bin/sh
# Makes the lip-sync training corpora from scratch: builds lipsync-corpus (Release) and
# writes OUT/16k-small (the first 100 items of OUT/16k), OUT/16k (about 3 hours) and
# OUT/8k (about 2 hours), then checks them. Same Debian packages, same corpora.
#   sh tools/lipsync-corpus/make-corpora.sh [OUT]     (default /work/corpus)
set -eu
OUT=${1:-/work/corpus}
SRC=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$SRC/build/rel
cmake -S "$SRC" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j3 --target lipsync-corpus
TOOL=$BUILD/tools/lipsync-corpus/lipsync-corpus
rm -rf "$OUT/16k-small" "$OUT/16k" "$OUT/8k" "$OUT/READY"
"$TOOL" generate --target 16000 --out "$OUT/16k-small" --items 100 --seed 1 --jobs 3
"$TOOL" generate --target 16000 --out "$OUT/16k" --items 950 --seed 1 --jobs 3
"$TOOL" generate --target 8000 --out "$OUT/8k" --items 630 --seed 1 --jobs 3
for c in 16k-small 16k 8k; do "$TOOL" check "$OUT/$c" > "$OUT/$c/check.txt"; head -4 "$OUT/$c/check.txt"; done
echo "cd $SRC && sh tools/lipsync-corpus/make-corpora.sh $OUT" > "$OUT/READY"
