#!/usr/bin/env python3
"""Draws the program's icon, front_end/win32/titulky.ico: a dark video frame
with a play mark and two caption lines, in the sizes Windows asks for at
100 % to 200 % scaling. Plain Python, no image library: every pixel is
sampled 4 × 4 times inside the shapes, which gives smooth edges.

Run it again only to change the picture; the .ico is checked in."""

import struct
import sys
from pathlib import Path

SIZES = (16, 20, 24, 32, 40, 48, 64)
SAMPLES = 4

FRAME = (0x1F, 0x3A, 0x5F)  # dark blue
PLAY = (0xE8, 0x4A, 0x3C)  # red
CAPTION = (0xFF, 0xFF, 0xFF)


def inside_rounded_rect(x, y, left, top, right, bottom, radius):
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def inside_triangle(x, y, a, b, c):
    def side(p, q):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])
    d1, d2, d3 = side(a, b), side(b, c), side(c, a)
    negative = d1 < 0 or d2 < 0 or d3 < 0
    positive = d1 > 0 or d2 > 0 or d3 > 0
    return not (negative and positive)


def colour_at(x, y):
    """The colour at a point of the unit square, or None outside."""
    if inside_rounded_rect(x, y, 0.22, 0.70, 0.78, 0.77, 0.035):
        return CAPTION
    if inside_rounded_rect(x, y, 0.32, 0.82, 0.68, 0.89, 0.035):
        return CAPTION
    if inside_triangle(x, y, (0.40, 0.20), (0.40, 0.56), (0.66, 0.38)):
        return PLAY
    if inside_rounded_rect(x, y, 0.04, 0.08, 0.96, 0.94, 0.14):
        return FRAME
    return None


def render(size):
    """Rows of (b, g, r, a) pixels, bottom row first as an ICO bitmap wants."""
    rows = []
    for row in range(size - 1, -1, -1):
        pixels = []
        for column in range(size):
            total = [0, 0, 0]
            covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (column + (sx + 0.5) / SAMPLES) / size
                    y = (row + (sy + 0.5) / SAMPLES) / size
                    colour = colour_at(x, y)
                    if colour is not None:
                        covered += 1
                        for i in range(3):
                            total[i] += colour[i]
            if covered:
                r, g, b = (round(t / covered) for t in total)
            else:
                r = g = b = 0
            alpha = round(255 * covered / SAMPLES ** 2)
            pixels.append((b, g, r, alpha))
        rows.append(pixels)
    return rows


def bitmap(size):
    """One icon image: a 32-bit BITMAPINFOHEADER image and its AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0,
                         0, 0, 0, 0)
    rows = render(size)
    colour = b"".join(bytes(p) for row in rows for p in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in rows:
        bits = bytearray(mask_stride)
        for column, pixel in enumerate(row):
            if pixel[3] == 0:
                bits[column // 8] |= 0x80 >> (column % 8)
        mask += bits
    return header + colour + bytes(mask)


def main():
    target = Path(sys.argv[1] if len(sys.argv) > 1 else
                  Path(__file__).resolve().parent.parent /
                  "front_end" / "win32" / "titulky.ico")
    images = [bitmap(size) for size in SIZES]
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, image in zip(SIZES, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32,
                           len(image), offset)
        offset += len(image)
    for image in images:
        out += image
    target.write_bytes(bytes(out))
    print(f"wrote {target} ({len(out)} bytes)")


if __name__ == "__main__":
    main()
