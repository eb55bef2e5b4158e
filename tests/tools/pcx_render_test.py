#!/usr/bin/python3
"""Checks `mrqtool render` and `mrqtool info` on PCX pictures against PIL.

PIL writes 1-bit, 8-bit (palette and grey) and 24-bit PCX files and decodes
them; the 1-bit x 4-plane and 4-bit x 1-plane layouts, which PIL does not
write, come from the small writer below. The expected screen picture is
computed here from the decoded pixels with the player's colour rules (the
16-colour choice of 8-bit pictures, grey levels of 24-bit ones, the placing of
colours around the reserved screen indices), independently of the player's
code.

Usage: pcx_render_test.py MRQTOOL [CORPUS_FOLDER]
"""

import os
import random
import struct
import subprocess
import sys
import tempfile

from PIL import Image

DEFAULT_PALETTE = [
    (0, 0, 0), (127, 0, 0), (0, 127, 0), (127, 127, 0),
    (0, 0, 127), (127, 0, 127), (0, 127, 127), (255, 0, 0),
    (0, 255, 0), (255, 255, 0), (0, 0, 255), (255, 0, 255),
    (0, 255, 255), (127, 127, 127), (191, 191, 191), (255, 255, 255),
]
GREY_PALETTE = [(v, v, v) for v in
                (0, 16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 212, 235, 255)]
# The 16 colours of version-3 files, which carry no palette.
VERSION3_PALETTE = [
    (0, 0, 14), (0, 82, 7), (44, 0, 14), (0, 0, 0), (248, 1, 44), (0, 133, 15),
    (66, 0, 33), (0, 0, 0), (0, 0, 106), (36, 155, 73), (161, 94, 144), (94, 24, 94),
    (132, 20, 217), (149, 160, 20), (18, 0, 6), (0, 104, 31),
]
RESERVED = (0, 15, 14, 13)

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


# --- the colour rules --------------------------------------------------------

def most_frequent(counts):
    best = None
    for value, count in enumerate(counts):
        if count > 0 and (best is None or count > counts[best]):
            best = value
    return best


def choose_sixteen(histogram, palette):
    """List places -> palette index, and pixel value -> picture colour."""
    counts = list(histogram)
    chosen = set()
    for _ in range(256):
        a = most_frequent(counts)
        if a is None:
            break
        chosen.add(a)
        kept = counts[a]
        counts[a] = 0
        for j in range(256):
            if counts[j] > 0 and all(abs(palette[j][k] - palette[a][k]) <= 8 for k in range(3)):
                counts[j] = 0
        counts[a] = -kept
    counts = [-c if c < 0 else c for c in counts]

    places = []
    for test in (lambda c: all(x > 224 for x in c), lambda c: all(x < 48 for x in c)):
        found = next((j for j in range(256) if test(palette[j])), None)
        if found is not None:
            places.append(found)
            counts[found] = 0
    last = 0
    while len(places) < 16:
        a = most_frequent(counts)
        if a is not None:
            counts[a] = 0
            last = a
        places.append(last)

    def distance(p, q):
        return sum(abs(p[k] - q[k]) for k in range(3))

    value_map = []
    for c in range(256):
        best, nearest = 1000, None
        for s in places:
            d = distance(palette[c], palette[s])
            if d < best:
                best, nearest = d, s
        value_map.append(max(i for i in range(16) if places[i] == nearest))
    return places, value_map


def assign_screen(colours):
    """Picture colour -> screen index, and the palette in screen order."""
    slot = [None] * 16
    screen = [None] * 16
    for r in RESERVED:
        target = DEFAULT_PALETTE[r]
        best_w = best_d = 30000
        choice = None
        for j in range(16):
            if slot[j] is not None:
                continue
            c = colours[j]
            w = 30 * abs(c[0] - target[0]) + 59 * abs(c[1] - target[1]) + 11 * abs(c[2] - target[2])
            d = sum(abs(c[k] - target[k]) for k in range(3))
            if w <= best_w + 500 and d <= best_d:
                choice, best_w, best_d = j, w, d
        slot[choice] = r
        screen[r] = colours[choice]
    free = [k for k in range(16) if screen[k] is None]
    for j in range(16):
        if slot[j] is None:
            slot[j] = free.pop(0)
            screen[slot[j]] = colours[j]
    return slot, screen


