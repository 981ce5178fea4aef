#!/usr/bin/env bash
# Times our AVI export (qvexport) against ffmpeg on the same frames and WAV, side by side on
# one core, uncompressed and Motion JPEG (both at the same fixed quantiser, full-range samples):
#   bash bench/avi/avi_export_vs_ffmpeg.sh [frames] [WxH] [runs]
# Builds the release tools into build/release first (BUILD=folder to use another build).
# Prints each program's mean time and the ratio ffmpeg / qvexport (above 1: qvexport is
# faster). Files go to a private temporary folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
frames=${1:-300}
size=${2:-640x480}
runs=${3:-10}
build=${BUILD:-"$root/build/release"}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF -DQV_BENCH=ON >/dev/null
cmake --build "$build" -j4 --target qvexport >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ffmpeg -v error -f lavfi -i "testsrc=size=$size:rate=25" -frames:v "$frames" -pix_fmt bgr24 -start_number 0 "$work/f%04d.bmp"
ffmpeg -v error -f lavfi -i "sine=frequency=300:sample_rate=22050" -t "$(awk "BEGIN{print $frames / 25}")" -c:a pcm_s16le "$work/v.wav"
# Both programs on the same single core, one after the other, from a warm cache; the
# export lock is a private one, so exports of other users of the build do not queue ours.
core=${CORE:-$(( $(nproc) - 1 ))}  # CORE=n picks another core
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"
qv="taskset -c $core $build/tools/qvexport/qvexport avi --frames $work/f --wav $work/v.wav --fps 25 --count $frames"
ff="taskset -c $core ffmpeg -v error -y -framerate 25 -i $work/f%04d.bmp -i $work/v.wav -c:a pcm_s16le"

compare() {
    local name=$1 ours=$2 theirs=$3
    hyperfine -N --warmup 2 --runs "$runs" --style none --export-json "$work/$name.json" \
        -n qvexport "$ours" -n ffmpeg "$theirs" >/dev/null
    python3 - "$work/$name.json" "$name" "$frames" "$size" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
q, f = r["qvexport"], r["ffmpeg"]
print(f"{sys.argv[2]}: {sys.argv[3]} frames at {sys.argv[4]}")
for n, x in (("qvexport", q), ("ffmpeg", f)):
    print(f"  {n:9s} {x['mean']:7.3f} s +- {x['stddev']:.3f}  (user {x['user']:.3f} s, system {x['system']:.3f} s)")
print(f"  ratio ffmpeg / qvexport: {f['mean'] / q['mean']:.2f}x"
      f" (processor time: {(f['user'] + f['system']) / (q['user'] + q['system']):.2f}x, the ratio to trust on a busy machine)")
PY
}
compare "uncompressed" "$qv $work/ours.avi" "$ff -c:v rawvideo -pix_fmt bgr24 $work/ffmpeg.avi"
compare "mjpeg" "$qv --codec mjpeg $work/ours-mjpeg.avi" \
    "$ff -c:v mjpeg -q:v 3 -pix_fmt yuvj420p $work/ffmpeg-mjpeg.avi"
