"""Pictures, presentations and runs of fault_player shared by the
reliability tests.

The pictures cover every format and depth the player reads: PCX of 1, 4
(planes), 8 and 24 bits; GIF of 1 to 8 bits and interlaced; TIFF of 1, 4, 8
(palette and grey) and 24 bits, uncompressed, PackBits and LZW; BMP of 1, 4,
8 and 24 bits. PIL writes what it can; the 4-bit layouts and the interlaced
GIF come from the writers of the format tests.
"""

import os
import random
import subprocess
import sys

from PIL import Image

sys.dont_write_bytecode = True  # nothing written into the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'tools'))
sys.path.insert(0, os.path.join(HERE, '..', 'player', 'pictures', 'formats'))
import formats_render_test as formats  # noqa: E402
import pcx_render_test as pcx  # noqa: E402

FAILURES = []


def check(condition, message):
    if not condition:
        FAILURES.append(message)
        print('FAIL: ' + message, flush=True)
    return condition


def finish(summary):
    print(summary, flush=True)
    if FAILURES:
        print('%d check(s) failed' % len(FAILURES))
        sys.exit(1)


def base_picture(width, height, seed):
    """An RGB picture with bands, a gradient and some noise."""
    rng = random.Random(seed)
    image = Image.new('RGB', (width, height))
    pixels = []
    for y in range(height):
        for x in range(width):
            pixels.append(((x * 255 // max(1, width - 1)) ^ (y * 7 & 0xC0),
                           (y * 255 // max(1, height - 1)),
                           ((x // 9 + y // 5) * 37 + (rng.randrange(40) if (x + y) % 13 == 0 else 0)) & 255))
    image.putdata(pixels)
    return image


def index_rows(width, height, colours, seed):
    rng = random.Random(seed)
    return [[(x // 6 + y // 3 + (rng.randrange(colours) if (x * y) % 17 == 0 else 0)) % colours
             for x in range(width)] for y in range(height)]


def palette_of(n, seed):
    rng = random.Random(seed)
    return [(rng.randrange(256), rng.randrange(256), rng.randrange(256)) for _ in range(n)]


def make_pictures(folder, width, height, prefix, seed=1):
    """Writes one picture of every format and depth in folder; returns their
    file names (DOS 8.3 names: prefix of at most 3 letters and a number)."""
    names = []

    def name_of(extension):
        name = '%s%d.%s' % (prefix, len(names) + 1, extension)
        names.append(name)
        return os.path.join(folder, name)

    base = base_picture(width, height, seed)
    # PCX
    base.convert('1').save(name_of('PCX'))
    rows = index_rows(width, height, 16, seed)
    flat = [v for row in rows for v in row]
    pcx.write_pcx(name_of('PCX'), width, height, 1, 4, pcx.sixteen_colour_lines(flat, width, height, 'planes'),
                  palette_of(16, seed))
    base.convert('P', palette=Image.ADAPTIVE).save(name_of('PCX'))
    base.save(name_of('PCX'))
    # GIF of 1 to 8 bits, and one interlaced
    for bits in range(1, 9):
        base.convert('P', palette=Image.ADAPTIVE, colors=1 << bits).save(name_of('GIF'))
    formats.write_interlaced_gif(name_of('GIF'), width, height, 4, index_rows(width, height, 16, seed + 1),
                                 palette_of(16, seed + 1))
    # TIFF
    for image in (base.convert('1'), base.convert('L'), base.convert('P', palette=Image.ADAPTIVE), base):
        for compression in (None, 'packbits', 'tiff_lzw'):
            image.save(name_of('TIF'), compression=compression)
    lines = [formats.row_bytes(row, 4) for row in rows]
    formats.write_tiff(name_of('TIF'), 'II', width, height, 1, 4, 1, 1, [b''.join(lines)], height)
    # BMP
    base.convert('1').save(name_of('BMP'))
    formats.write_bmp(name_of('BMP'), width, height, 4, rows, palette_of(16, seed + 2))
    base.convert('P', palette=Image.ADAPTIVE).save(name_of('BMP'))
    base.save(name_of('BMP'))
    return names


def make_presentation(mrqtool, path, slides):
    """slides: picture paths with their :draw=N:time=S:erase=N suffixes, kept
    as they are (24-bit ones too, for the player's own load)."""
    result = subprocess.run([mrqtool, 'make', path, '--no-prepare'] + slides, capture_output=True, text=True, timeout=60)
    if result.returncode != 0:
        raise RuntimeError('mrqtool make failed: ' + result.stderr)


def read_report(path):
    """The report of fault_player: values by key, samples as a list."""
    values, samples = {}, []
    if not os.path.exists(path):
        return values, samples
    for line in open(path):
        key, _, value = line.strip().partition('=')
        if key == 'sample':
            samples.append([int(v) for v in value.split()])
        else:
            values[key] = int(value)
    return values, samples


def play(player, folder, presentation, temp, memory, options=(), extra_env=None, cyclic=False, script=None,
         timeout=120, preexec=None, wrap=(), report=None):
    """Runs the player on the virtual clock, headless, in folder (wrap: a
    command that runs it, such as setpriv); returns the completed process
    and the report."""
    report = report or os.path.join(folder, 'report.txt')
    if os.path.exists(report):
        os.remove(report)
    env = dict(os.environ, MRQ_VIDEO='headless', MRQ_CLOCK='virtual', MRQ_MEMORY=str(memory), TEMP=temp)
    env.pop('TMP', None)
    if script:
        env['MRQ_SCRIPT'] = script
    if extra_env:
        env.update(extra_env)
    args = list(wrap) + [player, '--report', report] + list(options) + ['--', presentation] + (['C'] if cyclic else [])
    result = subprocess.run(args, cwd=folder, env=env, capture_output=True, timeout=timeout, preexec_fn=preexec)
    return result, read_report(report)


def sanitizer_report(text):
    return any(mark in text for mark in ('AddressSanitizer', 'LeakSanitizer', 'runtime error:',
                                         'UndefinedBehaviorSanitizer'))
