#!/usr/bin/env python3
"""Draws the Snortlock logo: a padlock whose body is a face holding in a laugh, over the
word SNORTLOCK. Standard library only: shapes are signed distance fields, antialiased by
their distance, written as an RGBA PNG with zlib."""
import math
import struct
import sys
import zlib

W, H = 512, 640


def png(path, width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


def seg(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy or 1)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def rounded_box(px, py, cx, cy, hw, hh, r):
    qx, qy = abs(px - cx) - hw + r, abs(py - cy) - hh + r
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def arc(px, py, cx, cy, r, a0, a1):
    """Distance to a circular arc from angle a0 to a1 (radians, y down)."""
    a = math.atan2(py - cy, px - cx)
    if a0 <= a <= a1:
        return abs(math.hypot(px - cx, py - cy) - r)
    return min(math.hypot(px - cx - r * math.cos(b), py - cy - r * math.sin(b)) for b in (a0, a1))


# A stroke font: each letter is polylines in a 0..1 box (x right, y down).
LETTERS = {
    "S": [[(0.9, 0.15), (0.65, 0.0), (0.35, 0.0), (0.1, 0.17), (0.1, 0.33), (0.3, 0.5), (0.7, 0.5), (0.9, 0.67),
           (0.9, 0.83), (0.65, 1.0), (0.35, 1.0), (0.1, 0.85)]],
    "N": [[(0.1, 1.0), (0.1, 0.0), (0.9, 1.0), (0.9, 0.0)]],
    "O": [[(0.5, 0.0), (0.9, 0.2), (0.9, 0.8), (0.5, 1.0), (0.1, 0.8), (0.1, 0.2), (0.5, 0.0)]],
    "R": [[(0.1, 1.0), (0.1, 0.0), (0.7, 0.0), (0.9, 0.15), (0.9, 0.4), (0.7, 0.55), (0.1, 0.55)], [(0.5, 0.55), (0.9, 1.0)]],
    "T": [[(0.05, 0.0), (0.95, 0.0)], [(0.5, 0.0), (0.5, 1.0)]],
    "L": [[(0.1, 0.0), (0.1, 1.0), (0.9, 1.0)]],
    "C": [[(0.9, 0.15), (0.6, 0.0), (0.35, 0.0), (0.1, 0.25), (0.1, 0.75), (0.35, 1.0), (0.6, 1.0), (0.9, 0.85)]],
    "K": [[(0.1, 0.0), (0.1, 1.0)], [(0.9, 0.0), (0.15, 0.6)], [(0.4, 0.4), (0.9, 1.0)]],
}


def word_segments(text, x0, y0, size, advance):
    out = []
    for i, ch in enumerate(text):
        ox = x0 + i * advance
        for line in LETTERS[ch]:
            for (ax, ay), (bx, by) in zip(line, line[1:]):
                out.append((ox + ax * size * 0.8, y0 + ay * size, ox + bx * size * 0.8, y0 + by * size))
    return out


def cover(d):
    return max(0.0, min(1.0, 0.5 - d))


def blend(dst, color, a):
    if a <= 0:
        return dst
    r, g, b, da = dst
    sa = a * color[3]
    oa = sa + da * (1 - sa)
    if oa <= 0:
        return (0, 0, 0, 0)
    mix = lambda s, d: (s * sa + d * da * (1 - sa)) / oa
    return (mix(color[0], r), mix(color[1], g), mix(color[2], b), oa)


def main(path):
    gold = (0.98, 0.74, 0.18, 1)
    shackle = (0.80, 0.84, 0.90, 1)
    ink = (0.16, 0.11, 0.24, 1)
    blush = (0.96, 0.42, 0.42, 0.85)
    white = (1, 1, 1, 1)
    cx = W / 2
    text = "SNORTLOCK"
    size, advance = 50.0, 50.0
    letters = word_segments(text, cx - (len(text) * advance - advance + size * 0.8) / 2, 528, size, advance)
    rows = []
    for y in range(H):
        row = bytearray()
        py = y + 0.5
        for x in range(W):
            px = x + 0.5
            c = (0, 0, 0, 0)
            # Shackle: a thick arch above the body.
            if py < 260:
                d = arc(px, py, cx, 200, 105, -math.pi, 0) - 24
                d = min(d, seg(px, py, cx - 105, 200, cx - 105, 250) - 24, seg(px, py, cx + 105, 200, cx + 105, 250) - 24)
                c = blend(c, ink, cover(d - 6))
                c = blend(c, shackle, cover(d))
            # Body: a rounded box with an outline.
            body = rounded_box(px, py, cx, 330, 170, 130, 48)
            c = blend(c, ink, cover(body - 8))
            c = blend(c, gold, cover(body))
            if body < 0:
                # Eyes squeezed shut: two chevrons.
                eyes = min(seg(px, py, cx - 95, 290, cx - 60, 305), seg(px, py, cx - 95, 320, cx - 60, 305),
                           seg(px, py, cx + 95, 290, cx + 60, 305), seg(px, py, cx + 95, 320, cx + 60, 305)) - 8
                c = blend(c, ink, cover(eyes))
                cheeks = min(math.hypot(px - cx + 115, py - 350), math.hypot(px - cx - 115, py - 350)) - 20
                c = blend(c, blush, cover(cheeks))
                # Pressed lips, and the keyhole as a snorting nose.
                mouth = arc(px, py, cx, 330, 60, 0.35, math.pi - 0.35) - 8
                c = blend(c, ink, cover(mouth))
                nose = min(math.hypot(px - cx + 14, py - 335), math.hypot(px - cx - 14, py - 335)) - 8
                c = blend(c, ink, cover(nose))
            word = min(seg(px, py, *s) for s in letters) - 8 if 505 < py < 600 else 1e9
            c = blend(c, ink, cover(word - 5))
            c = blend(c, white, cover(word))
            row += bytes((round(c[0] * 255), round(c[1] * 255), round(c[2] * 255), round(c[3] * 255)))
        rows.append(row)
    png(path, W, H, rows)


if __name__ == "__main__":
    main(sys.argv[1])
