#!/usr/bin/env python3
"""Draws the flags of the game's languages (simplified, with rounded corners) into PNG files
named after their country codes. Usage: flags.py OUTPUT_FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from game_sprites import inside, render, rounded_box, write_png  # noqa: E402

W, H, R = 144, 96, 14
BLUE, RED, WHITE, GREEN = (0.0, 0.14, 0.49), (0.78, 0.06, 0.18), (1.0, 1.0, 1.0), (0.0, 0.42, 0.21)


def flag(colour_at):
    def shade(x, y):
        return (*colour_at(x / W, y / H), inside(rounded_box(x, y, W / 2, H / 2, W / 2 - 1, H / 2 - 1, R)))
    return render(W, H, shade)


def union(u, v):
    # Blue field, white and red diagonals, a white cross with a red cross inside it.
    if abs(u - 0.5) < 0.06 or abs(v - 0.5) < 0.09:
        return RED
    if abs(u - 0.5) < 0.1 or abs(v - 0.5) < 0.16:
        return WHITE
    d1, d2 = abs(v - u), abs(v - (1 - u))
    if min(d1, d2) < 0.035:
        return RED
    if min(d1, d2) < 0.09:
        return WHITE
    return BLUE


def green(u, v):
    # A green field with a white bar under where the writing would be.
    return WHITE if 0.62 < v < 0.7 and 0.25 < u < 0.75 else GREEN


def tricolour(u, v):
    return BLUE if u < 1 / 3 else WHITE if u < 2 / 3 else RED


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for code, colour_at in (("GB", union), ("SA", green), ("FR", tricolour)):
        write_png(os.path.join(out, code + ".png"), W, H, flag(colour_at))


if __name__ == "__main__":
    main()
