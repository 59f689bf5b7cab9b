#!/usr/bin/env python3
"""Tells whether a keyboard ring is drawn along a node's edge in a screenshot of the window.

    ring_at.py SHOT.ppm X,Y,WIDTH,HEIGHT [BORDER [OUTSIDE]]

SHOT is the window's picture as binary PPM; the extents are the node's in the window's content,
which stands BORDER pixels in from the picture's edge (0 unless given). The ring is the accent band
the window draws around a control or just inside it, so the band searched runs from OUTSIDE pixels
outside the extents (8 unless given: the bus's extents of a sidebar row stand a few pixels off its
drawing; a text field's ring runs round its well, further out than its text) to 16 pixels inside
them (a row's card stands inside its list item), at most a quarter of the node's smaller side. Prints "ring"
when bluish pixels cover at least a third of the band's length, "none" otherwise, then the count
and that length.
"""
import sys


def read_ppm(path):
    with open(path, "rb") as shot:
        data = shot.read()
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise SystemExit("ring_at.py: not an 8-bit binary PPM")
    return int(fields[1]), int(fields[2]), data[at + 1:]


def bluish(red, green, blue):
    # The accent of either appearance, and the theme's outline over a light or dark ground.
    return blue >= 150 and blue - red >= 70 and blue - green >= 40


def main():
    width, height, pixels = read_ppm(sys.argv[1])
    border = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    outside = int(sys.argv[4]) if len(sys.argv) > 4 else 8
    x, y, w, h = (int(v) for v in sys.argv[2].split(","))
    x += border
    y += border
    inner = max(1, min(16, min(w, h) // 4))
    left, top, right, bottom = x - outside, y - outside, x + w + outside, y + h + outside
    count = 0
    for row in range(max(0, top), min(height, bottom)):
        for column in range(max(0, left), min(width, right)):
            inside = x + inner <= column < x + w - inner and y + inner <= row < y + h - inner
            if inside:
                continue
            offset = (row * width + column) * 3
            if bluish(pixels[offset], pixels[offset + 1], pixels[offset + 2]):
                count += 1
    length = 2 * (w + h)
    print("ring" if count * 3 >= length else "none", count, length)


if __name__ == "__main__":
    main()