def grey_level(r, g, b):
    return (30 * r + 59 * g + 11 * b) // 1600


def expected_screen(kind, pixels, palette=None):
    """kind: 'mono' (pixels true/false), 'nibble' (0..15 with 16 colours),
    'byte' (0..255 with 256 colours) or 'rgb' (triples)."""
    if kind == 'mono':
        slot, screen = assign_screen(DEFAULT_PALETTE)
        return [slot[15] if p else slot[0] for p in pixels], screen
    if kind == 'nibble':
        slot, screen = assign_screen(palette[:16])
        return [slot[p] for p in pixels], screen
    if kind == 'byte':
        histogram = [0] * 256
        for p in pixels:
            histogram[p] += 1
        places, value_map = choose_sixteen(histogram, palette)
        slot, screen = assign_screen([palette[s] for s in places])
        return [slot[value_map[p]] for p in pixels], screen
    slot, screen = assign_screen(GREY_PALETTE)
    return [slot[grey_level(*p)] for p in pixels], screen


# --- a PCX writer for the layouts PIL does not write ----------------------------

def rle(line):
    out = bytearray()
    i = 0
    while i < len(line):
        n = 1
        while i + n < len(line) and line[i + n] == line[i] and n < 63:
            n += 1
        if n > 1 or line[i] >= 0xC0:
            out.append(0xC0 | n)
        out.append(line[i])
        i += n
    return bytes(out)


def write_pcx(path, width, height, bits, planes, lines, palette16, version=5):
    bytes_per_line = len(lines[0]) // planes
    header = bytearray(128)
    header[0:4] = bytes((10, version, 1, bits))
    struct.pack_into('<4H', header, 4, 0, 0, width - 1, height - 1)
    for i, c in enumerate(palette16):
        header[16 + 3 * i:19 + 3 * i] = bytes(c)
    header[65] = planes
    struct.pack_into('<H', header, 66, bytes_per_line)
    with open(path, 'wb') as f:
        f.write(header)
        for line in lines:
            f.write(rle(line))


