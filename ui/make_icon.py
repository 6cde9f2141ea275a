#!/usr/bin/env python3
"""Draws the application icon and writes it as a Windows .ico file.

The icon is a blue rounded tile with a white "T" above a yellow bar, drawn at 48, 32 and
16 pixels and stored at 4, 8 and 24 bits per pixel each (nine images). Only the standard
library is used, so the build needs nothing beyond Python.

Usage: make_icon.py OUTPUT.ico
"""

import struct
import sys

SIZES = (48, 32, 16)
DEPTHS = (4, 8, 24)
SUPERSAMPLE = 4

# The 16 colours of the standard 4-bit palette, in their usual order.
VGA_PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]

# The 4-bit images use only these entries, so the tile stays blue rather than turning teal.
VGA_DESIGN_ENTRIES = (0, 4, 7, 8, 11, 12, 15)

WHITE = (255, 255, 255)
YELLOW = (255, 204, 0)


def in_rounded_square(x, y, low, high, radius):
    if not (low <= x <= high and low <= y <= high):
        return False
    cx = min(max(x, low + radius), high - radius)
    cy = min(max(y, low + radius), high - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def in_box(x, y, left, top, right, bottom):
    return left <= x <= right and top <= y <= bottom


def tile_colour(y):
    """Vertical gradient from deep navy at the top to a brighter blue at the bottom."""
    top, bottom = (0, 32, 112), (0, 84, 196)
    return tuple(round(a + (b - a) * y) for a, b in zip(top, bottom))


def sample(x, y):
    """Colour and coverage of one point of the design, in unit coordinates."""
    if not in_rounded_square(x, y, 0.04, 0.96, 0.18):
        return None
    if in_box(x, y, 0.22, 0.18, 0.78, 0.33) or in_box(x, y, 0.42, 0.18, 0.58, 0.64):
        return WHITE
    if in_box(x, y, 0.20, 0.72, 0.80, 0.84):
        return YELLOW
    return tile_colour(y)


def render(size):
    """RGBA rows of the design at `size` pixels, anti-aliased by supersampling."""
    rows = []
    n = SUPERSAMPLE
    for py in range(size):
        row = []
        for px in range(size):
            totals = [0, 0, 0]
            hits = 0
            for sy in range(n):
                for sx in range(n):
                    colour = sample((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size)
                    if colour is not None:
                        hits += 1
                        for i in range(3):
                            totals[i] += colour[i]
            if hits == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(round(t / hits) for t in totals) + (round(255 * hits / n / n),))
        rows.append(row)
    return rows


def nearest(colour, palette, allowed=None):
    return min(allowed if allowed is not None else range(len(palette)),
               key=lambda i: sum((a - b) ** 2 for a, b in zip(colour, palette[i])))


def adaptive_palette(pixels):
    """Up to 256 colours: the image's own, coarsened until they fit."""
    for drop in range(0, 8):
        mask = 0xFF & ~((1 << drop) - 1)
        colours = sorted({tuple(c & mask for c in p) for p in pixels})
        if len(colours) <= 256:
            return colours
    raise ValueError("no palette fits")


def row_bytes(bits):
    return (bits + 31) // 32 * 4


def pack_indices(indices, depth):
    data = bytearray()
    if depth == 8:
        data.extend(indices)
    else:
        for i in range(0, len(indices), 2):
            high = indices[i]
            low = indices[i + 1] if i + 1 < len(indices) else 0
            data.append(high << 4 | low)
    return data


def encode_image(rgba, depth):
    """One icon image: header, palette, colour bits and mask, rows bottom-up."""
    size = len(rgba)
    opaque = [[p[3] >= 128 for p in row] for row in rgba]
    colours = [[p[:3] if o else (0, 0, 0) for p, o in zip(row, orow)]
               for row, orow in zip(rgba, opaque)]
    palette = []
    allowed = None
    if depth == 4:
        palette = VGA_PALETTE
        allowed = VGA_DESIGN_ENTRIES
    elif depth == 8:
        palette = adaptive_palette([c for row, orow in zip(colours, opaque)
                                    for c, o in zip(row, orow) if o] + [(0, 0, 0)])

    colour_rows = bytearray()
    mask_rows = bytearray()
    stride = row_bytes(size * depth)
    mask_stride = row_bytes(size)
    for row, orow in zip(reversed(colours), reversed(opaque)):
        if depth == 24:
            line = bytearray()
            for r, g, b in row:
                line.extend((b, g, r))
        else:
            line = pack_indices([nearest(c, palette, allowed) for c in row], depth)
        colour_rows.extend(line.ljust(stride, b"\0"))
        bits = bytearray(mask_stride)
        for x, is_opaque in enumerate(orow):
            if not is_opaque:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask_rows.extend(bits)

    palette_size = 0 if depth == 24 else 1 << depth
    palette_bytes = bytearray()
    for r, g, b in list(palette) + [(0, 0, 0)] * (palette_size - len(palette)):
        palette_bytes.extend((b, g, r, 0))
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, depth, 0,
                         len(colour_rows) + len(mask_rows), 0, 0, 0, 0)
    return header + palette_bytes + colour_rows + mask_rows


def build_icon():
    images = []
    for size in SIZES:
        rgba = render(size)
        for depth in DEPTHS:
            images.append((size, depth, encode_image(rgba, depth)))
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = bytearray()
    for size, depth, data in images:
        colour_count = 16 if depth == 4 else 0
        entries.extend(struct.pack("<BBBBHHII", size % 256, size % 256, colour_count, 0, 1,
                                   depth, len(data), offset))
        offset += len(data)
    return directory + entries + b"".join(data for _, _, data in images)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_icon.py OUTPUT.ico")
    with open(sys.argv[1], "wb") as out:
        out.write(build_icon())


if __name__ == "__main__":
    main()
