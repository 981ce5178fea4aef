#!/usr/bin/env python3
"""Lists a self-running package: its launch name and arguments, then its entries in order
(kind and name), one per line. Every size and offset is checked before it is used; a file
that is no package ends with status 1 and one line on stderr."""
import struct
import sys

TRAILER, ENTRY, MAGIC = 804, 288, 0xC11688FF


def main(path):
    data = open(path, 'rb').read()
    if len(data) < TRAILER:
        raise ValueError('shorter than a package trailer')
    t = data[-TRAILER:]
    if struct.unpack_from('<I', t, 0)[0] != MAGIC:
        raise ValueError('no package trailer')
    name = t[268:532].split(b'\0')[0].decode('latin-1')
    args = t[532:796].split(b'\0')[0].decode('latin-1')
    count, first = struct.unpack_from('<II', t, 796)
    print('launch %s' % name)
    print('args %s' % args)
    at, end = first, len(data) - TRAILER
    for i in range(count):
        if at + ENTRY > end:
            raise ValueError('entry %d runs past the trailer' % i)
        total, header, kind = struct.unpack_from('<III', data, at)
        if header != ENTRY or total < ENTRY or at + total > end:
            raise ValueError('entry %d has sizes %d/%d' % (i, total, header))
        entry = data[at + 12:at + ENTRY].split(b'\0')[0].decode('latin-1')
        print('entry %s %s' % ('cab' if kind == 1 else 'file', entry))
        at += total
    if at != end:
        raise ValueError('%d bytes after the last entry' % (end - at))


if __name__ == '__main__':
    try:
        main(sys.argv[1])
    except (OSError, ValueError) as e:
        sys.stderr.write('list_package: %s: %s\n' % (sys.argv[1], e))
        sys.exit(1)
