#!/usr/bin/env python3
"""Builds the toolkit's font file from four X11 bitmap fonts (PCF).

Each source font is read with its Unicode encoding; code c of the program's
Kamenicky code page takes the glyph of the code point the code page gives it,
so every Czech and Slovak letter comes from the source. The codes the toolkit
uses for its own signs (close box, scroll triangles, check mark, arrows, the
digit-width blank, the chosen-item dot) get glyphs drawn here.

Output layout: 8 bytes of (width in bytes, height) for fonts 1 to 4; then for
each font its 256-byte advance table and its 256 glyphs, glyph c at
c * height * width bytes, column by column (for each byte column height bytes
from the top row down, the leftmost pixel in the most significant bit).
"""

import argparse
import gzip
import re
import struct
import sys

GLYPH_COUNT = 256
GLYPH_BUFFER_BYTES = 11500  # the player reads one font's glyphs into a buffer of this size

# PCF table types.
PCF_METRICS = 1 << 2
PCF_BITMAPS = 1 << 3
PCF_BDF_ENCODINGS = 1 << 5
PCF_BDF_ACCELERATORS = 1 << 8
PCF_ACCELERATORS = 1 << 1
# PCF format bits.
PCF_BYTE_MSB = 1 << 2
PCF_BIT_MSB = 1 << 3
PCF_COMPRESSED_METRICS = 0x100


class PcfError(Exception):
    pass


class Glyph:
    """One source glyph: rows of pixels (lists of 0/1), its placement and advance."""

    def __init__(self, rows, left, ascent, advance):
        self.rows = rows          # top row first, each a list of 0 or 1
        self.left = left          # left side bearing: x of the bitmap's first column
        self.ascent = ascent      # rows above the baseline
        self.advance = advance    # pixels the pen moves


