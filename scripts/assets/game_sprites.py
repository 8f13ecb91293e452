#!/usr/bin/env python3
"""Draws the game's sprites (panels, buttons, icons, background) into PNG files.

Shapes are signed-distance functions sampled with 4x4 supersampling, so edges are smooth.
Only the standard library is used. Usage: game_sprites.py OUTPUT_FOLDER
"""
import math
import os
import struct
import sys
import zlib


def write_png(path, width, height, rgba):
    raw = bytearray()
    stride = width * 4
    for y in range(height):
        raw.append(0)
        raw.extend(rgba[y * stride:(y + 1) * stride])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(png)
    os.replace(tmp, path)


def render(width, height, shade, samples=4):
    """shade(x, y) -> (r, g, b, a) floats in 0..1 at a point in pixel units."""
    out = bytearray(width * height * 4)
    step = 1.0 / samples
    offsets = [(i + 0.5) * step for i in range(samples)]
    n = samples * samples
    for y in range(height):
        for x in range(width):
            r = g = b = a = 0.0
            for oy in offsets:
                for ox in offsets:
                    cr, cg, cb, ca = shade(x + ox, y + oy)
                    r += cr * ca
                    g += cg * ca
                    b += cb * ca
                    a += ca
            i = (y * width + x) * 4
            if a > 0:
                out[i] = round(255 * r / a)
                out[i + 1] = round(255 * g / a)
                out[i + 2] = round(255 * b / a)
            out[i + 3] = round(255 * a / n)
    return out


def rounded_box(px, py, cx, cy, hw, hh, radius):
    qx = abs(px - cx) - hw + radius
    qy = abs(py - cy) - hh + radius
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - radius


def inside(d):
    return 1.0 if d <= 0 else 0.0


WHITE = (1.0, 1.0, 1.0)


def solid(mask):
    return lambda x, y: (*WHITE, mask(x, y))


def rounded_sprite(size, radius):
    h = size / 2
    return render(size, size, solid(lambda x, y: inside(rounded_box(x, y, h, h, h - 1, h - 1, radius))))


def ring_sprite(size, thickness, sweep_degrees):
    h = size / 2
    outer = h - 1

    def mask(x, y):
        d = math.hypot(x - h, y - h)
        if d > outer or d < outer - thickness:
            return 0.0
        angle = (math.degrees(math.atan2(y - h, x - h)) + 90) % 360
        return 1.0 if angle <= sweep_degrees else 0.0

    return render(size, size, solid(mask))


def face_sprite(size, laughing):
    """A round face: laughing has shut eyes and a wide open mouth, straight has a flat line."""
    h = size / 2
    s = size / 128.0

    def mask(x, y):
        d = math.hypot(x - h, y - h)
        if d > h - 2:
            return 0.0
        if d > h - 2 - 7 * s:
            return 1.0  # outline
        for ex in (h - 22 * s, h + 22 * s):
            if laughing:
                # eyes as upward arcs
                e = math.hypot(x - ex, y - (h - 10 * s))
                if abs(e - 11 * s) < 3.5 * s and y < h - 10 * s:
                    return 1.0
            elif math.hypot(x - ex, y - (h - 14 * s)) < 7 * s:
                return 1.0
        if laughing:
            m = math.hypot(x - h, y - (h + 8 * s))
            if m < 30 * s and y > h + 8 * s:
                return 1.0
        elif abs(y - (h + 24 * s)) < 4 * s and abs(x - h) < 26 * s:
            return 1.0
        return 0.0

    return render(size, size, solid(mask))


def share_sprite(size):
    s = size / 128.0
    nodes = [(92 * s, 30 * s), (34 * s, 64 * s), (92 * s, 98 * s)]

    def seg(px, py, ax, ay, bx, by):
        vx, vy = bx - ax, by - ay
        t = max(0, min(1, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - ax - t * vx, py - ay - t * vy)

    def mask(x, y):
        for nx, ny in nodes:
            if math.hypot(x - nx, y - ny) < 17 * s:
                return 1.0
        if seg(x, y, *nodes[0], *nodes[1]) < 5 * s or seg(x, y, *nodes[1], *nodes[2]) < 5 * s:
            return 1.0
        return 0.0

    return render(size, size, solid(mask))


def trophy_sprite(size):
    s = size / 128.0

    def mask(x, y):
        cx = 64 * s
        # cup
        if 24 * s <= y <= 70 * s:
            half = 34 * s * math.sqrt(max(0.0, 1 - ((y - 24 * s) / (46 * s)) ** 2)) if y > 40 * s else 34 * s
            if abs(x - cx) <= half:
                return 1.0
        # handles
        for hx in (cx - 38 * s, cx + 38 * s):
            d = math.hypot(x - hx, y - 44 * s)
            if 9 * s < d < 16 * s and abs(x - cx) > 30 * s:
                return 1.0
        if abs(x - cx) < 7 * s and 68 * s <= y <= 92 * s:
            return 1.0
        if abs(x - cx) < 28 * s and 92 * s <= y <= 106 * s:
            return 1.0
        return 0.0

    return render(size, size, solid(mask))


def medal_sprite(size):
    s = size / 128.0

    def mask(x, y):
        if math.hypot(x - 64 * s, y - 78 * s) < 34 * s:
            return 0.0 if math.hypot(x - 64 * s, y - 78 * s) < 22 * s and (x + y) % 1 < 0 else 1.0
        for sign in (-1, 1):
            # ribbons
            ax, ay = 64 * s + sign * 30 * s, 8 * s
            bx, by = 64 * s + sign * 8 * s, 50 * s
            vx, vy = bx - ax, by - ay
            t = max(0, min(1, ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)))
            if math.hypot(x - ax - t * vx, y - ay - t * vy) < 10 * s:
                return 1.0
        return 0.0

    return render(size, size, solid(mask))


