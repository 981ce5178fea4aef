#!/usr/bin/env python3
"""Writes the seed corpus of the scene reader's fuzz target (small, deterministic files).

usage: make_corpus.py DEFAULT_SCENE.scn OUT_DIR
"""
import struct
import sys


def head(kind, size, name):
    return struct.pack("<II", kind, size) + name.encode().ljust(32, b"\0") + struct.pack(
        "<16f", *[1.0 if i % 5 == 0 else 0.0 for i in range(16)])


def geometry(name, materials, vertices, faces, groups):
    body = name.encode().ljust(32, b"\0") + struct.pack("<4i", len(materials), len(vertices), len(faces), groups)
    for m in materials:
        body += m.encode().ljust(32, b"\0") + struct.pack("<10f", *([0.5] * 10)) + bytes(32)
        for path in ("maps\\" + m + ".bmp", ""):
            body += struct.pack("<4if", 1, 0, 0, 0, 1.0) + b"Map #1".ljust(32, b"\0") + path.encode().ljust(128, b"\0")
    for i, (x, y) in enumerate(vertices):
        body += struct.pack("<8fI", x, y, 0, 0, 0, -1, 0.5, 0.5, 0xFFFFFF00)
    for f in faces:
        body += struct.pack("<4i", *f)
    for g in range(groups):
        body += f"group{g}".encode().ljust(32, b"\0") + struct.pack("<iiII", len(vertices), 0, 0, 0)
        body += struct.pack(f"<{len(vertices)}i", *[(i + g) % 2 for i in range(len(vertices))])
        body += struct.pack(f"<{len(vertices)}f", *[1.0] * len(vertices))
    return head(1, 104 + len(body), name)[:104] + body


def fix_size(chunk):
    return chunk[:4] + struct.pack("<I", len(chunk)) + chunk[8:]


def scene(chunks, count=None):
    return b"SCN\0" + struct.pack("<II", 0x00010000, len(chunks) if count is None else count) + bytes(244) + b"".join(
        fix_size(c) for c in chunks)


def main():
    default_scene, out = sys.argv[1], sys.argv[2]
    square = [(0, 0), (10, 0), (10, 10), (0, 10)]
    files = {
        "square": scene([geometry("square", ["skin"], square, [(0, 1, 2, 0), (0, 2, 3, 0)], 1)]),
        "no-material": scene([geometry("plain", [], square, [(0, 1, 2, 0)], 0)]),
        "two-materials": scene([geometry("two", ["a", "b"], square, [(0, 1, 2, 1), (0, 2, 9, 0)], 2)]),
        "records": scene([head(4, 120, "Spot01") + bytes(16), head(3, 132, "Camera01") + bytes(28),
                          head(10, 216, "ten") + bytes(112), head(11, 1140, "eleven") + bytes(1036),
                          head(2, 112 + 12 + 44, "points") + struct.pack("<ii", 1, 1) + bytes(56),
                          head(20, 104, "")]),
    }
    with open(default_scene, "rb") as f:
        data = f.read()
    # the first four chunks of the default scene (light, camera, plane, face)
    offset = 256
    for _ in range(4):
        offset += struct.unpack_from("<I", data, offset + 4)[0]
    files["default-head"] = data[:8] + struct.pack("<I", 4) + data[12:offset]
    for name, blob in files.items():
        with open(f"{out}/{name}", "wb") as f:
            f.write(blob)


if __name__ == "__main__":
    main()
