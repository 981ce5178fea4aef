#!/usr/bin/env bash
# A render waits on the disk once, not once a frame: the sample speech rendered under strace.
# Its frames are written under their own names in the staging folder (no temporary file
# and rename for each), nothing waits for the disk while they are written (no fsync or
# fdatasync of a frame or of the folder, no sync_file_range that waits, from the first frame
# to the last), and before the staging folder takes the output's place every frame, the
# voice and the folder itself are flushed. Nothing flushes the whole volume (syncfs, sync).
# Usage: flush_once_test.sh QVRENDER MODEL WAV
set -euo pipefail
qvrender=$1 model=$2 wav=$3
. "$(dirname "$0")/strace-render.sh"
render_under_strace openat,fsync,fdatasync,sync_file_range,syncfs,sync,rename,renameat,renameat2 "$wav" -y
frames=$(sed -n 's/^qvrender: wrote \([0-9][0-9]*\) frames .*/\1/p' "$work/said")
python3 - "$work/trace" "$frames" <<'PY'
import re, sys
lines = open(sys.argv[1]).read().splitlines()
frames = int(sys.argv[2])
frame = r'/f(\d{4})\.bmp'
staging = r'/\.qvrender-[^/>"]*/render'
failures = []
def first(pattern):
    return next((i for i, l in enumerate(lines) if re.search(pattern, l)), None)
exchange = first(r'RENAME_EXCHANGE')
if exchange is None:
    sys.exit('FAIL the staging folder never took the output folder\'s place')
# The frames as they are written: created under their names, or renamed onto them.
written = [i for i, l in enumerate(lines)
           if re.search(r'openat\(.*' + frame + r'".*O_CREAT', l) or re.search(r'rename.*' + frame + r'"', l)]
if not written:
    sys.exit('FAIL no frame is written in the trace')
first_written, last_written = written[0], written[-1]
renamed = [l for l in lines if re.search(r'rename.*' + frame + r'"', l)]
if renamed:
    failures.append('%d frames are written through a temporary file and a rename, e.g. %s' % (len(renamed), renamed[0]))
flush = r'\b(fsync|fdatasync)\(\d+<'
waits = [l for l in lines[first_written:last_written] if re.search(flush + r'[^>]*(' + frame + r'|' + staging + r')>', l)
         or re.search(r'sync_file_range2?\(.*SYNC_FILE_RANGE_WAIT', l)]
if waits:
    failures.append('%d waits for the disk between the first frame and the last, e.g. %s' % (len(waits), waits[0]))
volume = [l for l in lines if re.search(r'\b(syncfs|sync)\(', l)]
if volume:
    failures.append('flushes the whole volume: ' + volume[0])
flushed = set()
for l in lines[:exchange]:
    m = re.search(flush + r'[^>]*' + staging + frame + '>', l)
    if m:
        flushed.add(int(m.group(2)))
missing = [n for n in range(frames) if n not in flushed]
if missing:
    failures.append('%d of %d frames are not flushed before the exchange, the first f%04d.bmp'
                    % (len(missing), frames, missing[0]))
if not any(re.search(flush + r'[^>]*' + staging + '>', l) for l in lines[last_written:exchange]):
    failures.append('the staging folder is not flushed after its last frame, before the exchange')
if not any(re.search(flush + r'[^>]*' + staging + r'/voice\.wav', l) for l in lines[:exchange]):
    failures.append('voice.wav is not flushed before the exchange')
for f in failures:
    print('FAIL ' + f)
if failures:
    sys.exit(1)
print('%d frames written under their names, flushed once after the last one, before the exchange' % frames)
PY
