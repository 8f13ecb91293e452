#!/usr/bin/env python3
"""Draws the icons of the sound settings (gear, music note, speaker, the off slash) into PNG
files, white shapes the images tint, with the game sprites' sampler.

Usage: sound_sprites.py OUTPUT_FOLDER
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from game_sprites import render, rounded_box, solid, write_png  # noqa: E402


def segment(px, py, ax, ay, bx, by):
    vx, vy = bx - ax, by - ay
    t = max(0, min(1, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
    return math.hypot(px - ax - t * vx, py - ay - t * vy)


def gear_sprite(size, teeth=8):
    s = size / 128.0

    def mask(x, y):
        dx, dy = x - 64 * s, y - 64 * s
        d = math.hypot(dx, dy)
        if d < 18 * s:
            return 0.0  # the hole
        # Teeth: the rim reaches further out over the middle of each tooth's arc.
        phase = (math.atan2(dy, dx) / (2 * math.pi) * teeth) % 1
        rim = 56 * s if abs(phase - 0.5) < 0.22 else 42 * s
        return 1.0 if d < rim else 0.0

    return render(size, size, solid(mask))


def note_sprite(size):
    """Two beamed eighth notes."""
    s = size / 128.0

    def mask(x, y):
        for hx in (36 * s, 90 * s):
            # Tilted oval heads.
            u, v = (x - hx) * 0.8 + (y - 96 * s) * 0.6, -(x - hx) * 0.6 + (y - 96 * s) * 0.8
            if (u / (17 * s)) ** 2 + (v / (12 * s)) ** 2 <= 1:
                return 1.0
            if abs(x - (hx + 12 * s)) < 5 * s and 30 * s <= y <= 94 * s:
                return 1.0  # stems
        return 1.0 if segment(x, y, 48 * s, 30 * s, 102 * s, 20 * s) < 9 * s else 0.0  # the beam

    return render(size, size, solid(mask))


def speaker_sprite(size):
    s = size / 128.0

    def mask(x, y):
        if rounded_box(x, y, 30 * s, 64 * s, 14 * s, 18 * s, 3 * s) <= 0:
            return 1.0  # the box
        if 40 * s <= x <= 72 * s and abs(y - 64 * s) <= 18 * s + (x - 40 * s) * 1.05:
            return 1.0  # the cone
        d = math.hypot(x - 70 * s, y - 64 * s)
        if x > 76 * s and abs(math.atan2(y - 64 * s, x - 70 * s)) < 0.8:
            for radius in (20 * s, 38 * s):
                if abs(d - radius) < 5 * s:
                    return 1.0  # the waves
        return 0.0

    return render(size, size, solid(mask))


def slash_sprite(size):
    """The off mark over an icon: one thick diagonal stroke with round ends."""
    s = size / 128.0
    return render(size, size, solid(lambda x, y: 1.0 if segment(x, y, 20 * s, 20 * s, 108 * s, 108 * s) < 9 * s else 0.0))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    sprites = {"gear.png": gear_sprite, "note.png": note_sprite, "speaker.png": speaker_sprite, "slash.png": slash_sprite}
    for name, make in sprites.items():
        path = os.path.join(out, name)
        if not os.path.exists(path):
            write_png(path, 128, 128, make(128))


if __name__ == "__main__":
    main()
