#!/usr/bin/python3
"""A long cyclic run of the player under the virtual clock.

A presentation of 300 slides (pictures of all four formats and their
depths, 20 of them larger than the picture store's memory, with several
draw and erase effects) starts with a marker slide, a screen of one colour.
fault_player takes a sample each time the marker comes on, that is after
every pass: the arena's free memory and largest block, the open file
descriptors and the resident pages of the process; it watches the size of
picture.tmp at every frame and puts Esc into the keyboard after the sample
that follows the 20th pass. The samples after the last pass must equal
those after the first (the resident memory no more than a page above it: it
may fall, when the C library gives freed memory back to the system, which
is no leak), and picture.tmp never holds more than the overflow of the
largest picture.

In a sanitizer build freed memory would sit in AddressSanitizer's
quarantine, which grows the resident memory by design: the run turns the
quarantine off, and the sanitizer's allocator may then differ by a few pages
of its own bookkeeping.

Usage: long_run_test.py FAULT_PLAYER MRQTOOL
"""

import os
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reliability_support as support  # noqa: E402
from reliability_support import check  # noqa: E402

# 160000 bytes after the reserve: stream buffer 32000, picture store 96000.
MEMORY = 260000
CAPACITY = 96000
PASSES = 20
SLIDES = 300
MARKER = (200, 40, 120)


def shown(component):
    """A palette component as the screen shows it (6-bit DAC)."""
    return round((component // 4) * 255 / 63)


def store_bytes(width, height):
    return height * 4 * ((width + 7) // 8)


def sanitizer_build(program):
    with open(program, 'rb') as binary:
        return b'__asan_init' in binary.read()


def main():
    player, mrqtool = sys.argv[1], sys.argv[2]
    extra_env, page_slack = None, 1
    if sanitizer_build(player):
        options = os.environ.get('ASAN_OPTIONS', '')
        extra_env = {'ASAN_OPTIONS': (options + ':' if options else '') +
                     'quarantine_size_mb=0:thread_local_quarantine_size_kb=0'}
        page_slack = 4
    with tempfile.TemporaryDirectory(prefix='mrq-long-run-') as folder:
        temp = os.path.join(folder, 'temp')
        os.mkdir(temp)
        small = support.make_pictures(folder, 97, 61, 'S')
        big = support.make_pictures(folder, 640, 480, 'B', seed=3)
        # 4-bit planes PCX, 8-bit GIF, LZW RGB TIFF, 24-bit BMP
        big = [big[1], big[11], big[25], big[29]]
        support.formats.write_bmp(os.path.join(folder, 'MARKER.BMP'), 640, 480, 4, [[0] * 640] * 480,
                                  [MARKER] + [(0, 0, 0)] * 15)
        slides = ['MARKER.BMP:draw=1:time=0:erase=1']
        for i in range(1, SLIDES):
            if i % 15 == 7:
                slides.append('%s:draw=%d:time=0:erase=%d' % (big[(i // 15) % 4], 3 + i % 10, 1 + i % 12))
            else:
                slides.append('%s:draw=1:time=0:erase=%d' % (small[i % len(small)], 1 if i % 4 else 13))
        support.make_presentation(mrqtool, os.path.join(folder, 'LONG.MRQ'), slides)

        watched = os.path.join(temp, 'picture.tmp')
        result, (report, samples) = support.play(
            player, folder, 'LONG.MRQ', temp, MEMORY, cyclic=True, timeout=1200, extra_env=extra_env,
            options=['--marker', ','.join(str(shown(c)) for c in MARKER), '--samples', str(PASSES + 1),
                     '--watch', watched])
        err = result.stderr.decode('latin-1')
        check(result.returncode == 0 and ' skipped: ' not in err, 'the run ends by Esc with every slide shown: '
              'exit %d\n%s' % (result.returncode, err[-2000:]))
        check(not support.sanitizer_report(err), 'sanitizer report\n' + err[-4000:])
        print('samples at %s s of emulated time' % ', '.join('%.1f' % (sample[0] / 1000) for sample in samples))
        check(len(samples) == PASSES + 1, '%d passes sampled: %d samples' % (PASSES, len(samples)))
        if len(samples) == PASSES + 1:
            page = report.get('page_bytes', 4096)
            first, last = samples[1], samples[PASSES]
            names = ('arena free bytes', 'arena largest block', 'open files')
            for k, name in enumerate(names):
                check(first[k + 1] == last[k + 1], '%s after pass 1 and pass %d: %d, %d' % (
                    name, PASSES, first[k + 1], last[k + 1]))
            check(last[4] - first[4] <= page_slack, 'resident memory after pass 1 and pass %d: %d, %d pages'
                  % (PASSES, first[4], last[4]))
            print('after pass 1:  %.1f s emulated, arena %d bytes free (largest %d), %d files, %d KiB resident' % (
                first[0] / 1000, first[1], first[2], first[3], first[4] * page // 1024))
            print('after pass %d: %.1f s emulated, arena %d bytes free (largest %d), %d files, %d KiB resident' % (
                PASSES, last[0] / 1000, last[1], last[2], last[3], last[4] * page // 1024))
        largest = store_bytes(640, 480) - CAPACITY
        size = report.get('watched_largest', -1)
        check(0 < size <= largest, 'picture.tmp never beyond one picture\'s overflow (%d bytes): %d' % (
            largest, size))
        support.finish('%d slides (%d larger than the store\'s memory), %d passes, picture.tmp at most %d bytes' % (
            SLIDES, sum(1 for s in slides if s.startswith('B')), PASSES, size))


if __name__ == '__main__':
    main()
