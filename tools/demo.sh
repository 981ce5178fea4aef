#!/usr/bin/env bash
# The main job on the bundled sample: builds the release tools and runs them on
# data/samples, writing into out/demo.
set -euo pipefail
# Usage: bash tools/demo.sh [speech.wav]   (a recording of your own speech in place of the sample)
root=$(cd "$(dirname "$0")/.." && pwd)
speech=$(realpath "${1:-$root/data/samples/speech.wav}")
bash "$root/tools/install-deps.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF
cmake --build "$build" -j "$(nproc)"
out="$root/out/demo"
mkdir -p "$out"
tpstool="$build/tools/tpstool/tpstool"

# The bundled speech sample becomes a voice script and comes back as a WAV file.
"$tpstool" encode --quality 3 "$root/data/samples/speech.wav" "$out/speech.tps"
"$tpstool" decode "$out/speech.tps" "$out/speech-decoded.wav"
"$tpstool" info "$out/speech.tps"
echo "demo: wrote $out/speech.tps and $out/speech-decoded.wav"

# The astronaut model speaks: frames and a WAV from the kernel, then a movie from them.
# (The script made above carries the voice only; the recorded speech gives the kernel its
# mouth keys through the lip-sync engine.)
# A render replaces the one before it whole; the count is the one qvrender reports.
frames="$out/frames"
said=$("$build/tools/qvrender/qvrender" --model "$root/data/models/astronaut.tjm" --source "$speech" \
  --out "$frames" --fps 25 --size 320,240 --seed 1 --gif)
echo "$said"
count=$(sed -n 's/^qvrender: wrote \([0-9][0-9]*\) frames .*/\1/p' <<< "$said")
[ -n "$count" ] || { echo "demo: qvrender did not say how many frames it wrote" >&2; exit 1; }
"$build/tools/qvexport/qvexport" avi --frames "$frames/f" --wav "$frames/voice.wav" --fps 25 --count "$count" \
  --codec mjpeg "$out/demo.avi"
echo "demo: wrote $count frames, voice.wav and anim.gif in $frames, and $out/demo.avi"

# The bundled text script: the kernel speaks it (espeak-ng) and renders the frames and the
# spoken wave; tpstool keeps the speech as a voice script with its keys.
text_frames="$out/text-frames"
"$build/tools/qvrender/qvrender" --model "$root/data/models/astronaut.tjm" --source "$root/data/samples/greeting.tps" \
  --out "$text_frames" --fps 25 --size 320,240 --seed 1
"$tpstool" speak --model "$root/data/models/astronaut.tjm" "$root/data/samples/greeting.tps" "$out/greeting-voice.tps"
echo "demo: wrote the spoken text's frames and voice.wav in $text_frames, and $out/greeting-voice.tps"
