#!/usr/bin/env bash
# A finished movie is on the disk before it takes its name: an AVI export of a second of
# small frames under strace, which must flush the movie before the rename that puts it in
# place and the output's folder after it (so that a crash never leaves a movie of the
# output's name with bytes missing, nor loses its name).
# Usage: durable_movie_test.sh QVEXPORT
set -euo pipefail
qvexport=$1
if ! command -v strace > /dev/null 2>&1; then
    echo "durable_movie_test: strace is not installed (tools/debian-packages.txt)" >&2
    exit 1
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/qv-durable-movie-XXXXXX")
trap 'rm -rf "$work"' EXIT
work=$(cd "$work" && pwd -P)  # the trace names folders as they are, without links
mkdir "$work/in" "$work/out"
python3 - "$work/in" <<'PY'
import struct, sys, wave
folder = sys.argv[1]
w, h = 32, 24
row = w * 3
for i in range(25):
    pixels = b''.join(bytes([i * 10 % 256, y * 10, x * 8]) for y in range(h) for x in range(w))
    header = b'BM' + struct.pack('<IHHI', 54 + len(pixels), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    open('%s/f%04d.bmp' % (folder, i), 'wb').write(header + info + pixels)
with wave.open(folder + '/v.wav', 'wb') as out:
    out.setparams((1, 2, 22050, 0, 'NONE', 'not compressed'))
    out.writeframes(b'\x10\x00' * 22050)
PY
mkdir -m 700 "$work/run"
status=0
XDG_RUNTIME_DIR="$work/run" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    strace -f -qq -y -o "$work/trace" -e trace=fsync,fdatasync,rename,renameat,renameat2 \
    "$qvexport" avi --frames "$work/in/f" --wav "$work/in/v.wav" --fps 25 --count 25 "$work/out/movie.avi" \
    > "$work/said" 2>&1 || status=$?
if [ "$status" != 0 ]; then
    sed 's/^/  /' "$work/said"
    echo "FAIL the export: status $status"
    exit 1
fi
python3 - "$work/trace" "$work/out" <<'PY'
import re, sys
lines = open(sys.argv[1]).read().splitlines()
out = sys.argv[2]
target = out + '/movie.avi'
placed = next((i for i, l in enumerate(lines) if re.search(r'rename[^(]*\(.*"' + re.escape(target) + '"', l)), None)
if placed is None:
    sys.exit('FAIL no rename puts the movie in place at ' + target)
movie = re.findall(r'"([^"]*)"', lines[placed])[0]
failures = []
if not any(re.search(r'\bf(data)?sync\(\d+<' + re.escape(movie) + '>', l) for l in lines[:placed]):
    failures.append('the movie %s is not flushed before it is renamed to %s' % (movie, target))
if not any(re.search(r'\bfsync\(\d+<' + re.escape(out) + '>', l) for l in lines[placed:]):
    failures.append('the folder %s is not flushed after the movie takes its name' % out)
for f in failures:
    print('FAIL ' + f)
if failures:
    sys.exit(1)
print('the movie is flushed before its rename, its folder after')
PY