def arrow_sprite(size, circular):
    s = size / 128.0

    def mask(x, y):
        if circular:
            d = math.hypot(x - 64 * s, y - 64 * s)
            angle = (math.degrees(math.atan2(y - 64 * s, x - 64 * s)) + 360) % 360
            if 30 * s < d < 42 * s and not (300 < angle or angle < 20):
                return 1.0
            # arrow head at the gap
            hx, hy = 64 * s + 36 * s, 64 * s - 20 * s
            if y < hy + 14 * s and y > hy - 16 * s and abs(x - hx) < (hy + 14 * s - y) * 0.9:
                return 1.0
            return 0.0
        if 28 * s < x < 80 * s and abs(y - 64 * s) < 9 * s:
            return 1.0
        if 70 * s <= x <= 104 * s and abs(y - 64 * s) <= (104 * s - x) * 1.0:
            return 1.0
        return 0.0

    return render(size, size, solid(mask))


def games_sprite(size):
    s = size / 128.0

    def mask(x, y):
        for cx in (40 * s, 88 * s):
            for cy in (40 * s, 88 * s):
                if rounded_box(x, y, cx, cy, 20 * s, 20 * s, 7 * s) <= 0:
                    return 1.0
        return 0.0

    return render(size, size, solid(mask))


def star_sprite(size):
    s = size / 128.0

    def mask(x, y):
        dx, dy = x - 64 * s, y - 68 * s
        d = math.hypot(dx, dy)
        angle = math.atan2(dx, -dy) % (2 * math.pi / 5)
        # the outline runs from a point (radius 52) to a notch (radius 22) and back
        t = abs(angle - math.pi / 5) / (math.pi / 5)
        return 1.0 if d < 22 * s + (52 - 22) * s * t ** 1.6 else 0.0

    return render(size, size, solid(mask))


def background_sprite(width, height):
    top, bottom = (0.20, 0.09, 0.42), (0.62, 0.13, 0.45)

    def shade(x, y):
        t = y / height
        glow = max(0.0, 1 - math.hypot(x / width - 0.5, t - 0.38) * 1.8) * 0.18
        return (top[0] + (bottom[0] - top[0]) * t + glow, top[1] + (bottom[1] - top[1]) * t + glow * 0.6,
                top[2] + (bottom[2] - top[2]) * t + glow, 1.0)

    return render(width, height, shade, samples=1)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    sprites = {
        "panel.png": (128, 128, lambda: rounded_sprite(128, 40)),
        "pill.png": (128, 128, lambda: rounded_sprite(128, 62)),
        "circle.png": (128, 128, lambda: rounded_sprite(128, 63)),
        "ring.png": (128, 128, lambda: ring_sprite(128, 14, 270)),
        "laugh.png": (128, 128, lambda: face_sprite(128, True)),
        "straight.png": (128, 128, lambda: face_sprite(128, False)),
        "share.png": (128, 128, lambda: share_sprite(128)),
        "trophy.png": (128, 128, lambda: trophy_sprite(128)),
        "medal.png": (128, 128, lambda: medal_sprite(128)),
        "next.png": (128, 128, lambda: arrow_sprite(128, False)),
        "retry.png": (128, 128, lambda: arrow_sprite(128, True)),
        "games.png": (128, 128, lambda: games_sprite(128)),
        "star.png": (128, 128, lambda: star_sprite(128)),
        "background.png": (270, 480, lambda: background_sprite(270, 480)),
    }
    for name, (w, h, make) in sprites.items():
        path = os.path.join(out, name)
        if not os.path.exists(path):
            write_png(path, w, h, make())


if __name__ == "__main__":
    main()
