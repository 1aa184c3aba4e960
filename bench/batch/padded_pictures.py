#!/usr/bin/env python3
"""Writes COUNT small PNG pictures, each padded with one ancillary chunk to
SIZE MiB, into FOLDER: the import's worst case for memory, where every file
is large and cheap to decode. The padding is written as a hole, so the files
take almost no disk.

    padded_pictures.py FOLDER [COUNT=30] [SIZE=340]
"""
import os
import random
import struct
import sys
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def picture(seed, width=240, height=224):
    rng = random.Random(seed)
    rows = bytearray()
    base = [rng.randrange(256) for _ in range(3)]
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows += bytes(((base[c] + x * (c + 1) + y * (3 - c) + rng.randrange(16)) & 255)
                          for c in range(3))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)))


def main():
    folder = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    size = (int(sys.argv[3]) if len(sys.argv) > 3 else 340) << 20
    os.makedirs(folder, exist_ok=True)
    for i in range(count):
        head = picture(i)
        end = chunk(b"IEND", b"")
        padding = size - len(head) - len(end) - 12
        # The CRC of `padding` zero bytes, computed a block at a time.
        crc = zlib.crc32(b"paDd")
        block = bytes(1 << 20)
        left = padding
        while left:
            step = min(left, len(block))
            crc = zlib.crc32(block[:step], crc)
            left -= step
        with open(os.path.join(folder, "padded %02d.png" % i), "wb") as out:
            out.write(head + struct.pack(">I", padding) + b"paDd")
            out.seek(padding, os.SEEK_CUR)
            out.write(struct.pack(">I", crc & 0xFFFFFFFF) + end)


if __name__ == "__main__":
    main()
