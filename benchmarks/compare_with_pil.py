#!/usr/bin/python3
"""Times the player's full picture load (`LoadPicture`: decode, colour
reduction, conversion to planes, store) beside PIL's plain decode of the same
files, in one run, and prints the ratios: 640 x 480 PCX files of every depth,
and GIF, BMP and TIFF files (uncompressed, PackBits, LZW) at 640 x 480 and at
1920 x 1440, where the stored picture no longer fits the store's memory and
spills into "picture.tmp".

Usage: compare_with_pil.py PICTURE_LOAD_BENCHMARK
"""

import json
import os
import random
import subprocess
import sys
import tempfile
import timeit

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'tools'))
from pcx_render_test import sixteen_colour_lines, write_pcx  # noqa: E402


def photo_like(width, height, rng):
    image = Image.new('RGB', (width, height))
    image.putdata([((x // 3 + y // 2 + rng.randrange(5)) & 255, (255 - x // 3) & 255, (x ^ y) & 255)
                   for y in range(height) for x in range(width)])
    return image


def format_files(temp, rng):
    """GIF, BMP and TIFF files of both sizes: label, path."""
    files = []
    for width, height in ((640, 480), (1920, 1440)):
        base = photo_like(width, height, rng)
        palette = base.convert('P', palette=Image.ADAPTIVE, colors=256)
        size = '%dx%d' % (width, height)
        for label, image, extension, options in (
                ('GIF 8 bit', palette, 'gif', {'interlace': False}),
                ('GIF 4 bit', base.convert('P', palette=Image.ADAPTIVE, colors=16), 'gif', {'interlace': False}),
                ('BMP 8 bit', palette, 'bmp', {}),
                ('BMP 24 bit', base, 'bmp', {}),
                ('TIFF 8 bit raw', palette, 'tif', {}),
                ('TIFF 8 bit PackBits', palette, 'tif', {'compression': 'packbits'}),
                ('TIFF 8 bit LZW', palette, 'tif', {'compression': 'tiff_lzw'}),
                ('TIFF 24 bit raw', base, 'tif', {}),
                ('TIFF 24 bit PackBits', base, 'tif', {'compression': 'packbits'}),
                ('TIFF 24 bit LZW', base, 'tif', {'compression': 'tiff_lzw'})):
            name = '%s %s' % (label, size)
            path = os.path.join(temp, name.replace(' ', '_') + '.' + extension)
            image.save(path, **options)
            files.append((name, path))
    return files


ROUNDS = 2
REPETITIONS = 10
LOADS = 10


def main():
    benchmark = sys.argv[1]
    rng = random.Random(7)
    with tempfile.TemporaryDirectory() as temp:
        base = photo_like(640, 480, rng)
        files = []
        for depth, image in ((1, base.convert('1')), (8, base.convert('P', palette=Image.ADAPTIVE, colors=256)),
                             (24, base)):
            path = os.path.join(temp, '%dbit.pcx' % depth)
            image.save(path)
            files.append(('PCX %d bit 640x480' % depth, path))
        pixels = [(x // 40 + y // 30) % 16 for y in range(480) for x in range(640)]
        path = os.path.join(temp, '4bit.pcx')
        write_pcx(path, 640, 480, 1, 4, sixteen_colour_lines(pixels, 640, 480, 'planes'),
                  [(i * 16, 255 - i * 16, i * 8) for i in range(16)])
        files.insert(1, ('PCX 4 bit 640x480', path))
        files += format_files(temp, rng)

        # Both sides alike, on one processor and file by file: ROUNDS rounds
        # of REPETITIONS repetitions of LOADS loads, the sides taking turns;
        # each side's fastest repetition gives its time per load.
        os.sched_setaffinity(0, {max(os.sched_getaffinity(0))})
        print('%-32s %14s %14s %8s' % ('picture', 'LoadPicture', 'PIL decode', 'ratio'))
        for name, path in files:
            def decode():
                # Through a file object: given a file name, PIL maps an
                # uncompressed file into memory instead of reading it.
                with open(path, 'rb') as file, Image.open(file) as image:
                    image.load()
            ours = pil = float('inf')  # ms
            for _ in range(ROUNDS):
                run = subprocess.run([benchmark, '--benchmark_format=json', '--benchmark_repetitions=%d' % REPETITIONS,
                                      '--loads=%d' % LOADS, path], capture_output=True, text=True,
                                     env=dict(os.environ, MRQ_VIDEO='headless'), check=True)
                ours = min([ours] + [b['real_time'] for b in json.loads(run.stdout)['benchmarks']
                                     if b.get('run_type', 'iteration') == 'iteration'])
                pil = min(pil, min(timeit.repeat(decode, number=LOADS, repeat=REPETITIONS)) / LOADS * 1000)
            print('%-32s %11.3f ms %11.3f ms %8.2f' % (name, ours, pil, ours / pil), flush=True)


if __name__ == '__main__':
    main()
