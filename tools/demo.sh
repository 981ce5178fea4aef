#!/usr/bin/env bash
# The main job on the bundled sample: builds the release tools and runs them on
# data/samples, writing into out/demo.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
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