def sixteen_colour_lines(pixels, width, height, layout):
    """Scan lines of a 16-colour picture: four 1-bit planes or one 4-bit plane."""
    lines = []
    for y in range(height):
        row = pixels[y * width:(y + 1) * width]
        if layout == 'planes':
            bpl = ((width + 7) // 8 + 1) // 2 * 2
            line = bytearray(4 * bpl)
            for p in range(4):
                for x, v in enumerate(row):
                    if v >> p & 1:
                        line[p * bpl + x // 8] |= 0x80 >> (x % 8)
        else:
            bpl = ((width + 1) // 2 + 1) // 2 * 2
            line = bytearray(bpl)
            for x, v in enumerate(row):
                line[x // 2] |= v << (4 if x % 2 == 0 else 0)
        lines.append(bytes(line))
    return lines


# --- running mrqtool ----------------------------------------------------------

def run(mrqtool, args, temp):
    env = dict(os.environ, MRQ_VIDEO='headless', TEMP=temp)
    return subprocess.run([mrqtool] + args, env=env, capture_output=True, text=True, timeout=120)


def png_header(path):
    with open(path, 'rb') as f:
        data = f.read(26)
    return data[24], data[25]  # bit depth, colour type


def compare_render(mrqtool, temp, name, path, width, height, expected, screen):
    out = os.path.join(temp, name + '.png')
    result = run(mrqtool, ['render', path, out], temp)
    if not check(result.returncode == 0, '%s: render exit %d: %s' % (name, result.returncode, result.stderr.strip())):
        return
    check(png_header(out) == (8, 3), '%s: not an 8-bit indexed PNG' % name)
    image = Image.open(out)
    if not check(image.mode == 'P' and image.size == (width, height), '%s: %s %s' % (name, image.mode, image.size)):
        return
    palette = image.getpalette()[:48]
    check(palette == [v for c in screen for v in c], '%s: palette %s, expected %s' % (name, palette, screen))
    actual = list(image.getdata())
    differ = [i for i in range(len(expected)) if actual[i] != expected[i]]
    if differ:
        first = differ[0]
        failures.append('%s: %d pixels differ, first at (%d, %d): %d, expected %d' % (
            name, len(differ), first % width, first // width, actual[first], expected[first]))
    else:
        print('ok   %-14s %4d x %-4d' % (name, width, height))


def pixels_of(image):
    """The expected-screen kind, the pixels and the palette of a picture."""
    if image.mode == '1':
        return 'mono', [p != 0 for p in image.getdata()], None
    if image.mode == 'L':
        return 'byte', list(image.getdata()), [(i, i, i) for i in range(256)]
    if image.mode == 'P':
        palette = image.getpalette() or []
        palette = palette + [0] * (768 - len(palette))
        return 'byte', list(image.getdata()), [tuple(palette[3 * i:3 * i + 3]) for i in range(256)]
    return 'rgb', list(image.convert('RGB').getdata()), None


def decoded(path):
    image = Image.open(path)
    image.load()
    return pixels_of(image)


def padded(width, bits):
    """Whether a plane's line is padded: PIL's decoder then takes the planes
    from the wrong places, so its decode is no reference."""
    return (width * bits + 7) // 8 % 2 == 1


def base_picture(width, height, rng):
    """Smooth gradients (long runs) with blocks of noise and every colour."""
    image = Image.new('RGB', (width, height))
    data = []
    for y in range(height):
        for x in range(width):
            if (x // 16 + y // 16) % 3 == 0:
                data.append((rng.randrange(256), rng.randrange(256), rng.randrange(256)))
            else:
                data.append(((x * 255) // max(width - 1, 1), (y * 255) // max(height - 1, 1), (x ^ y) & 255))
    image.putdata(data)
    return image


def main():
    mrqtool = sys.argv[1]
    corpus = sys.argv[2]
    odd_stride = os.path.join(corpus, 'odd_stride.pcx')
    if not os.path.isfile(odd_stride):
        print('FAIL: the corpus picture %s is missing' % odd_stride)
        return 1
    rng = random.Random(1994)
    with tempfile.TemporaryDirectory() as temp:
        pictures = []  # name, path, width, height, kind, pixels, palette

        for width, height in ((640, 480), (101, 37), (3, 5)):
            base = base_picture(width, height, rng)
            for mode, converted in (('rgb', base), ('p', base.convert('P', palette=Image.ADAPTIVE, colors=256)),
                                    ('l', base.convert('L')), ('mono', base.convert('1'))):
                name = '%s%dx%d' % (mode, width, height)
                path = os.path.join(temp, name + '.pcx')
                converted.save(path)
                kind, pixels, palette = pixels_of(converted)
                if not (mode == 'rgb' and padded(width, 8)):
                    check(decoded(path) == (kind, pixels, palette), '%s: PIL decodes what it wrote differently' % name)
                pictures.append((name, path, width, height, kind, pixels, palette))

        # A palette picture with near colours that merge, an unused near white and a used black.
        palette = [(rng.randrange(60, 200), rng.randrange(60, 200), rng.randrange(60, 200)) for _ in range(256)]
        palette[3] = (0, 0, 0)
        palette[250] = (250, 250, 245)
        for i in range(20, 40):
            palette[i] = (100 + (i % 5), 120 - (i % 3), 90 + (i % 7))
        image = Image.new('P', (200, 100))
        image.putpalette([v for c in palette for v in c])
        image.putdata([(3 if (x + y) % 17 == 0 else (20 + (x * y) % 20 if x < 100 else rng.randrange(40, 250)))
                       for y in range(100) for x in range(200)])
        path = os.path.join(temp, 'merge.pcx')
        image.save(path)
        pictures.append(('merge', path, 200, 100) + decoded(path))

        # 16 colours in four 1-bit planes and in one 4-bit plane.
        colours16 = [(rng.randrange(256), rng.randrange(256), rng.randrange(256)) for _ in range(16)]
        colours16[5] = (250, 250, 250)
        colours16[9] = (10, 10, 10)
        for layout, bits, planes in (('planes', 1, 4), ('nibbles', 4, 1)):
            for width, height in ((640, 480), (101, 37), (13, 2)):
                pixels = [((x // 8) + (y // 4) + (rng.randrange(16) if (x + y) % 11 == 0 else 0)) % 16
                          for y in range(height) for x in range(width)]
                name = '%s%dx%d' % (layout, width, height)
                path = os.path.join(temp, name + '.pcx')
                write_pcx(path, width, height, bits, planes, sixteen_colour_lines(pixels, width, height, layout),
                          colours16)
                pictures.append((name, path, width, height, 'nibble', pixels, colours16))
                if layout == 'planes' and not padded(width, 1):
                    # Cross-check the writer where PIL reads the layout right.
                    try:
                        pil = Image.open(path)
                        pil.load()
                        check(list(pil.getdata()) == pixels, '%s: the test writer disagrees with PIL' % name)
                    except (OSError, ValueError):
                        pass
        # Version 3: no palette, the fixed colours.
        pixels = [(x + y) % 16 for y in range(20) for x in range(40)]
        path = os.path.join(temp, 'version3.pcx')
        write_pcx(path, 40, 20, 1, 4, sixteen_colour_lines(pixels, 40, 20, 'planes'), colours16, version=3)
        pictures.append(('version3', path, 40, 20, 'nibble', pixels, VERSION3_PALETTE))

        kind, pixels, palette = decoded(odd_stride)
        width, height = Image.open(odd_stride).size
        pictures.append(('odd_stride', odd_stride, width, height, kind, pixels, palette))
        # Damaged ones (a line shorter than the width, an unknown layout)
        # only have to end with a result code.
        for name in sorted(os.listdir(corpus)):
            if name.lower().endswith('.pcx'):
                result = run(mrqtool, ['render', os.path.join(corpus, name), os.path.join(temp, 'c.png')], temp)
                check(result.returncode in (0, 1, 2, 3, 4, 11), '%s: exit %d' % (name, result.returncode))

        for name, path, width, height, kind, pixels, palette in pictures:
            expected, screen = expected_screen(kind, pixels, palette)
            compare_render(mrqtool, temp, name, path, width, height, expected, screen)

        # info: one block per picture, the last failure as exit code.
        missing = os.path.join(temp, 'missing.pcx')
        result = run(mrqtool, ['info', pictures[0][1], pictures[7][1], missing], temp)
        blocks = result.stdout.split('\n\n')
        check(result.returncode == 11, 'info: exit %d' % result.returncode)
        check(len(blocks) == 3, 'info: %d blocks' % len(blocks))
        check(blocks[0].splitlines() == ['file=' + pictures[0][1], 'format=PCX', 'width=640', 'height=480',
                                         'depth=24', 'compression=RLE', 'result=0', 'reason=the picture loads',
                                         'note=shown in 16 greys, as the player shows every picture of more '
                                         'than 8 bits a pixel; mrqtool prepare makes a 16-colour picture of it'],
              'info: %r' % blocks[0])
        check('depth=1' in blocks[1].splitlines(), 'info: %r' % blocks[1])
        check(blocks[2].splitlines()[-2:] == ['result=11', 'reason=file not found'], 'info: %r' % blocks[2])
        result = run(mrqtool, ['info', pictures[0][1]], temp)
        check(result.returncode == 0, 'info of a good picture: exit %d' % result.returncode)

        # Damaged files: the result as exit code, with a one-line reason.
        good = open(pictures[0][1], 'rb').read()
        huge = bytearray(good)
        struct.pack_into('<H', huge, 66, 65535)
        cases = (('short header', good[:60], 2), ('truncated data', good[:len(good) // 3], 0),
                 ('huge bytes per line', bytes(huge), 2), ('not a picture', b'hello world', 11))
        for what, data, code in cases:
            path = os.path.join(temp, 'damaged.pcx')
            with open(path, 'wb') as f:
                f.write(data)
            result = run(mrqtool, ['render', path, os.path.join(temp, 'damaged.png')], temp)
            check(result.returncode == code, '%s: exit %d, expected %d' % (what, result.returncode, code))
            if code != 0:
                check(len(result.stderr.strip().splitlines()) == 1, '%s: stderr %r' % (what, result.stderr))
        check(not os.path.exists(os.path.join(temp, 'picture.tmp')), 'picture.tmp is left behind')

    for failure in failures:
        print('FAIL', failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
