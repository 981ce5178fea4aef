#!/usr/bin/env python3
"""Writes the seed corpora of the BMP, TGA and rasteriser fuzz targets (small, deterministic)."""
import os
import struct
import sys

here = os.path.dirname(os.path.abspath(__file__))


def bmp(width, height, bits, colors_used=0, compression=0, planes=1, offset=None, pixel_byte=0x40):
    row = width * bits // 8
    stride = (row + 3) & ~3
    palette = 4 * (colors_used or 256) if bits == 8 else 0
    off = 54 + palette if offset is None else offset
    data = bytes((pixel_byte + i) & 255 for i in range(stride * abs(height)))
    head = struct.pack('<2sIHHI', b'BM', off + len(data), 0, 0, off)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, planes, bits, compression, len(data), 2835, 2835,
                       colors_used, 0)
    pal = bytes(i & 255 for i in range(palette))
    return head + info + pal + data


def tga(width, height, bits, descriptor=0, image_type=2, ident=b''):
    head = struct.pack('<BBBHHBHHHHBB', len(ident), 0, image_type, 0, 0, 0, 0, 0, width, height, bits, descriptor)
    return head + ident + bytes((7 * i) & 255 for i in range(width * height * bits // 8))


def vert(x, y, z, color, u, v):
    return struct.pack('<fffIff', x, y, z, color, u, v)


def words(pairs):
    return b''.join(struct.pack('<Bi', w, v) for w, v in pairs)


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def main():
    b = os.path.join(here, 'corpus', 'bmp')
    write(b, 'rgb-3x2', bmp(3, 2, 24))
    write(b, 'rgb-top-down', bmp(2, -3, 24))
    write(b, 'indexed-4x4', bmp(4, 4, 8))
    write(b, 'indexed-short-palette', bmp(5, 1, 8, colors_used=3))
    write(b, 'compressed', bmp(2, 2, 24, compression=1))
    write(b, 'truncated', bmp(8, 8, 24)[:100])
    t = os.path.join(here, 'corpus', 'tga')
    write(t, 'rgb-3x2', tga(3, 2, 24))
    write(t, 'rgba-top', tga(2, 2, 32, descriptor=8))
    write(t, 'with-id', tga(2, 1, 24, ident=b'seed'))
    write(t, 'rle', tga(1, 1, 24, image_type=10))
    write(t, 'truncated', tga(8, 8, 32)[:60])
    # Rasteriser inputs: kind, state-word count, index count, (word, value) pairs, indices,
    # then 24-byte vertices.
    r = os.path.join(here, 'corpus', 'raster')
    tri = vert(1, 1, 0.5, 0xFFFF0000, 0, 0) + vert(20, 3, 0.5, 0xFF00FF00, 1, 0) + vert(4, 22, 0.5, 0xFF0000FF, 0, 1)
    write(r, 'triangle', bytes([0, 0, 0]) + tri)
    write(r, 'textured-depth', bytes([0, 5, 0]) + words([(4, 1), (5, 511), (1, 1), (3, 11), (0, 1)]) + tri)
    write(r, 'blend-stipple', bytes([0, 4, 0]) + words([(12, 1), (13, 604), (14, 605), (8, 1)]) + tri)
    write(r, 'indexed-lines', bytes([4, 1, 6]) + words([(10, 508)]) + bytes([0, 1, 2, 2, 1, 0]) + tri)
    return 0


if __name__ == '__main__':
    sys.exit(main())
