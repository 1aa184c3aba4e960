#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes picture files that once cost far more than their size to read.

hostile-seeds.py FOLDER [SCALE]

SCALE (default 1) multiplies what each file asks of a reader; 1 keeps every
file small enough for a fuzzer's seed corpus.
  text-chunks.png   a 1 x 1 PNG with zTXt and iTXt chunks that inflate to
                    1 MB each (SCALE x 8 chunks)
  not-a-gif.gif     a GIF of an 8200 x 8200 screen whose signature is "gif89a"
  extra-idat.png    a 120 x 112 PNG whose compressed data goes on, past its
                    last row, for SCALE x 16 MB more
  extra-lzw.gif     a 120 x 112 GIF whose LZW codes go on, past its last
                    pixel, for SCALE x 48 KB more, each code 3839 pixels long
"""
import struct
import sys
import zlib
from pathlib import Path


def chunk(kind, payload):
    body = kind + payload
    return struct.pack(">I", len(payload)) + body + struct.pack(">I", zlib.crc32(body))


def png(width, height, idat, extra=b""):
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra + chunk(b"IDAT", idat) +
            chunk(b"IEND", b""))


def deflate_zeros(count, prefix=b"", fill=b"\x00"):
    compressor = zlib.compressobj(9)
    out = [compressor.compress(prefix)]
    block = fill * (1 << 20)
    while count > 0:
        out.append(compressor.compress(block[:min(count, len(block))]))
        count -= len(block)
    out.append(compressor.flush())
    return b"".join(out)


def text_chunks(scale):
    inflated = deflate_zeros(1 << 20, fill=b"A")
    chunks = b""
    for i in range(8 * scale):
        if i % 2:
            chunks += chunk(b"zTXt", b"Comment\x00\x00" + inflated)
        else:
            chunks += chunk(b"iTXt", b"Comment\x00\x01\x00\x00\x00" + inflated)
    return png(1, 1, zlib.compress(b"\x00\xff\x00\x00"), chunks)


def not_a_gif():
    # A GIF in all but its signature (lower case), on an 8200 x 8200 screen.
    return (b"gif89a" + struct.pack("<HHBBB", 8200, 8200, 0x80, 0, 0) + b"\0\0\0\xff\xff\xff" +
            b"\x2c" + struct.pack("<HHHHB", 0, 0, 1, 1, 0) + b"\x02\x02\x44\x01\x00\x3b")


def extra_idat(scale):
    rows = b"".join(b"\x00" + bytes((x * 2 + y) % 256 for x in range(360)) for y in range(112))
    return png(120, 112, deflate_zeros(16 * scale << 20, rows))


def lzw_stream(codes):
    """Packs (code, size) pairs least significant bit first."""
    bits = value = 0
    out = bytearray()
    for code, size in codes:
        value |= code << (bits)
        bits += size
        while bits >= 8:
            out.append(value & 0xFF)
            value >>= 8
            bits -= 8
    if bits:
        out.append(value & 0xFF)
    return bytes(out)


def extra_lzw(scale):
    # Minimum code size 8: clear 256, end 257. Each code names the entry
    # being made (K w K w K), so every string is one pixel longer than the
    # last; the 120 x 112 pixels are complete after 164 codes. The table then
    # fills, and its longest string (3839 pixels) is repeated for SCALE x 48 KB.
    codes = [(256, 9), (0, 9)]
    size, next_code = 9, 258
    while next_code < 4096:
        codes.append((next_code, size))
        next_code += 1
        if next_code == 1 << size and size < 12:
            size += 1
    codes += [(4095, 12)] * (48 * 1024 * scale * 8 // 12)
    codes.append((257, 12))
    data = lzw_stream(codes)
    blocks = b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255]
                      for i in range(0, len(data), 255))
    palette = bytes(range(256)) * 3
    return (b"GIF89a" + struct.pack("<HHBBB", 120, 112, 0xF7, 0, 0) + palette[:768] + b"\x2c" +
            struct.pack("<HHHHB", 0, 0, 120, 112, 0) + b"\x08" + blocks + b"\x00\x3b")


def main():
    folder = Path(sys.argv[1])
    scale = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "text-chunks.png").write_bytes(text_chunks(scale))
    (folder / "not-a-gif.gif").write_bytes(not_a_gif())
    (folder / "extra-idat.png").write_bytes(extra_idat(scale))
    (folder / "extra-lzw.gif").write_bytes(extra_lzw(scale))


if __name__ == "__main__":
    main()
