#!/usr/bin/env python3
"""Makes the pictures of the demo presentation: drawn here from simple
formulas, in all four formats the player reads and at depths 1, 2, 4, 8 and 24.

PIL writes most of them; the 16-colour BMP and the four-plane PCX, which PIL
does not write, come from the two small writers below."""

import math
import struct
import sys
from pathlib import Path

from PIL import Image, ImageDraw

# The 16 colours of the EGA, for the 16-colour pictures.
EGA_COLOURS = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170), (170, 85, 0),
               (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85),
               (255, 85, 255), (255, 255, 85), (255, 255, 255)]


def rainbow(width, height):
    """A 256-colour picture: a spiral of sixteen hue bands, each band drawn in
    a few neighbouring shades that the player's reduction merges into one."""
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
            a = math.atan2(y - cy, x - cx) / (2 * math.pi)
            band = math.floor(d / (width / 16) + a * 16) % 16
            pixels[x, y] = band * 16 + int(d / 3) % 2
    return image


def landscape(width, height, dusk=False):
    """A true-colour picture: sky, sun, hills."""
    image = Image.new("RGB", (width, height))
    draw = ImageDraw.Draw(image)
    for y in range(height):
        t = y / height
        sky = (int(200 - 80 * t), int(90 + 40 * t), int(60 + 90 * t)) if dusk else \
              (int(40 + 120 * t), int(80 + 120 * t), int(200 - 60 * t))
        draw.line([(0, y), (width, y)], fill=sky)
    sun = (255, 150, 60) if dusk else (255, 230, 120)
    draw.ellipse([width * 0.65, height * 0.1, width * 0.85, height * 0.1 + width * 0.2], fill=sun)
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


def two_colours(image):
    """A two-colour picture as a palette image of two entries (a 1-bit GIF)."""
    result = Image.new("P", image.size)
    result.putpalette([0, 0, 0, 255, 255, 255])
    result.putdata([1 if value else 0 for value in image.getdata()])
    return result


def stripes(width, height):
    """A 16-colour picture of bold diagonal bands."""
    image = Image.new("P", (width, height))
    image.putpalette([c for rgb in EGA_COLOURS for c in rgb])
    pixels = image.load()
    for y in range(height):
        for x in range(width):
            pixels[x, y] = ((x + 2 * y) // 24) % 16
    return image


def tiles(width, height):
    """Colour indices 0 to 15 of a 16-colour picture: a mosaic of squares
    around a diamond."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            dx, dy = abs(x - width // 2), abs(y - height // 2)
            if dx + dy < min(width, height) // 3:
                row.append(15 - (dx + dy) // 12 % 8)
            else:
                row.append(((x // 25) * 3 + (y // 25) * 5) % 8 + 1)
        rows.append(row)
    return rows


def compass(width, height):
    """Colour indices of a 16-colour picture: sixteen sectors round a disc."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            dx, dy = x - width / 2, y - height / 2
            if math.hypot(dx, dy) > min(width, height) * 0.45:
                row.append(0)
            else:
                row.append(int((math.atan2(dy, dx) + math.pi) / (2 * math.pi) * 16) % 16)
        rows.append(row)
    return rows


def badge(width, height):
    """A small picture, shown centred: a disc in a frame over a band of
    sixteen colours, so that a picture left under it shows in all of them."""
    image = Image.new("P", (width, height))
    image.putpalette([c for rgb in EGA_COLOURS for c in rgb])
    draw = ImageDraw.Draw(image)
    for i in range(16):
        draw.rectangle([i * width // 16, 0, (i + 1) * width // 16 - 1, height - 1], fill=i)
    draw.rectangle([width // 4, 4, width * 3 // 4, height - 5], fill=15, outline=4, width=3)
    draw.ellipse([width // 2 - 15, height // 2 - 15, width // 2 + 15, height // 2 + 15], fill=1)
    return image


def write_bmp4(path, rows, colours):
    """An uncompressed 4-bit Windows BMP: rows of colour indices, 16 colours."""
    height, width = len(rows), len(rows[0])
    stride = (width * 4 + 31) // 32 * 4
    data = bytearray()
    for row in reversed(rows):  # BMP rows go from the bottom up
        line = bytearray(stride)
        for x, index in enumerate(row):
            line[x // 2] |= index << 4 if x % 2 == 0 else index
        data += line
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in colours)
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(data), 2835, 2835, 16, 0)
    Path(path).write_bytes(header + info + palette + data)


def pcx_run_length(line):
    """PCX run-length coding of one plane line."""
    out, i = bytearray(), 0
    while i < len(line):
        run = 1
        while i + run < len(line) and run < 63 and line[i + run] == line[i]:
            run += 1
        if run > 1 or line[i] >= 0xC0:
            out += bytes((0xC0 | run, line[i]))
        else:
            out.append(line[i])
        i += run
    return out


def write_pcx_planes(path, rows, colours):
    """A 16-colour PCX of four 1-bit planes, as EGA paint programs wrote them."""
    height, width = len(rows), len(rows[0])
    bytes_per_line = (width + 15) // 16 * 2  # even, as the format asks
    header = bytearray(128)
    struct.pack_into("<BBBBHHHHHH", header, 0, 10, 5, 1, 1, 0, 0, width - 1, height - 1, 75, 75)
    header[16:64] = bytes(c for rgb in colours for c in rgb)
    header[65] = 4
    struct.pack_into("<HH", header, 66, bytes_per_line, 1)
    data = bytearray()
    for row in rows:
        for plane in range(4):
            line = bytearray(bytes_per_line)
            for x, index in enumerate(row):
                if index >> plane & 1:
                    line[x // 8] |= 0x80 >> (x % 8)
            data += pcx_run_length(line)
    Path(path).write_bytes(bytes(header) + data)


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    rainbow(640, 480).save(out / "RAINBOW.PCX")                          # PCX, 8 bits
    chequers(640, 350).save(out / "RINGS.PCX")                           # PCX, 1 bit
    write_pcx_planes(out / "COMPASS.PCX", compass(640, 480), EGA_COLOURS)  # PCX, 4 planes
    stripes(640, 480).save(out / "BANDS.GIF", interlace=False)           # GIF, 4 bits
    landscape(640, 480, dusk=True).quantize(256).save(out / "DUSK.GIF", interlace=False)  # GIF, 8 bits
    two_colours(chequers(480, 360)).save(out / "CHECKS.GIF", interlace=False)  # GIF, 2 bits (4-entry table)
    landscape(640, 480).save(out / "HILLS.BMP")                          # BMP, 24 bits
    badge(100, 50).save(out / "BADGE.BMP")                               # BMP, 8 bits, small
    write_bmp4(out / "TILES.BMP", tiles(400, 300), EGA_COLOURS)          # BMP, 4 bits
    rainbow(320, 240).save(out / "SMALL.TIF", compression="tiff_lzw")    # TIFF, 8 bits, LZW
    landscape(640, 480).quantize(256).save(out / "VALLEY.TIF", compression="packbits")  # TIFF, 8 bits
    landscape(560, 400, dusk=True).save(out / "EVENING.TIF")             # TIFF, 24 bits


if __name__ == "__main__":
    main()
