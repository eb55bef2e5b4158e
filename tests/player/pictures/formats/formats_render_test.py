#!/usr/bin/python3
"""Checks `mrqtool render` and `mrqtool info` on GIF, BMP and TIFF pictures
against PIL.

PIL writes GIF files of 2 to 256 colours (plain and interlaced), BMP files
of 1, 8 and 24 bits and TIFF files (bilevel, grey, palette, RGB;
uncompressed, PackBits, LZW) and decodes them; the layouts PIL does not
write (interlaced GIFs of fewer than 16 rows, 4-bit, OS/2 and top-down BMPs,
BMPs with longer headers, 4-bit and Motorola-order TIFFs, several strips)
come from the small writers below. The expected screen picture is computed
from PIL's decoded pixels by the player's colour rules, shared with the PCX
check (tests/tools/pcx_render_test.py), with each palette taken from the file
as the format reader takes it. The corpus files that the readers decode are
compared the same way.

Usage: formats_render_test.py MRQTOOL CORPUS_FOLDER
"""

import concurrent.futures
import multiprocessing
import os
import random
import struct
import sys
import tempfile

from PIL import Image

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tools'))
import pcx_render_test as reference  # noqa: E402

# The results of files that exist (1 is a file that cannot be opened).
RESULT_CODES = (0, 2, 3, 4, 11)


# --- palettes as the readers take them from the files ------------------------

def padded(palette):
    return list(palette) + [(0, 0, 0)] * (256 - len(palette))


def gif_first_image(path):
    """Depth, palette, the first image's rectangle and its interlace flag."""
    data = open(path, 'rb').read()
    flags = data[10]
    depth = (flags & 7) + 1
    palette = []
    at = 13
    if flags & 0x80:
        size = 2 << (flags & 7)
        palette = [tuple(data[at + 3 * i:at + 3 * i + 3]) for i in range(size)]
        at += 3 * size
    while data[at] != 0x2C:
        introducer = data[at]
        at += 1
        if introducer != 0x21:
            continue
        label = data[at]
        at += 1
        if label == 0xF9:
            at += 6
            continue
        at += {0x01: 13, 0xFF: 12}.get(label, 0)
        while data[at] != 0:
            at += data[at] + 1
        at += 1
    left, top, width, height, image_flags = struct.unpack('<4HB', data[at + 1:at + 10])
    if image_flags & 0x80:
        size = 2 << (image_flags & 7)
        start = at + 10
        palette = [tuple(data[start + 3 * i:start + 3 * i + 3]) for i in range(size)]
        depth = (image_flags & 7) + 1
    return depth, padded(palette), (left, top, width, height), bool(image_flags & 0x40)


def bmp_palette(path):
    """Bits per pixel and the 2^bits entries at the palette's start, as blue,
    green, red (and one unused byte outside the OS/2 form)."""
    data = open(path, 'rb').read()
    header_size = struct.unpack('<I', data[14:18])[0]
    if header_size == 12:
        bits, start, entry = struct.unpack('<H', data[24:26])[0], 26, 3
    else:
        bits, start, entry = struct.unpack('<H', data[28:30])[0], 14 + header_size, 4
    palette = []
    if 2 <= bits <= 8:
        for i in range(1 << bits):
            raw = data[start + entry * i:start + entry * i + 3]
            palette.append((raw[2], raw[1], raw[0]) if len(raw) == 3 else (0, 0, 0))
    return bits, padded(palette)


