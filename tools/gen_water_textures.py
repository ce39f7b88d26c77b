#!/usr/bin/env python3
"""Writes the water demo's pictures to content/textures/ as PNG: pool floor and wall tiles, the
deck's stone slabs, the beach ball's stripes and the simulation's edge mask.

They are drawn in code (no photographs), so they are reproducible: run
    tools/gen_water_textures.py [output-folder]
and commit the files. A fixed seed keeps the tile shading identical run to run.
"""
import math
import random
import struct
import sys
import zlib
from pathlib import Path


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b) in 0..1, y = 0 at the top row."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            for c in pixel(x, y):
                rows.append(max(0, min(255, int(round(c * 255)))))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    path.write_bytes(png)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def tiles(cols, rows, tile, base, grout, shade, band=None):
    """A tile grid; every tile gets its own slight shade; `band(col, row)` may recolour tiles."""
    rng = random.Random(7)
    tone = [[1.0 + rng.uniform(-shade, shade) for _ in range(cols)] for _ in range(rows)]

    def pixel(x, y):
        c, r = x // tile, y // tile
        u, v = x % tile, y % tile
        edge = min(u, v, tile - 1 - u, tile - 1 - v)
        colour = band(c, r) if band else None
        colour = colour or base
        colour = tuple(ch * tone[r][c] for ch in colour)
        if edge < 2:
            return grout
        # A soft glaze: tiles are a little lighter towards their centre.
        glow = 1.0 + 0.05 * (1.0 - (abs(u - tile / 2) + abs(v - tile / 2)) / tile)
        return tuple(min(1.0, ch * glow) for ch in colour)

    return cols * tile, rows * tile, pixel


def main():
    root = Path(__file__).resolve().parent.parent
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else root / "content" / "textures"
    out.mkdir(parents=True, exist_ok=True)
    aqua, grout = (0.80, 0.93, 0.96), (0.62, 0.76, 0.82)
    navy = (0.10, 0.22, 0.52)

    # Floor: 8 x 8 tiles with a dark lane line down the middle, crossed at both ends.
    def lane(c, r):
        return navy if (1 <= c <= 6 and r == 4) or (c in (1, 6) and 3 <= r <= 5) else None

    w, h, px = tiles(8, 8, 48, aqua, grout, 0.03, lane)
    write_png(out / "pool_floor.png", w, h, px)

    # Walls: two rows of tiles under a band of deeper waterline tiles.
    def wall_band(c, r):
        return (0.16, 0.45, 0.70) if r == 0 else None

    w, h, px = tiles(8, 3, 48, aqua, grout, 0.03, wall_band)
    write_png(out / "pool_wall.png", w, h, px)

    # Deck: warm sandstone slabs, larger and with more variation.
    w, h, px = tiles(4, 4, 64, (0.86, 0.78, 0.64), (0.66, 0.58, 0.47), 0.06)
    write_png(out / "pool_deck.png", w, h, px)

    # Beach ball: six stripes round it, white caps at the poles.
    stripes = [(0.93, 0.18, 0.16), (0.97, 0.97, 0.95), (0.98, 0.80, 0.12),
               (0.12, 0.42, 0.86), (0.97, 0.97, 0.95), (0.18, 0.70, 0.30)]

    def ball(x, y):
        v = y / 127.0
        if v < 0.1 or v > 0.9:
            return (0.98, 0.98, 0.96)
        return stripes[(x * 6) // 256]

    write_png(out / "beach_ball.png", 256, 128, ball)

    # Edge mask for the simulation: 1 inside, easing to 0 over the outermost texels, so waves
    # meeting the pool walls settle instead of ringing.
    size = 64

    def mask(x, y):
        d = min(x, y, size - 1 - x, size - 1 - y)
        t = min(1.0, d / 2.0)
        return (t, t, t)

    write_png(out / "water_mask.png", size, size, mask)


if __name__ == "__main__":
    main()
