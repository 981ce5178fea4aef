#!/usr/bin/env python3
"""Draws the main program's icons and its hand cursor into its resource bundle folder:
parlamo.ico (icon 1998), parlamo-edition.ico (icon 2011) and hand.cur (cursor 1999),
32 by 32 pixels, 32-bit images with their AND masks; and the same icon as the desktop's
PNG (data/desktop/talkinghead.png). Byte-identical every run.

    python3 tools/mainapp/make-resource-pictures.py [OUT-DIR [DESKTOP-DIR]]
    (defaults data/QVZOResource and data/desktop)
"""
import os
import struct
import sys
import zlib

SIZE = 32

# The pointing hand: 'X' outline, '.' white, ' ' transparent; the finger tip is the hot spot.
HAND = [
    "     XX",
    "    X..X",
    "    X..X",
    "    X..X",
    "    X..X",
    "    X..XXX",
    "    X..X..XXX",
    "    X..X..X..XX",
    "    X..X..X..X.X",
    "XXX X..X..X..X..X",
    "X..XX........X..X",
    "X...X...........X",
    " X..............X",
    "  X.............X",
    "  X............X",
    "   X...........X",
    "   X..........X",
    "    X.........X",
    "    X.........X",
    "    XXXXXXXXXXX",
]
HAND_HOT_SPOT = (5, 0)


def hand_pixels():
    pixels = [[None] * SIZE for _ in range(SIZE)]
    for y, row in enumerate(HAND):
        for x, c in enumerate(row):
            if c == "X":
                pixels[y][x] = (0, 0, 0)
            elif c == ".":
                pixels[y][x] = (255, 255, 255)
    return pixels


def icon_pixels(back, face, mouth):
    """A rounded square with a face: two eyes and an open mouth."""
    pixels = [[None] * SIZE for _ in range(SIZE)]
    radius = 6
    for y in range(SIZE):
        for x in range(SIZE):
            cx = min(max(x, radius), SIZE - 1 - radius)
            cy = min(max(y, radius), SIZE - 1 - radius)
            if (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius:
                pixels[y][x] = back
            # the face: an ellipse in the middle
            if ((x - 15.5) / 10.5) ** 2 + ((y - 16.5) / 13) ** 2 <= 1:
                pixels[y][x] = face
            for ex in (11.5, 19.5):
                if (x - ex) ** 2 + (y - 12.5) ** 2 <= 2.5:
                    pixels[y][x] = (16, 32, 40)
            if ((x - 15.5) / 4.5) ** 2 + ((y - 22) / 2.5) ** 2 <= 1:
                pixels[y][x] = mouth
    return pixels


def dib(pixels):
    """A 32-bit DIB with its AND mask, bottom-up, as icon and cursor files hold them."""
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b""
    for y in reversed(range(SIZE)):
        for x in range(SIZE):
            p = pixels[y][x]
            colour += struct.pack("<BBBB", p[2], p[1], p[0], 255) if p else b"\0\0\0\0"
    mask = b""
    for y in reversed(range(SIZE)):
        bits = 0
        for x in range(SIZE):
            if pixels[y][x] is None:
                bits |= 1 << (SIZE - 1 - x)
        mask += struct.pack(">I", bits)
    return header + colour + mask


def write(path, kind, pixels, hot_spot=(0, 0)):
    image = dib(pixels)
    planes, bits = (1, 32) if kind == 1 else hot_spot
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, planes, bits, len(image), 6 + 16)
    with open(path, "wb") as out:
        out.write(struct.pack("<HHH", 0, kind, 1) + entry + image)


def write_png(path, pixels):
    """An 8-bit RGBA PNG, transparent where the icon's mask is."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b""
    for row in pixels:
        rows += b"\0" + b"".join(struct.pack("BBBB", p[0], p[1], p[2], 255) if p else b"\0\0\0\0" for p in row)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "data/QVZOResource"
    desktop = sys.argv[2] if len(sys.argv) > 2 else "data/desktop"
    os.makedirs(out, exist_ok=True)
    os.makedirs(desktop, exist_ok=True)
    write_png(os.path.join(desktop, "talkinghead.png"), icon_pixels((34, 64, 73), (232, 196, 160), (160, 48, 48)))
    write(os.path.join(out, "parlamo.ico"), 1, icon_pixels((34, 64, 73), (232, 196, 160), (160, 48, 48)))
    write(os.path.join(out, "parlamo-edition.ico"), 1, icon_pixels((232, 184, 74), (232, 196, 160), (160, 48, 48)))
    write(os.path.join(out, "hand.cur"), 2, hand_pixels(), HAND_HOT_SPOT)


if __name__ == "__main__":
    main()
