#!/usr/bin/env python3
"""Reads one PNG image from standard input with nothing but the standard library, so tests can check
what our encoder wrote with a decoder we did not write.

Prints one JSON object: width, height, bit depth, colour type, the RGBA values of the four
corner pixels (top left, top right, bottom left, bottom right) and the number of distinct colours
(1 for a blank image). Exits 1 with a message when the
bytes are not a well-formed 8-bit RGB or RGBA PNG (bad signature, chunk CRC, missing chunks,
compressed data or filter type).
"""
import json
import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def chunks(data):
    offset = len(SIGNATURE)
    while offset < len(data):
        if offset + 8 > len(data):
            fail("truncated chunk header")
        length, kind = struct.unpack(">I4s", data[offset:offset + 8])
        body = data[offset + 8:offset + 8 + length]
        if len(body) != length or offset + 12 + length > len(data):
            fail("truncated chunk")
        (crc,) = struct.unpack(">I", data[offset + 8 + length:offset + 12 + length])
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            fail("bad CRC in " + kind.decode("latin-1"))
        yield kind, body
        offset += 12 + length


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def main():
    data = sys.stdin.buffer.read()
    if not data.startswith(SIGNATURE):
        fail("not a PNG signature")
    header, compressed, ended = None, b"", False
    for kind, body in chunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
        elif kind == b"IEND":
            ended = True
    if header is None or not ended or not compressed:
        fail("missing IHDR, IDAT or IEND")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        fail("only 8-bit RGB or RGBA without interlacing is read")
    channels = 4 if colour == 6 else 3
    stride = width * channels
    raw = zlib.decompress(compressed)
    if len(raw) != height * (stride + 1):
        fail("image data of the wrong size")
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                line[x] = (line[x] + paeth(left, up, corner)) & 0xFF
            elif kind != 0:
                fail("unknown filter type")
        rows.append(line)
        previous = line

    def pixel(x, y):
        values = list(rows[y][x * channels:(x + 1) * channels])
        return values if channels == 4 else values + [255]

    colours = {bytes(row[x:x + channels]) for row in rows for x in range(0, stride, channels)}
    print(json.dumps({"width": width, "height": height, "bitDepth": depth, "colourType": colour,
                      "corners": [pixel(0, 0), pixel(width - 1, 0), pixel(0, height - 1),
                                  pixel(width - 1, height - 1)],
                      "distinctColours": len(colours)}))


if __name__ == "__main__":
    main()
