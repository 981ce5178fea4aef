#!/usr/bin/env python3
"""Writes the seed corpus of the BMP frame reader fuzz target: tiny BMP files of every
layout the reader takes (24 and 32 bits, bottom-up and top-down, bit fields, a V5 header)
and a few it refuses (8 bits with a palette, RLE, a core header, cut short)."""
import os
import struct
import sys

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "bmp-corpus")
os.makedirs(out, exist_ok=True)


def bmp(width, height, bits, compression=0, header=40, colours=0, masks=None, top_down=False, extra=b""):
    stride = (width * bits + 31) // 32 * 4
    pixels = bytes((x * 37 + y * 11 + 5) & 0xFF for y in range(height) for x in range(stride))
    info = struct.pack("<IiiHHIIiiII", header, width, -height if top_down else height, 1, bits, compression,
                       len(pixels), 2835, 2835, colours, 0)
    info += b"\0" * (header - 40)
    if masks and header == 40:
        info += struct.pack("<III", *masks)
    elif masks:
        info = info[:40] + struct.pack("<III", *masks) + info[52:]
    palette = bytes(4 * colours) if colours else (bytes(4 * (1 << bits)) if bits <= 8 else b"")
    off = 14 + len(info) + len(palette) + len(extra)
    return b"BM" + struct.pack("<IHHI", off + len(pixels), 0, 0, off) + info + palette + extra + pixels


seeds = {
    "rgb24-3x2.bmp": bmp(3, 2, 24),
    "rgb24-topdown-4x3.bmp": bmp(4, 3, 24, top_down=True),
    "rgb32-2x2.bmp": bmp(2, 2, 32),
    "bitfields32-3x2.bmp": bmp(3, 2, 32, 3, masks=(0xFF0000, 0xFF00, 0xFF)),
    "v5-bitfields32-2x2.bmp": bmp(2, 2, 32, 3, header=124, masks=(0xFF0000, 0xFF00, 0xFF)),
    "colours-used-24-2x2.bmp": bmp(2, 2, 24, colours=2),
    "pal8-4x2.bmp": bmp(4, 2, 8),
    "rle8-4x2.bmp": bmp(4, 2, 8, 1),
    "core-header.bmp": b"BM" + struct.pack("<IHHI", 26 + 12, 0, 0, 26) + struct.pack("<IHHHH", 12, 2, 2, 1, 24) + bytes(12),
}
seeds["cut-pixels.bmp"] = seeds["rgb24-3x2.bmp"][:-3]
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
