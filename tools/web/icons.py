#!/usr/bin/env python3
"""Draws the game's app icons: the rescue cross over a road running into the distance, on the
night blue of the menus. Writes PNG files with nothing but the standard library.

  tools/web/icons.py OUT_FOLDER      writes icon-192.png, icon-512.png, icon-180.png, maskable-512.png

Each pixel is sampled 4x4 times, so edges are smooth at every size. The maskable icon keeps the
picture inside the middle 80 % (launchers cut it to a circle or a rounded square) and fills the
whole square; the others are rounded squares on a transparent ground.
"""
import math
import os
import struct
import sys
import zlib

NIGHT_TOP = (27, 36, 58)
NIGHT_BOTTOM = (14, 17, 26)
ROAD = (52, 58, 70)
LINE = (236, 226, 160)
RED = (226, 59, 59)
WHITE = (245, 247, 250)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def rounded_square(x, y, radius):
    """True inside the unit square with corners rounded by `radius` (all in 0..1)."""
    cx = min(max(x, radius), 1 - radius)
    cy = min(max(y, radius), 1 - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def cross(x, y, cx, cy, arm, width):
    return (abs(x - cx) <= width and abs(y - cy) <= arm) or (abs(y - cy) <= width and abs(x - cx) <= arm)


def colour_at(x, y, scale):
    """The picture at (x, y) in 0..1 of its own square (`scale` shrinks it about the centre)."""
    # Into the picture's square.
    px = 0.5 + (x - 0.5) / scale
    py = 0.5 + (y - 0.5) / scale
    c = mix(NIGHT_TOP, NIGHT_BOTTOM, min(max(y, 0.0), 1.0))
    # The road: from the bottom edge to a point on the horizon, with a dashed middle line.
    horizon = 0.58
    if py > horizon:
        t = (py - horizon) / (1 - horizon)   # 0 at the horizon, 1 at the bottom
        half = 0.02 + 0.42 * t
        if abs(px - 0.5) <= half:
            c = ROAD
            depth = 1.0 / max(t, 0.02)
            if abs(px - 0.5) <= 0.004 + 0.022 * t and math.fmod(depth * 0.9, 1.0) < 0.5:
                c = LINE
    # The cross, white-edged, above the road.
    cx, cy = 0.5, 0.42
    if cross(px, py, cx, cy, 0.27, 0.105):
        c = WHITE
    if cross(px, py, cx, cy, 0.235, 0.07):
        c = RED
    return c


def draw(size, maskable):
    samples = 4
    rows = []
    for j in range(size):
        row = bytearray([0])
        for i in range(size):
            r = g = b = a = 0.0
            for sj in range(samples):
                for si in range(samples):
                    x = (i + (si + 0.5) / samples) / size
                    y = (j + (sj + 0.5) / samples) / size
                    if maskable:
                        inside = True
                        colour = colour_at(x, y, 0.8)
                    else:
                        inside = rounded_square(x, y, 0.18)
                        colour = colour_at(x, y, 1.0)
                    if inside:
                        r += colour[0]
                        g += colour[1]
                        b += colour[2]
                        a += 1
            n = samples * samples
            if a:
                row += bytes((round(r / a), round(g / a), round(b / a), round(255 * a / n)))
            else:
                row += bytes((0, 0, 0, 0))
        rows.append(bytes(row))
    return png(size, size, b"".join(rows))


def png(width, height, raw):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


ICONS = [("icon-192.png", 192, False), ("icon-512.png", 512, False), ("icon-180.png", 180, False),
         ("maskable-512.png", 512, True)]


def write_icons(folder):
    os.makedirs(folder, exist_ok=True)
    for name, size, maskable in ICONS:
        path = os.path.join(folder, name)
        data = draw(size, maskable)
        with open(path + ".tmp", "wb") as f:
            f.write(data)
        os.replace(path + ".tmp", path)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        sys.exit(2)
    write_icons(sys.argv[1])
