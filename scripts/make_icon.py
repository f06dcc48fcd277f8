#!/usr/bin/env python3
"""Draws the program's icon: a dark video frame with a play mark and two
caption lines. One drawing, three forms:

- front_end/win32/titulky.ico, in the sizes Windows asks for at 100 % to
  200 % scaling;
- PNG files of the freedesktop hicolor theme's usual sizes and an SVG of
  the same shapes, under packaging/linux/icons/hicolor/, for the Linux
  menu entry.

Plain Python, no image library: every pixel is sampled 4 × 4 times inside
the shapes, which gives smooth edges.

Run it again only to change the picture; its output is checked in. Given a
folder, it writes the same files below that folder instead of the
repository."""

import struct
import sys
import zlib
from pathlib import Path

ICO_SIZES = (16, 20, 24, 32, 40, 48, 64)
PNG_SIZES = (16, 24, 32, 48, 64, 128, 256)
SAMPLES = 4
APP_ID = "io.github.titulky.Titulky"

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


# The shapes in the unit square, topmost first: rounded rectangles
# (left, top, right, bottom, radius) and triangles (three corners).
SHAPES = (
    ("rect", (0.22, 0.70, 0.78, 0.77, 0.035), CAPTION),
    ("rect", (0.32, 0.82, 0.68, 0.89, 0.035), CAPTION),
    ("triangle", ((0.40, 0.20), (0.40, 0.56), (0.66, 0.38)), PLAY),
    ("rect", (0.04, 0.08, 0.96, 0.94, 0.14), FRAME),
)


def colour_at(x, y):
    """The colour at a point of the unit square, or None outside."""
    for kind, geometry, colour in SHAPES:
        if kind == "rect":
            inside = inside_rounded_rect(x, y, *geometry)
        else:
            inside = inside_triangle(x, y, *geometry)
        if inside:
            return colour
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


def ico():
    images = [bitmap(size) for size in ICO_SIZES]
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, image in zip(ICO_SIZES, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32,
                           len(image), offset)
        offset += len(image)
    for image in images:
        out += image
    return bytes(out)


def png(size):
    """One RGBA PNG image, no metadata, so its bytes depend on the picture
    alone."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data)))
    raw = bytearray()
    for row in reversed(render(size)):
        raw.append(0)  # no filter
        for b, g, r, a in row:
            raw += bytes((r, g, b, a))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def svg():
    """The shapes as SVG on a 256-unit canvas, bottom shape first."""
    def number(value):
        return f"{value * 256:g}"

    def hex_colour(colour):
        return "#" + "".join(f"{c:02x}" for c in colour)
    lines = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" '
             'height="256" viewBox="0 0 256 256">']
    for kind, geometry, colour in reversed(SHAPES):
        fill = hex_colour(colour)
        if kind == "rect":
            left, top, right, bottom, radius = geometry
            lines.append(
                f'  <rect x="{number(left)}" y="{number(top)}" '
                f'width="{number(right - left)}" '
                f'height="{number(bottom - top)}" rx="{number(radius)}" '
                f'fill="{fill}"/>')
        else:
            points = " ".join(f"{number(x)},{number(y)}" for x, y in geometry)
            lines.append(f'  <polygon points="{points}" fill="{fill}"/>')
    lines.append("</svg>")
    return ("\n".join(lines) + "\n").encode()


def write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)
    print(f"wrote {path} ({len(data)} bytes)")


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else
                Path(__file__).resolve().parent.parent)
    write(root / "front_end" / "win32" / "titulky.ico", ico())
    hicolor = root / "packaging" / "linux" / "icons" / "hicolor"
    for size in PNG_SIZES:
        write(hicolor / f"{size}x{size}" / "apps" / f"{APP_ID}.png", png(size))
    write(hicolor / "scalable" / "apps" / f"{APP_ID}.svg", svg())


if __name__ == "__main__":
    main()
