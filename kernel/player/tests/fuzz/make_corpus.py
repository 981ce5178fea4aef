#!/usr/bin/env python3
"""Writes the seed inputs of the wave player fuzzer into the folder given (default: the
committed corpus). Layout: control byte, bits per code, code mode, run length, sample count
(u16), key count, keys (i16 time, i8 word), seek (i16), then the encoded voice."""
import os
import random
import struct
import sys


def seed(folder, name, control, n, mode, rl, samples, keys, seek, data):
    b = bytes([control, n, mode, rl]) + struct.pack('<H', samples) + bytes([len(keys)])
    for t, a in keys:
        b += struct.pack('<hb', t, a)
    b += struct.pack('<h', seek) + data
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(b)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), 'wave_player_corpus')
    os.makedirs(folder, exist_ok=True)
    random.seed(7)
    data = bytes(random.randrange(256) for _ in range(900))
    seed(folder, 'delta-keys', 0 | 16, 3, 1, 1, 8000, [(i * 10, i // 10) for i in range(40)], -1, data)
    seed(folder, 'celp-seek', 1 | 16, 0, 0, 0, 4000, [(i * 40, 0) for i in range(12)], 200, data[:180])
    seed(folder, 'delta-8bit-pause-close', 8 | 32 | 64 | 128, 4, 0, 0, 3000,
         [(-5, 1), (300, 2), (100, 3), (32767, 4)], 50, data)
    seed(folder, 'no-keys-1000hz', 6, 2, 1, 1, 2000, [], -1, data[:50])


if __name__ == '__main__':
    main()
