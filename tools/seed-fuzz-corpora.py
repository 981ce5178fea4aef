#!/usr/bin/env python3
"""Seeds the thin fuzz corpora with the project's own sample files and with the hostile
inputs that once got through: region caches with coordinates spanning the whole range,
content files whose picture names leave their folder, WAV headers of odd formats or of
hours of sound, pictures one pixel past a side's limit. Every file is small; running the
script again writes the same bytes.

usage: python3 tools/seed-fuzz-corpora.py   (from anywhere; paths are the repository's)
"""
import os
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def write(folder, name, data):
    path = os.path.join(ROOT, folder, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


def copy(source, folder, name):
    """A sample file, unless the corpus holds the same bytes already."""
    data = open(os.path.join(ROOT, source), 'rb').read()
    there = os.path.join(ROOT, folder)
    for other in os.listdir(there):
        if other != name and open(os.path.join(there, other), 'rb').read() == data:
            return
    write(folder, name, data)


# ---- region caches: FILETIME, length, RGNDATA (32-byte header, rectangles) ----
def rgn(rects, bounds=None, count=None, header_size=32, kind=1, file_time=0x01D0000000000000):
    if bounds is None:
        bounds = (min(r[0] for r in rects), min(r[1] for r in rects),
                  max(r[2] for r in rects), max(r[3] for r in rects)) if rects else (0, 0, 0, 0)
    body = struct.pack('<IIII', header_size, kind, len(rects) if count is None else count, 16 * len(rects))
    body += struct.pack('<iiii', *bounds)
    for r in rects:
        body += struct.pack('<iiii', *r)
    return struct.pack('<QI', file_time, len(body)) + body


LO, HI = -2**31, 2**31 - 1
RGN = 'panel/fuzz/rgn_corpus'
copy('data/skins/demo_bg.rgn', RGN, 'sample-demo_bg.rgn')
write(RGN, 'hostile-whole-range.rgn', rgn([(LO, LO, HI, HI)]))
write(RGN, 'hostile-wide-row.rgn', rgn([(LO, 0, HI, 1), (0, 1, 1, 2)]))
write(RGN, 'hostile-sliver.rgn', rgn([(0, 0, 2, 1)]))
write(RGN, 'hostile-no-rectangle.rgn', rgn([]))
write(RGN, 'hostile-inverted-bounds.rgn', rgn([(1, 1, 2, 2)], bounds=(5, 5, 0, 0)))
write(RGN, 'hostile-count-too-big.rgn', rgn([(0, 0, 4, 4)], count=0x10000000))
write(RGN, 'hostile-overlapping.rgn', rgn([(0, 0, 10, 10), (5, 5, 15, 15), (LO, 3, 0, 4)]))


# ---- content files: the samples, and picture names that lead out of their folder ----
CNT = 'panel/fuzz/cnt_corpus'
for sample in ('data/createpages/tpspage.cnt', 'data/createpages/tjmpage.cnt', 'data/skins/controls.cnt'):
    copy(sample, CNT, 'sample-' + os.path.basename(sample))


def renamed_cnt(source, background, face):
    data = bytearray(open(os.path.join(ROOT, source), 'rb').read())
    # the two 12-byte image names follow the 32-byte header and the 16-byte block header
    data[48:60] = background.ljust(12, b'\0')[:12]
    data[60:72] = face.ljust(12, b'\0')[:12]
    return bytes(data)


write(CNT, 'hostile-background-up.cnt', renamed_cnt('data/skins/demo.cnt', b'../s', b'face'))
write(CNT, 'hostile-face-absolute.cnt', renamed_cnt('data/skins/demo.cnt', b'bg', b'/etc/passwd'))
write(CNT, 'hostile-backslash.cnt', renamed_cnt('data/skins/demo.cnt', b'..\\..\\x', b'face'))


# ---- WAV headers: odd formats and lengths ----
def wave(rate, bits, channels, data_bytes, present=None, tag=1, align=None):
    if align is None:
        align = channels * bits // 8
    fmt = struct.pack('<HHIIHH', tag, channels, rate, rate * align, align, bits)
    head = b'RIFF' + struct.pack('<I', (4 + 8 + len(fmt) + 8 + data_bytes) & 0xFFFFFFFF) + b'WAVE'
    head += b'fmt ' + struct.pack('<I', len(fmt)) + fmt + b'data' + struct.pack('<I', data_bytes)
    body = bytes((i * 37) & 0xFF for i in range(data_bytes if present is None else present))
    return head + body


HOSTILE_WAVES = {
    'hostile-24bit.wav': wave(16000, 24, 1, 480),
    'hostile-0-channels.wav': wave(16000, 16, 0, 320),
    'hostile-float.wav': wave(16000, 32, 1, 640, tag=3),
    'hostile-96k.wav': wave(96000, 16, 1, 1920),
    'hostile-claims-300MB.wav': wave(16000, 16, 1, 300 * 1024 * 1024, present=64),
    'hostile-misaligned.wav': wave(16000, 16, 1, 320, align=3),
    'hostile-9-channels.wav': wave(8000, 8, 9, 90),
}
for folder in ('platform/tests/fuzz/wav_corpus', 'voxbench/tests/fuzz/import_corpus'):
    for name, data in HOSTILE_WAVES.items():
        write(folder, name, data)
    # the start of the sample speech: a header whose data chunk runs past the end
    with open(os.path.join(ROOT, 'lipsync/api/tests/data/speech.wav'), 'rb') as f:
        write(folder, 'sample-speech-first-4k.wav', f.read(4096))


# ---- voice scripts: the sample ----
for folder in ('voxbench/tests/fuzz/load_corpus', 'album/data/fuzz/script_corpus'):
    copy('data/samples/greeting.tps', folder, 'sample-greeting.tps')


# ---- pictures one pixel past a side's limit (headers; the pixels cut off) ----
def bmp_header(width, height, bits=24):
    stride = ((width * bits + 31) // 32) * 4
    return (b'BM' + struct.pack('<IHHI', 54 + stride * abs(height), 0, 0, 54) +
            struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0, 0, 0, 0, 0, 0))


def tga_header(width, height):
    return struct.pack('<BBBHHBHHHHBB', 0, 0, 2, 0, 0, 0, 0, 0, width, height, 24, 0)


write('render/fuzz/corpus/bmp', 'hostile-wide.bmp', bmp_header(16385, 1) + bytes(64))
write('render/fuzz/corpus/bmp', 'hostile-tall.bmp', bmp_header(1, -16385) + bytes(64))
write('render/fuzz/corpus/tga', 'hostile-wide.tga', tga_header(16385, 1) + bytes(64))


# ---- cursors, movie profiles and templates: the samples ----
for name in ('cursor5992.cur', 'cursor5993.cur'):
    copy('data/cursors/' + name, 'platform/win/tests/cursor_corpus', 'sample-' + name)
copy('data/QVZOResource/hand.cur', 'platform/win/tests/cursor_corpus', 'sample-hand.cur')
for name in ('parlamo28.prx', 'parlamo128.prx', 'parlamodsl.prx'):
    copy('data/Profile/' + name, 'exporters/wmv/tests/fuzz/corpus', 'sample-' + name)
copy('data/General.bin', 'exporters/mov/tests/fuzz/corpus', 'sample-General.bin')


# ---- models drawn to frames: the bundled model with small textures, coordinates at their
# limits (drawn) and past them (refused) ----
def small_model(source, variant=None, changes=()):
    """The model at `source` with its BMP textures cut to every 8th texel (32 x 32 face,
    8 x 8 eyeball); `changes` are (mesh, vertex, byte offset in the vertex, float value)."""
    data = open(os.path.join(ROOT, source), 'rb').read()
    out = bytearray(data[:49])
    at = 49
    meshes = []
    for _ in range(4):
        count = struct.unpack_from('<i', data, at)[0]
        meshes.append(bytearray(data[at + 4:at + 4 + 44 * count]))
        at += 4 + 44 * count
    for mesh, vertex, offset, value in changes:
        struct.pack_into('<f', meshes[mesh], 44 * vertex + offset, value)
    for mesh in meshes:
        out += struct.pack('<i', len(mesh) // 44) + mesh
    for _ in range(2):
        width, height = struct.unpack_from('<ii', data, at + 18)
        stride = (width + 3) // 4 * 4 * 3
        pixels = data[at + 54:at + 54 + stride * height]
        small_w, small_h = width // 8, height // 8
        block = bytearray()
        for y in range(small_h):
            row = bytearray()
            for x in range(small_w):
                row += pixels[8 * y * stride + 24 * x:8 * y * stride + 24 * x + 3]
            block += row + bytes(-len(row) % 4)
        out += data[at:at + 14] + struct.pack('<IiiHHIIiiII', 40, small_w, small_h, 1, 24, 0, 0, 0, 0, 0, 0) + block
        at += 54 + stride * height
    rest = data[at:]
    if variant is not None and rest[:8] == b'TJMext25':
        rest = rest[:8] + struct.pack('<i', variant) + rest[12:]
    return bytes(out + rest)


MODELS = 'kernel/player/tests/fuzz/model_frame_corpus'
NAN, INF = float('nan'), float('inf')
write(MODELS, 'sample-astronaut-small.tjm', small_model('data/models/astronaut.tjm'))
write(MODELS, 'sample-synthetic-small-refined.tjm', small_model('data/models/synthetic.tjm', variant=1))
# (x at 0, y at 4, z at 8, u at 28, v at 32 in a vertex)
write(MODELS, 'limits-positions.tjm', small_model('data/models/astronaut.tjm', changes=[
    (0, 40, 0, 1e6), (0, 41, 4, -1e6), (0, 57, 8, 1e6), (1, 3, 0, -1e6), (3, 1, 4, 1e6)]))
write(MODELS, 'limits-texture-coordinates.tjm', small_model('data/models/astronaut.tjm', variant=1, changes=[
    (1, 0, 28, 1024.0), (1, 1, 32, -1024.0), (2, 5, 28, -1024.0), (3, 2, 32, 1024.0)]))
write(MODELS, 'hostile-nan-x.tjm', small_model('data/models/astronaut.tjm', changes=[(0, 40, 0, NAN)]))
write(MODELS, 'hostile-inf-v.tjm', small_model('data/models/astronaut.tjm', changes=[(1, 7, 32, -INF)]))
write(MODELS, 'hostile-huge-z.tjm', small_model('data/models/astronaut.tjm', changes=[(0, 3, 8, 1e32)]))
