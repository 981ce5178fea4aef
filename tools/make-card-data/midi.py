#!/usr/bin/env python3
"""Writes a Standard MIDI File (format 0, one track) of a short tune: a melody on one
channel over a bass line on another. The same tune name always gives the same bytes.
usage: midi.py TUNE OUT.mid   (TUNE: waltz or march)"""
import struct
import sys

TICKS = 480  # per quarter note

TUNES = {
    # name: (tempo in microseconds per quarter, melody program, bass program, beats per
    # bar, melody as (MIDI note, quarters), bass notes one per bar)
    "waltz": (500000, 0, 32, 3,
              [(67, 1), (72, 1), (76, 1), (79, 2), (76, 1), (77, 1), (76, 1), (74, 1), (72, 3),
               (67, 1), (71, 1), (74, 1), (77, 2), (74, 1), (72, 1), (71, 1), (74, 1), (72, 3)],
              [48, 53, 55, 48, 43, 50, 55, 48]),
    "march": (428571, 56, 58, 4,
              [(60, 1), (64, 1), (67, 1), (72, 1), (71, 2), (67, 2), (69, 1), (71, 1), (72, 1), (69, 1),
               (67, 4), (65, 1), (67, 1), (69, 1), (65, 1), (64, 2), (62, 2), (60, 4)],
              [36, 43, 41, 36, 41, 43, 36]),
}


def varlen(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, (value & 0x7F) | 0x80)
        value >>= 7
    return bytes(out)


def track(tempo, melody_program, bass_program, beats, melody, bass):
    events = []  # (tick, order, bytes): note-offs sort before note-ons at the same tick
    events.append((0, 0, b"\xff\x51\x03" + tempo.to_bytes(3, "big")))
    events.append((0, 0, b"\xff\x58\x04" + bytes([beats, 2, 24, 8])))
    events.append((0, 0, bytes([0xC0, melody_program])))
    events.append((0, 0, bytes([0xC1, bass_program])))
    tick = 0
    for note, quarters in melody:
        length = quarters * TICKS
        events.append((tick, 2, bytes([0x90, note, 96])))
        events.append((tick + length - 10, 1, bytes([0x80, note, 64])))
        tick += length
    bar = beats * TICKS
    for i, note in enumerate(bass):
        events.append((i * bar, 2, bytes([0x91, note, 72])))
        events.append((i * bar + bar - 10, 1, bytes([0x81, note, 64])))
    events.sort(key=lambda e: (e[0], e[1]))
    data = bytearray()
    now = 0
    for at, _, body in events:
        data += varlen(at - now) + body
        now = at
    data += varlen(0) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + bytes(data)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in TUNES:
        sys.stderr.write("usage: midi.py waltz|march OUT.mid\n")
        return 2
    header = b"MThd" + struct.pack(">IHHH", 6, 0, 1, TICKS)
    with open(sys.argv[2], "wb") as f:
        f.write(header + track(*TUNES[sys.argv[1]]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
