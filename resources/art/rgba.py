#!/usr/bin/python3
"""rgba.py FILE.png...: gives opaque PNGs an alpha channel.

rsvg-convert writes a fully opaque image as 8-bit RGB, and JUCE loads such a file as
Image::RGB; every image of the editor is meant to load as ARGB, so RGB files are rewritten as
RGBA (alpha 255). Other files are left as they are."""

import struct
import sys
import zlib


def chunks(data):
    pos = 8
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        yield kind, data[pos + 8:pos + 8 + length]
        pos += 12 + length


def unfilter(raw, width, height, bpp):
    stride = width * bpp
    out = bytearray()
    prev = bytearray(stride)
    pos = 0
    for _ in range(height):
        ftype = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if ftype == 1:
                line[i] = (line[i] + a) & 255
            elif ftype == 2:
                line[i] = (line[i] + b) & 255
            elif ftype == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 255
            elif ftype == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if (pa <= pb and pa <= pc) else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        out += line
        prev = line
    return out


def chunk(kind, payload):
    return (struct.pack(">I", len(payload)) + kind + payload
            + struct.pack(">I", zlib.crc32(kind + payload) & 0xFFFFFFFF))


def to_rgba(path):
    data = open(path, "rb").read()
    parts = list(chunks(data))
    ihdr = parts[0][1]
    width, height, depth, colour = struct.unpack(">IIBB", ihdr[:10])
    if depth != 8 or colour != 2:
        return False
    raw = zlib.decompress(b"".join(p for k, p in parts if k == b"IDAT"))
    rgb = unfilter(raw, width, height, 3)
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        line = rgb[y * width * 3:(y + 1) * width * 3]
        rgba = bytearray(width * 4)
        rgba[0::4] = line[0::3]
        rgba[1::4] = line[1::3]
        rgba[2::4] = line[2::3]
        rgba[3::4] = b"\xff" * width
        rows += rgba
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    out = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
           + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))
    open(path, "wb").write(out)
    return True


if __name__ == "__main__":
    for p in sys.argv[1:]:
        to_rgba(p)