class PcfFont:
    """The glyphs of a PCF file by code point, with the font's ascent and descent."""

    def __init__(self, path):
        opener = gzip.open if path.endswith(".gz") else open
        with opener(path, "rb") as f:
            self.data = f.read()
        if self.data[:4] != b"\x01fcp":
            raise PcfError(f"{path}: not a PCF font")
        (count,) = struct.unpack_from("<i", self.data, 4)
        self.tables = {}
        for i in range(count):
            kind, fmt, size, offset = struct.unpack_from("<iiii", self.data, 8 + 16 * i)
            self.tables[kind] = (fmt, size, offset)
        self.path = path
        self._read_accelerators()
        metrics = self._read_metrics()
        bitmaps = self._read_bitmaps(metrics)
        self.glyphs = {}
        for code, index in self._read_encodings():
            if index < len(metrics):
                left, right, advance, ascent, descent = metrics[index]
                self.glyphs[code] = Glyph(bitmaps[index], left, ascent, advance)

    def _table(self, kind):
        if kind not in self.tables:
            raise PcfError(f"{self.path}: table {kind} missing")
        fmt, size, offset = self.tables[kind]
        (inner,) = struct.unpack_from("<i", self.data, offset)
        order = ">" if inner & PCF_BYTE_MSB else "<"
        return inner, order, offset + 4

    def _read_accelerators(self):
        kind = PCF_BDF_ACCELERATORS if PCF_BDF_ACCELERATORS in self.tables else PCF_ACCELERATORS
        fmt, order, at = self._table(kind)
        self.font_ascent, self.font_descent = struct.unpack_from(order + "ii", self.data, at + 8)

    def _read_metrics(self):
        fmt, order, at = self._table(PCF_METRICS)
        metrics = []
        if fmt & PCF_COMPRESSED_METRICS:
            (count,) = struct.unpack_from(order + "h", self.data, at)
            at += 2
            for i in range(count):
                values = self.data[at + 5 * i: at + 5 * i + 5]
                metrics.append(tuple(v - 0x80 for v in values))
        else:
            (count,) = struct.unpack_from(order + "i", self.data, at)
            at += 4
            for i in range(count):
                values = struct.unpack_from(order + "hhhhhH", self.data, at + 12 * i)
                metrics.append(values[:5])
        return metrics

    def _read_bitmaps(self, metrics):
        fmt, order, at = self._table(PCF_BITMAPS)
        (count,) = struct.unpack_from(order + "i", self.data, at)
        offsets = struct.unpack_from(order + f"{count}i", self.data, at + 4)
        sizes = struct.unpack_from(order + "4i", self.data, at + 4 + 4 * count)
        base = at + 4 + 4 * count + 16
        pad = 1 << (fmt & 3)
        unit = 1 << ((fmt >> 4) & 3)
        msb_bits = bool(fmt & PCF_BIT_MSB)
        msb_bytes = bool(fmt & PCF_BYTE_MSB)
        glyphs = []
        for index, (left, right, advance, ascent, descent) in enumerate(metrics[:count]):
            width = right - left
            height = ascent + descent
            row_bytes = (width + 8 * pad - 1) // (8 * pad) * pad
            rows = []
            start = base + offsets[index]
            for y in range(height):
                raw = bytearray(self.data[start + y * row_bytes: start + (y + 1) * row_bytes])
                if unit > 1 and msb_bytes != msb_bits:
                    for u in range(0, len(raw), unit):
                        raw[u:u + unit] = raw[u:u + unit][::-1]
                row = []
                for x in range(width):
                    byte = raw[x // 8]
                    bit = 7 - x % 8 if msb_bits else x % 8
                    row.append((byte >> bit) & 1)
                rows.append(row)
            glyphs.append(rows)
        if sizes[fmt & 3] > len(self.data) - base:
            raise PcfError(f"{self.path}: bitmaps cut short")
        return glyphs

    def _read_encodings(self):
        fmt, order, at = self._table(PCF_BDF_ENCODINGS)
        min2, max2, min1, max1, default = struct.unpack_from(order + "5h", self.data, at)
        columns = max2 - min2 + 1
        total = columns * (max1 - min1 + 1)
        indices = struct.unpack_from(order + f"{total}H", self.data, at + 10)
        for i, index in enumerate(indices):
            if index != 0xFFFF:
                yield (min1 + i // columns) * 256 + min2 + i % columns, index


def read_code_page(header_dir):
    """Unicode code points of the Kamenicky bytes 0..255, from the program's own table."""
    with open(f"{header_dir}/codepage.cpp", encoding="utf-8") as f:
        text = f.read()
    table = re.search(r"UpperHalf\[128\]\s*=\s*\{(.*?)\};", text, re.S)
    if not table:
        raise PcfError("codepage.cpp: the upper half table was not found")
    upper = [int(v, 16) for v in re.findall(r"0x([0-9A-Fa-f]+)", re.sub(r"//[^\n]*", "", table.group(1)))]
    if len(upper) != 128:
        raise PcfError("codepage.cpp: the upper half table has not 128 entries")
    return list(range(128)) + upper


class Cell:
    """A glyph cell of the output font: width pixels, height rows, a baseline."""

    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.pixels = [[0] * width for _ in range(height)]
        self.advance = 0

    def set(self, x, y):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = 1

    def encode(self, width_bytes):
        out = bytearray()
        for column in range(width_bytes):
            for row in self.pixels:
                byte = 0
                for bit in range(8):
                    if row[8 * column + bit]:
                        byte |= 0x80 >> bit
                out.append(byte)
        return out


# The signs the toolkit draws from the font, as pictures: '#' a set pixel.
# Each is placed with its bottom row on the baseline unless said otherwise.
SIGNS = {
    # The close box, two halves side by side: a bar between two halves of a frame.
    5: ["#######",
        "#......",
        "#......",
        "#.#####",
        "#.#####",
        "#......",
        "#......",
        "#######"],
    6: ["#######",
        "......#",
        "......#",
        "#####.#",
        "#####.#",
        "......#",
        "......#",
        "#######"],
    16: ["#....",    # right-pointing triangle
         "##...",
         "###..",
         "####.",
         "#####",
         "####.",
         "###..",
         "##...",
         "#...."],
    17: ["....#",    # left-pointing triangle
         "...##",
         "..###",
         ".####",
         "#####",
         ".####",
         "..###",
         "...##",
         "....#"],
    23: [".......#",  # check mark
         "......##",
         ".....##.",
         "#...##..",
         "##.##...",
         ".###....",
         "..#....."],
    24: ["...#...",   # up arrow
         "..###..",
         ".#####.",
         "#######",
         "...#...",
         "...#...",
         "...#...",
         "...#..."],
    25: ["...#...",   # down arrow
         "...#...",
         "...#...",
         "...#...",
         "#######",
         ".#####.",
         "..###..",
         "...#..."],
    26: ["....#...",  # right arrow
         "....##..",
         "########",
         "########",
         "....##..",
         "....#..."],
    27: ["...#....",  # left arrow
         "..##....",
         "########",
         "########",
         "..##....",
         "...#...."],
    249: [".##.",     # the chosen-item dot
          "####",
          "####",
          ".##."],
}

# Signs set on the middle of the small letters rather than on the baseline.
CENTRED_SIGNS = {16, 17, 26, 27, 249}
# Signs whose advance leaves no gap (the two close-box halves join).
JOINED_SIGNS = {5, 6}


def scaled(picture, factor):
    return ["".join(c * factor for c in row) for row in picture for _ in range(factor)]


def with_caron(font, letter):
    """The capital letter with the caron of the font's C with caron above it."""
    model, plain, base = font.glyphs[0x10C], font.glyphs[ord("C")], font.glyphs[ord(letter)]
    accent_rows = model.rows[:model.ascent - plain.ascent]  # the caron and the gap under it
    # Centre the caron over the letter as it is centred over C.
    def centre(g):
        return g.left + (len(g.rows[0]) if g.rows else 0) / 2
    shift = round(centre(base) - centre(plain))
    pixels = {(model.left + shift + x, y) for y, row in enumerate(accent_rows) for x, bit in enumerate(row) if bit}
    pixels |= {(base.left + x, len(accent_rows) + y) for y, row in enumerate(base.rows) for x, bit in enumerate(row) if bit}
    left = min(x for x, y in pixels)
    width = max(x for x, y in pixels) - left + 1
    rows = [[0] * width for _ in range(len(accent_rows) + len(base.rows))]
    for x, y in pixels:
        rows[y][x - left] = 1
    return Glyph(rows, left, base.ascent + len(accent_rows), base.advance)


def repair_capitals(font):
    """Some source fonts squeeze S and Z with caron into the height of the
    plain capital; those two are made from the letter and the caron of C."""
    for code, letter in ((0x160, "S"), (0x17D, "Z")):
        if code in font.glyphs and 0x10C in font.glyphs:
            if font.glyphs[code].ascent <= font.glyphs[ord(letter)].ascent + 1:
                font.glyphs[code] = with_caron(font, letter)


def build_font(font, code_points, name):
    """The cells of one output font and its width in bytes."""
    repair_capitals(font)
    needed = [code_points[c] for c in range(32, 256) if code_points[c] in font.glyphs]
    ascent = max(font.font_ascent, max(font.glyphs[u].ascent for u in needed))
    descent = max(font.font_descent, max(len(font.glyphs[u].rows) - font.glyphs[u].ascent for u in needed))
    height = ascent + descent
    widest = max(max(0, font.glyphs[u].left) + max(len(r) for r in font.glyphs[u].rows + [[]]) for u in needed)
    widest = max(widest, max(font.glyphs[u].advance for u in needed))
    width_bytes = (widest + 7) // 8
    if GLYPH_COUNT * width_bytes * height > GLYPH_BUFFER_BYTES:
        raise PcfError(f"{name}: {width_bytes} x {height} glyphs do not fit the glyph buffer")

    cells = [Cell(8 * width_bytes, height) for _ in range(GLYPH_COUNT)]
    for c in range(32, 256):
        glyph = font.glyphs.get(code_points[c])
        if glyph is None:
            continue
        cell = cells[c]
        shift = max(0, -glyph.left)  # a glyph reaching left of the pen starts at it
        for y, row in enumerate(glyph.rows):
            for x, bit in enumerate(row):
                if bit:
                    cell.set(glyph.left + shift + x, ascent - glyph.ascent + y)
        cell.advance = min(glyph.advance + shift, 8 * width_bytes)

    x_height = font.glyphs[ord("x")].ascent
    digit = font.glyphs[ord("0")].advance
    factor = 2 if height >= 20 else 1
    for code, picture in SIGNS.items():
        picture = scaled(picture, factor)
        cell = cells[code]
        rows = len(picture)
        top = ascent - (x_height + rows) // 2 if code in CENTRED_SIGNS else ascent - rows
        top = max(0, top)
        for y, row in enumerate(picture):
            for x, mark in enumerate(row):
                if mark == "#":
                    cell.set(x + (0 if code in JOINED_SIGNS else 1), top + y)
        cell.advance = len(picture[0]) + (0 if code in JOINED_SIGNS else 2)
    cells[28].advance = digit  # a blank as wide as a digit
    return cells, width_bytes, height


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--code-page", required=True, help="folder of codepage.cpp")
    parser.add_argument("--output", required=True, help="the font file to write")
    parser.add_argument("--preview", help="a PNG showing every glyph of the four fonts")
    parser.add_argument("fonts", nargs=4, help="PCF files (.pcf or .pcf.gz) of fonts 1 to 4")
    args = parser.parse_args()

    try:
        code_points = read_code_page(args.code_page)
        fonts = []
        for path in args.fonts:
            font = PcfFont(path)
            missing = [c for c in range(128, 172) if code_points[c] not in font.glyphs]
            missing += [c for c in range(32, 127) if c not in font.glyphs]
            if missing:
                raise PcfError(f"{path}: no glyph for the codes {missing}")
            fonts.append(build_font(font, code_points, path))
    except (OSError, EOFError, PcfError, struct.error, IndexError, KeyError, ValueError) as error:
        print(f"fontconv: {error}", file=sys.stderr)
        return 1

    out = bytearray()
    for cells, width_bytes, height in fonts:
        out += bytes([width_bytes, height])
    for cells, width_bytes, height in fonts:
        out += bytes(cell.advance for cell in cells)
        for cell in cells:
            out += cell.encode(width_bytes)
    with open(args.output, "wb") as f:
        f.write(out)

    if args.preview:
        write_preview(fonts, args.preview)
    return 0


def write_preview(fonts, path):
    from PIL import Image

    scale = 2
    lines = []
    for cells, width_bytes, height in fonts:
        for first in range(0, 256, 32):
            lines.append((cells[first:first + 32], height))
    width = max(sum(max(c.advance, 1) + 2 for c in row) for row, h in lines) + 8
    total = sum(h + 3 for row, h in lines) + 8
    image = Image.new("L", (width, total), 255)
    y = 4
    for row, height in lines:
        x = 4
        for cell in row:
            for cy in range(cell.height):
                for cx in range(cell.width):
                    if cell.pixels[cy][cx]:
                        image.putpixel((x + cx, y + cy), 0)
            x += max(cell.advance, 1) + 2
        y += height + 3
    image.resize((width * scale, total * scale), Image.NEAREST).save(path)


if __name__ == "__main__":
    sys.exit(main())
