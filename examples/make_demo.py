#!/usr/bin/env python3
"""Makes the pictures of the demo presentation: drawn here from simple
formulas, in all four formats the player reads and at several depths."""

import math
import sys
from pathlib import Path

from PIL import Image, ImageDraw


def rainbow(width, height):
    """A 256-colour picture: hue rings around the centre."""
    palette = []
    for i in range(256):
        h = i / 256 * 6
        sector, f = int(h), h - int(h)
        rgb = [(1, f, 0), (1 - f, 1, 0), (0, 1, f), (0, 1 - f, 1), (f, 0, 1), (1, 0, 1 - f)][sector % 6]
        palette += [int(c * 255) for c in rgb]
    image = Image.new("P", (width, height))
    image.putpalette(palette)
    cx, cy = width / 2, height / 2
    pixels = image.load()
    for y in range(height):
        for x in range(width):
            d = math.hypot(x - cx, (y - cy) * 1.2)
            a = math.atan2(y - cy, x - cx)
            pixels[x, y] = int(d / 3 + a * 20) % 256
    return image


def landscape(width, height):
    """A true-colour picture: sky, sun, hills; the player shows it in grey."""
    image = Image.new("RGB", (width, height))
    draw = ImageDraw.Draw(image)
    for y in range(height):
        t = y / height
        draw.line([(0, y), (width, y)], fill=(int(40 + 120 * t), int(80 + 120 * t), int(200 - 60 * t)))
    draw.ellipse([width * 0.65, height * 0.1, width * 0.85, height * 0.1 + width * 0.2], fill=(255, 230, 120))
    for i, shade in enumerate([(30, 120, 40), (20, 90, 30), (10, 60, 20)]):
        points = [(0, height)]
        for x in range(0, width + 1, 8):
            points.append((x, height * (0.55 + 0.12 * i) + 30 * math.sin(x / (60 + 25 * i) + i)))
        points.append((width, height))
        draw.polygon(points, fill=shade)
    return image


def chequers(width, height):
    """A two-colour picture of rings and squares."""
    image = Image.new("1", (width, height))
    pixels = image.load()
    for y in range(height):
        for x in range(width):
            ring = int(math.hypot(x - width / 2, y - height / 2) / 18) % 2
            square = ((x // 40) + (y // 35)) % 2
            pixels[x, y] = 255 if ring ^ square else 0
    return image


def stripes(width, height):
    """A 16-colour picture of bold diagonal bands."""
    image = Image.new("P", (width, height))
    colours = [(0, 0, 0), (170, 0, 0), (0, 170, 0), (170, 85, 0), (0, 0, 170), (170, 0, 170), (0, 170, 170),
               (170, 170, 170), (85, 85, 85), (255, 85, 85), (85, 255, 85), (255, 255, 85), (85, 85, 255),
               (255, 85, 255), (85, 255, 255), (255, 255, 255)]
    image.putpalette([c for rgb in colours for c in rgb] + [0] * (768 - 48))
    pixels = image.load()
    for y in range(height):
        for x in range(width):
            pixels[x, y] = ((x + 2 * y) // 24) % 16
    return image


def badge(width, height):
    """A small picture, shown centred."""
    image = Image.new("RGB", (width, height), (250, 250, 250))
    draw = ImageDraw.Draw(image)
    draw.rectangle([2, 2, width - 3, height - 3], outline=(200, 0, 0), width=3)
    draw.ellipse([width // 2 - 15, height // 2 - 15, width // 2 + 15, height // 2 + 15], fill=(0, 0, 200))
    return image.quantize(16)


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    rainbow(640, 480).save(out / "RAINBOW.PCX")
    landscape(640, 480).save(out / "HILLS.BMP")
    chequers(640, 350).save(out / "RINGS.PCX")
    stripes(640, 480).save(out / "BANDS.GIF")
    rainbow(320, 240).save(out / "SMALL.TIF", compression="tiff_lzw")
    landscape(640, 480).quantize(256).save(out / "VALLEY.TIF", compression="packbits")
    badge(100, 50).save(out / "BADGE.BMP")


if __name__ == "__main__":
    main()