def tiff_layout(image):
    """Depth, photometric interpretation and the palette from a TIFF's tags:
    the ColorMap (v * 257 and plain byte values give v), or grey levels."""
    tags = image.tag_v2
    bits = tags.get(258, (1,))[0]
    samples = tags.get(277, 1)
    depth = bits * samples
    photometric = tags.get(262, 0)
    colour_map = tags.get(320)
    if colour_map:
        n = min(1 << bits, 256)

        def byte(v):
            return v >> 8 if (v >> 8) != 0 and (v & 255) == 0 else v & 255
        palette = [(byte(colour_map[i]), byte(colour_map[n + i]), byte(colour_map[2 * n + i])) for i in range(n)]
    elif 2 <= depth <= 8:
        n = 1 << depth
        levels = [(256 // n) * i for i in range(n)]
        if photometric == 0:
            levels.reverse()
        palette = [(v, v, v) for v in levels]
    else:
        palette = []
    return depth, photometric, padded(palette)


# --- PIL's pixels as the readers' indices ------------------------------------

def kind_of(depth):
    if depth == 1:
        return 'mono'
    if depth <= 4:
        return 'nibble'
    if depth <= 8:
        return 'byte'
    return 'rgb'


def expected_of(path, fmt):
    """Width, height, kind, pixels and palette for the expected screen, or a
    reason why PIL's picture is not the one the reader shows."""
    image = Image.open(path)
    image.load()
    if fmt == 'gif':
        depth, palette, (left, top, width, height), _ = gif_first_image(path)
        if left + width > image.width or top + height > image.height:
            return 'the first image lies outside the screen PIL draws on'
        image = image.crop((left, top, left + width, top + height))
    elif fmt == 'bmp':
        depth, palette = bmp_palette(path)
        data = open(path, 'rb').read()
        header_size, = struct.unpack('<I', data[14:18])
        colours = (struct.unpack('<I', data[46:50])[0] or 1 << depth) if header_size >= 40 and depth <= 8 else 0
        if struct.unpack('<I', data[10:14])[0] < 14 + header_size + 4 * colours:
            return 'its data offset points into its palette'
    else:
        depth, photometric, palette = tiff_layout(image)
        if depth == 24 and photometric != 2:
            return 'photometric interpretation %d is shown as RGB' % photometric
        if image.tag_v2.get(266, 1) != 1:
            return 'its bits are stored in reversed order (FillOrder 2)'
    kind = kind_of(depth)
    data = list(image.getdata())
    if image.mode == 'RGB':
        pixels = data
    elif image.mode == '1':
        pixels = [p != 0 for p in data]
    elif image.mode == 'P':
        pixels = data if kind != 'mono' else [p != 0 for p in data]
    elif image.mode == 'L':
        # A grey picture: back from PIL's level to the stored value.
        levels = (1 << depth) - 1
        pixels = [round(v * levels / 255) for v in data]
        if fmt == 'tiff' and photometric == 0:
            pixels = [levels - p for p in pixels]
        if kind == 'mono':
            pixels = [p != 0 for p in pixels]
    else:
        return 'PIL decodes it as %s' % image.mode
    return image.width, image.height, kind, pixels, palette


def compare(mrqtool, temp, name, path, fmt):
    if fmt == 'bmp' and os.path.getsize(path) < 54:
        # The reader takes the first 54 bytes in one piece.
        expect_result(mrqtool, temp, name, path, 2)
        return
    expected = expected_of(path, fmt)
    if isinstance(expected, str):
        print('skip %-14s %s' % (name, expected))
        return
    width, height, kind, pixels, palette = expected
    indices, screen = reference.expected_screen(kind, pixels, palette)
    reference.compare_render(mrqtool, temp, name, path, width, height, indices, screen)


def expect_result(mrqtool, temp, name, path, code):
    result = reference.run(mrqtool, ['render', path, os.path.join(temp, name + '.refused.png')], temp)
    if reference.check(result.returncode == code, '%s: exit %d, expected %d' % (name, result.returncode, code)):
        print('ok   %-14s result %d' % (name, code))


# --- writers for the layouts PIL does not write ------------------------------

def row_bytes(row, bits):
    """A row of indices in the rows' bit order (leftmost pixel in the high bits)."""
    if bits == 8:
        return bytes(row)
    out = bytearray((len(row) * bits + 7) // 8)
    for x, v in enumerate(row):
        out[x * bits // 8] |= v << (8 - bits - (x * bits) % 8)
    return bytes(out)


def gif_codes(indices, code_size):
    """The LZW codes of a GIF image: a clear code first, the end code last;
    a full table takes no more entries."""
    clear = 1 << code_size
    table = {bytes([i]): i for i in range(clear)}
    next_code = clear + 2
    codes = [clear]
    string = bytes(indices[:1])
    for i in indices[1:]:
        longer = string + bytes([i])
        if longer in table:
            string = longer
            continue
        codes.append(table[string])
        if next_code < 4096:
            table[longer] = next_code
            next_code += 1
        string = bytes([i])
    codes += [table[string], clear + 1]
    return codes


def pack_gif_codes(codes, code_size):
    """Codes least significant bit first, each as wide as the decoder reads
    it, in sub-blocks of 255 bytes and the closing empty one."""
    clear = 1 << code_size
    stream = bytearray()
    bits = count = 0
    width, next_free, first = code_size + 1, clear + 2, True
    for code in codes:
        bits |= code << count
        count += width
        while count >= 8:
            stream.append(bits & 255)
            bits >>= 8
            count -= 8
        if code == clear:
            width, next_free, first = code_size + 1, clear + 2, True
            continue
        if not first and next_free < 4096:
            next_free += 1
        first = False
        if next_free == 1 << width and width < 12:
            width += 1
    if count:
        stream.append(bits & 255)
    blocks = b''.join(bytes((len(stream[i:i + 255]),)) + stream[i:i + 255] for i in range(0, len(stream), 255))
    return blocks + b'\0'


def write_interlaced_gif(path, width, height, bits, rows, palette):
    """rows: the picture's rows top first, as indices; stored in the four
    passes of an interlaced image."""
    order = [r for start, step in ((0, 8), (4, 8), (2, 4), (1, 2)) for r in range(start, height, step)]
    indices = [v for r in order for v in rows[r]]
    code_size = max(2, bits)
    table = b''.join(bytes(c) for c in palette[:1 << bits])
    with open(path, 'wb') as f:
        f.write(b'GIF89a' + struct.pack('<HHBBB', width, height, 0x80 | (bits - 1), 0, 0) + table +
                b',' + struct.pack('<HHHHB', 0, 0, width, height, 0x40) + bytes((code_size,)) +
                pack_gif_codes(gif_codes(indices, code_size), code_size) + b';')


def write_bmp(path, width, height, bits, rows, palette, header='win40', top_down=False):
    """rows: the picture's rows top first, as indices (or RGB triples for 24 bits)."""
    stored = []
    for row in rows:
        line = bytes(v for p in row for v in (p[2], p[1], p[0])) if bits == 24 else row_bytes(row, bits)
        stored.append(line + b'\0' * (-len(line) % 4))
    if not top_down:
        stored.reverse()
    if header == 'os2':
        info = struct.pack('<I4H', 12, width, height, 1, bits)
        table = b''.join(bytes((c[2], c[1], c[0])) for c in palette)
    else:
        size = {'win40': 40, 'v4': 108, 'v5': 124}[header]
        info = struct.pack('<IiiHHIIiiII', size, width, -height if top_down else height, 1, bits, 0, 0,
                           2835, 2835, len(palette), 0)
        info += b'\x55' * (size - 40)
        table = b''.join(bytes((c[2], c[1], c[0], 0)) for c in palette)
    offset = 14 + len(info) + len(table)
    data = b''.join(stored)
    with open(path, 'wb') as f:
        f.write(b'BM' + struct.pack('<IHHI', offset + len(data), 0, 0, offset) + info + table + data)


def packbits(line):
    out = bytearray()
    i = 0
    while i < len(line):
        run = 1
        while i + run < len(line) and run < 128 and line[i + run] == line[i]:
            run += 1
        if run >= 2:
            out += bytes((257 - run, line[i]))
            i += run
            continue
        n = 1
        while i + n < len(line) and n < 128 and not (i + n + 1 < len(line) and line[i + n] == line[i + n + 1]):
            n += 1
        out += bytes((n - 1,)) + line[i:i + n]
        i += n
    return bytes(out)


def write_tiff(path, order, width, height, samples, bits, photometric, compression, strips, rows_per_strip,
               colour_map=None, predictor=None):
    """strips: the stored bytes of each strip."""
    endian = '<' if order == 'II' else '>'
    data = bytearray()
    offsets = []
    for strip in strips:
        offsets.append(8 + len(data))
        data += strip + b'\0' * (len(strip) % 2)
    entries = [(256, 3, 1, width), (257, 3, 1, height), (259, 3, 1, compression), (262, 3, 1, photometric),
               (277, 3, 1, samples), (278, 3, 1, rows_per_strip)]
    if samples <= 2:
        entries.append((258, 3, samples, bits))
    else:
        entries.append((258, 3, samples, 8 + len(data)))
        data += struct.pack(endian + '%dH' % samples, *([bits] * samples))
    if len(offsets) == 1:
        entries.append((273, 4, 1, offsets[0]))
    else:
        entries.append((273, 4, len(offsets), 8 + len(data)))
        data += struct.pack(endian + '%dI' % len(offsets), *offsets)
    counts_at = 8 + len(data)
    data += struct.pack(endian + '%dI' % len(strips), *[len(s) for s in strips])
    entries.append((279, 4, len(strips), counts_at if len(strips) > 1 else len(strips[0])))
    if colour_map:
        entries.append((320, 3, len(colour_map), 8 + len(data)))
        data += struct.pack(endian + '%dH' % len(colour_map), *colour_map)
    if predictor:
        entries.append((317, 3, 1, predictor))
    directory = 8 + len(data)
    ifd = struct.pack(endian + 'H', len(entries))
    for tag, kind, count, value in sorted(entries):
        ifd += struct.pack(endian + 'HHI', tag, kind, count)
        ifd += struct.pack(endian + 'HH', value, 0) if kind == 3 and count <= 2 else struct.pack(endian + 'I', value)
    with open(path, 'wb') as f:
        f.write(order.encode() + struct.pack(endian + 'HI', 42, directory) + bytes(data) + ifd + b'\0\0\0\0')


def strips_of(path):
    """The stored strips of a TIFF file and its rows per strip."""
    image = Image.open(path)
    data = open(path, 'rb').read()
    offsets, counts = image.tag_v2[273], image.tag_v2[279]
    return [data[o:o + c] for o, c in zip(offsets, counts)], image.tag_v2.get(278, image.height)


def as_motorola(source, target, **extra):
    """The PIL-written Intel-order TIFF source again in Motorola order."""
    image = Image.open(source)
    tags = image.tag_v2
    strips, rows_per_strip = strips_of(source)
    write_tiff(target, 'MM', image.width, image.height, tags.get(277, 1), tags.get(258, (1,))[0], tags[262], tags[259],
               strips, rows_per_strip, colour_map=list(tags[320]) if 320 in tags else None, **extra)


# --- the pictures -------------------------------------------------------------

def index_rows(width, height, colours, rng):
    return [[(x // 8 + y // 4 + (rng.randrange(colours) if (x + y) % 11 == 0 else 0)) % colours
             for x in range(width)] for y in range(height)]


def random_palette(n, rng):
    palette = [(rng.randrange(256), rng.randrange(256), rng.randrange(256)) for _ in range(n)]
    palette[n // 3] = (250, 250, 250)
    palette[n // 2] = (10, 10, 10)
    return palette


def make_pictures(temp, rng):
    """name, path, format of the pictures to compare; name, path, result of
    those the readers refuse."""
    compared, refused = [], []

    def path_of(name, extension):
        return os.path.join(temp, name + '.' + extension)

    for width, height in ((640, 480), (101, 37), (3, 5)):
        base = reference.base_picture(width, height, rng)
        size = '%dx%d' % (width, height)
        # GIF: palettes of 2 to 256 colours, rows packed by depth.
        for colours in (2, 4, 8, 16, 32, 256):
            for interlace, kind in ((False, 'gif'), (True, 'gifi')):
                if interlace and min(width, height) < 16:
                    continue  # PIL writes these plain; see below
                path = path_of('%s%d_%s' % (kind, colours, size), 'gif')
                base.convert('P', palette=Image.ADAPTIVE, colors=colours).save(path, interlace=interlace)
                compared.append((os.path.basename(path)[:-4], path, 'gif'))
        # BMP as PIL writes it: 1, 8 (palette and grey) and 24 bits.
        for mode, image in (('mono', base.convert('1')), ('p', base.convert('P', palette=Image.ADAPTIVE)),
                            ('l', base.convert('L')), ('rgb', base)):
            path = path_of('bmp%s_%s' % (mode, size), 'bmp')
            image.save(path)
            compared.append((os.path.basename(path)[:-4], path, 'bmp'))
        # TIFF as PIL writes it, in three compressions.
        for mode, image in (('mono', base.convert('1')), ('l', base.convert('L')),
                            ('p', base.convert('P', palette=Image.ADAPTIVE)), ('rgb', base)):
            for compression in (None, 'packbits', 'tiff_lzw'):
                name = 'tif%s_%s_%s' % (mode, compression or 'raw', size)
                path = path_of(name, 'tif')
                image.save(path, compression=compression)
                compared.append((name, path, 'tiff'))
                if size == '101x37':
                    as_motorola(path, path_of(name + 'mm', 'tif'))
                    compared.append((name + 'mm', path_of(name + 'mm', 'tif'), 'tiff'))

        # BMP layouts of the writer above.
        for bits in (1, 4, 8):
            rows = index_rows(width, height, 1 << bits, rng)
            palette = random_palette(1 << bits, rng)
            for header in ('os2', 'win40', 'v5'):
                for top_down in ((False, True) if header != 'os2' else (False,)):
                    name = 'bmp%d%s%s_%s' % (bits, header, 'td' if top_down else '', size)
                    path = path_of(name, 'bmp')
                    write_bmp(path, width, height, bits, rows, palette, header, top_down)
                    compared.append((name, path, 'bmp'))
        rgb_rows = [list(base.getdata())[y * width:(y + 1) * width] for y in range(height)]
        for header in ('os2', 'v4'):
            path = path_of('bmp24%s_%s' % (header, size), 'bmp')
            write_bmp(path, width, height, 24, rgb_rows, [], header)
            compared.append((os.path.basename(path)[:-4], path, 'bmp'))

        # TIFF of 4 bits (grey both ways round, palette), several strips.
        rows = index_rows(width, height, 16, rng)
        lines = [row_bytes(row, 4) for row in rows]
        per_strip = max(1, height // 3)
        for photometric, colour_map in ((1, None), (0, None), (3, [c * 257 for c in range(0, 256, 16)] +
                                                               [0x1200 + c for c in range(16)] +
                                                               [(15 - c) * 4369 for c in range(16)])):
            for compression in (1, 32773):
                strips = []
                for first in range(0, height, per_strip):
                    part = lines[first:first + per_strip]
                    strips.append(b''.join(part) if compression == 1 else b''.join(packbits(l) for l in part))
                for order in ('II', 'MM'):
                    name = 'tif4_%d_%d_%s_%s' % (photometric, compression, order, size)
                    path = path_of(name, 'tif')
                    write_tiff(path, order, width, height, 1, 4, photometric, compression, strips, per_strip,
                               colour_map)
                    compared.append((name, path, 'tiff'))

    # Horizontal differencing: PIL's LZW strips of the differenced rows.
    base = reference.base_picture(64, 40, rng)
    for mode, samples in (('L', 1), ('RGB', 3)):
        image = base.convert(mode)
        raw = image.tobytes()
        stride = image.width * samples
        differenced = bytearray(raw)
        for y in range(image.height):
            for i in range(stride - 1, samples - 1, -1):
                at = y * stride + i
                differenced[at] = (raw[at] - raw[at - samples]) & 255
        path = path_of('predictor_' + mode, 'tif')
        Image.frombytes(mode, image.size, bytes(differenced)).save(path, compression='tiff_lzw')
        target = path_of('predictor_%s_mm' % mode, 'tif')
        as_motorola(path, target, predictor=2)
        compared.append(('predictor_' + mode, target, 'tiff'))

    # Interlaced GIFs of every depth, of 1 to 9 rows and of heights that are
    # no multiple of 8, where passes hold few rows or none.
    for bits in range(1, 9):
        for height in (1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 30):
            width = 5 + (bits * 7 + height) % 23
            rows = [[rng.randrange(1 << bits) for _ in range(width)] for _ in range(height)]
            path = path_of('gifi_%dbit_%dx%d' % (bits, width, height), 'gif')
            write_interlaced_gif(path, width, height, bits, rows, random_palette(1 << bits, rng))
            compared.append((os.path.basename(path)[:-4], path, 'gif'))

    # Refused: compressed BMP, unsupported TIFF compression and layouts
    # without decoding.
    base = reference.base_picture(40, 30, rng)
    base.convert('RGBA').save(path_of('rgba', 'bmp'))
    refused.append(('bmp32', path_of('rgba', 'bmp'), 2))
    base.save(path_of('deflate', 'tif'), compression='tiff_adobe_deflate')
    refused.append(('tiffdeflate', path_of('deflate', 'tif'), 2))
    base.convert('RGBA').save(path_of('rgba', 'tif'))
    refused.append(('tiffrgba', path_of('rgba', 'tif'), 2))
    base.convert('L').convert('I;16').save(path_of('grey16', 'tif'))
    refused.append(('tiff16', path_of('grey16', 'tif'), 2))
    return compared, refused


def check_info(mrqtool, temp, pictures):
    wanted = {'gif256_101x37': ('GIF', '8', 'LZW'),
              'bmprgb_101x37': ('BMP', '24', 'none'),
              'tifp_packbits_101x37': ('TIFF', '8', 'PackBits'),
              'tifmono_tiff_lzw_101x37': ('TIFF', '1', 'LZW'),
              'tif4_3_1_MM_101x37': ('TIFF', '4', 'none')}
    paths = {name: path for name, path, _ in pictures}
    for name, (fmt, depth, text) in wanted.items():
        result = reference.run(mrqtool, ['info', paths[name]], temp)
        lines = result.stdout.splitlines()
        reference.check(result.returncode == 0, 'info %s: exit %d' % (name, result.returncode))
        # A 24-bit picture is shown in greys, which a note says.
        notes = ['note'] if depth == '24' else []
        reference.check(lines[:7] == ['file=' + paths[name], 'format=' + fmt, 'width=101', 'height=37',
                                      'depth=' + depth, 'compression=' + text, 'result=0']
                        and len(lines) == 8 + len(notes) and lines[7].startswith('reason=')
                        and [line.split('=')[0] for line in lines[8:]] == notes, 'info %s: %r' % (name, lines))


def corpus_files(corpus):
    for folder, _, names in os.walk(corpus):
        for name in sorted(names):
            extension = os.path.splitext(name)[1].lower()
            fmt = {'.gif': 'gif', '.bmp': 'bmp', '.tif': 'tiff', '.tiff': 'tiff'}.get(extension)
            if fmt:
                yield os.path.join(folder, name), fmt


def one_case(function, args):
    """function(*args) in a worker process: its value and its failures."""
    reference.failures.clear()
    value = function(*args)
    sys.stdout.flush()
    return value, list(reference.failures)


def side_by_side(function, cases):
    """function(*args) for the args of every case, in worker processes side
    by side, since most of the time goes into waiting for mrqtool (not in
    threads: PIL's TIFF decoder closes file descriptors of its own). The
    failures come back to this process; the values are returned in order."""
    sys.stdout.flush()
    with concurrent.futures.ProcessPoolExecutor(len(os.sched_getaffinity(0)),
                                                mp_context=multiprocessing.get_context('fork')) as pool:
        outcomes = list(pool.map(one_case, [function] * len(cases), cases))
    for _, failures in outcomes:
        reference.failures.extend(failures)
    return [value for value, _ in outcomes]


def corpus_file_loads(mrqtool, temp, corpus, path, fmt):
    """One corpus file ends with a result code, and matches PIL's decode when
    it loads (True then)."""
    name = os.path.relpath(path, corpus).replace(os.sep, '_')
    out = os.path.join(temp, name + '.corpus.png')
    result = reference.run(mrqtool, ['render', path, out], temp)
    if not reference.check(result.returncode in RESULT_CODES, '%s: exit %d' % (name, result.returncode)):
        return False
    if result.returncode != 0:
        return False
    try:
        compare(mrqtool, temp, name, path, fmt)
        return True
    except (OSError, ValueError, SyntaxError) as error:
        print('skip %-14s PIL cannot decode it: %s' % (name, error))
        return False


def check_corpus(mrqtool, temp, corpus):
    """Every GIF, BMP and TIFF file of the corpus ends with a result code;
    those that load match PIL's decode."""
    files = sorted(corpus_files(corpus))
    loaded = sum(side_by_side(corpus_file_loads, [(mrqtool, temp, corpus, path, fmt) for path, fmt in files]))
    reference.check(loaded > 40, 'only %d corpus files loaded' % loaded)


def main():
    mrqtool = sys.argv[1]
    corpus = sys.argv[2]
    if not os.path.isdir(corpus):
        print('FAIL the picture corpus %s is missing' % corpus)
        return 1
    # A sanitizer's finding in a sanitizer build ends mrqtool with no result code.
    os.environ['ASAN_OPTIONS'] = os.environ.get('ASAN_OPTIONS', '') + ':exitcode=86'
    rng = random.Random(1995)
    with tempfile.TemporaryDirectory() as temp:
        compared, refused = make_pictures(temp, rng)
        side_by_side(compare, [(mrqtool, temp) + picture for picture in compared])
        side_by_side(expect_result, [(mrqtool, temp) + picture for picture in refused])
        check_info(mrqtool, temp, compared)
        check_corpus(mrqtool, temp, corpus)
        reference.check(not os.path.exists(os.path.join(temp, 'picture.tmp')), 'picture.tmp is left behind')

    for failure in reference.failures:
        print('FAIL', failure)
    return 1 if reference.failures else 0


if __name__ == '__main__':
    sys.exit(main())
