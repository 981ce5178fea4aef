#!/usr/bin/env bash
# Makes the seed corpus of the AVI reader fuzz target: tiny AVI files from ffmpeg.
# Our own writer's files (plain and OpenDML) are added with qvexport, see data/README.md.
set -euo pipefail
out=${1:-$(dirname "$0")/corpus}
mkdir -p "$out"
common=(-v error -y -fflags +bitexact -f lavfi -i testsrc=size=8x6:rate=5 -f lavfi -i sine=sample_rate=4000 -t 0.4)
ffmpeg "${common[@]}" -c:v rawvideo -pix_fmt bgr24 -c:a pcm_u8 -flags +bitexact "$out/ffmpeg-raw.avi"
ffmpeg "${common[@]}" -c:v mjpeg -c:a pcm_s16le -flags +bitexact "$out/ffmpeg-mjpeg.avi"
ffmpeg "${common[@]}" -c:v mpeg4 -g 2 -bf 0 -an -flags +bitexact "$out/ffmpeg-mpeg4.avi"
# Seeds from our own writer (plain, Motion JPEG, OpenDML), when the maker is built:
maker=${AVI_CORPUS_MAKER:-$(dirname "$0")/../../../../build/test/platform/media/avi_corpus_maker}
if [ -x "$maker" ]; then "$maker" "$out"; else echo "make-corpus: $maker not built; ours-*.avi left out" >&2; fi
