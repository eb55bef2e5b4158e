#!/usr/bin/python3
"""Checks what `mrqtool info` and `render` say about pictures the player does
not show, and that they work in a private temporary folder of their own.

Every refused picture gets its result and a reason that names the real
cause; info and render agree on each picture; a "picture.tmp" of a show in
the current folder is never touched, and the private folder is gone at the
end.

Usage: mrqtool_pictures_test.py MRQTOOL
"""

import os
import struct
import subprocess
import sys
import tempfile

from PIL import Image

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def run(mrqtool, args, cwd, env=None):
    full = dict(os.environ, MRQ_VIDEO='headless')
    full.update(env or {})
    return subprocess.run([mrqtool] + args, cwd=cwd, env=full, capture_output=True, text=True, timeout=60)


def bmp(width, height, bits, compression, data=b''):
    table = b'\0\0\0\0\xff\xff\xff\0' * (1 << bits) if bits <= 8 else b''
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, compression, len(data), 0, 0, 0, 0)
    offset = 14 + len(info) + len(table)
    return b'BM' + struct.pack('<IHHI', offset + len(data), 0, 0, offset) + info + table + data


def info_of(mrqtool, path, cwd, env=None):
    result = run(mrqtool, ['info', path], cwd, env)
    fields = dict(line.split('=', 1) for line in result.stdout.splitlines() if '=' in line)
    return result, fields


def main():
    mrqtool = sys.argv[1]
    with tempfile.TemporaryDirectory() as temp:
        def path_of(name):
            return os.path.join(temp, name)

        base = Image.new('P', (40, 32))
        base.putpalette([0, 0, 0, 255, 255, 255] * 128)
        base.putdata([(x // 4 + y // 4) % 2 for y in range(32) for x in range(40)])
        base.save(path_of('good.gif'), interlace=False)
        base.save(path_of('interlaced.gif'), interlace=True)
        base.save(path_of('deflate.tif'), compression='tiff_adobe_deflate')
        base.save(path_of('packbits.tif'), compression='packbits')
        base.convert('RGB').save(path_of('good.bmp'))
        with open(path_of('rle8.bmp'), 'wb') as f:
            f.write(bmp(4, 2, 8, 1, b'\x04\x01\x00\x00\x04\x01\x00\x01'))
        with open(path_of('text.pcx'), 'wb') as f:
            f.write(b'hello world, not a picture')
        good_pcx = path_of('good.pcx')
        base.save(good_pcx)
        with open(path_of('good.bmp'), 'rb') as f:
            whole = f.read()
        with open(path_of('cut.bmp'), 'wb') as f:
            f.write(whole[:len(whole) // 2])
        os.mkdir(path_of('folder.gif'))

        # picture, format, compression, result, reason (a part of it)
        cases = (
            ('good.gif', 'GIF', 'LZW', 0, 'the picture loads'),
            ('good.bmp', 'BMP', 'none', 0, 'the picture loads'),
            ('packbits.tif', 'TIFF', 'PackBits', 0, 'the picture loads'),
            ('good.pcx', 'PCX', 'RLE', 0, 'the picture loads'),
            ('MISSING.BMP', 'unknown', '', 11, 'file not found'),
            ('folder.gif', 'unknown', '', 11, 'a folder'),
            ('rle8.bmp', 'BMP', 'RLE8', 2, 'BMP compression RLE8'),
            ('deflate.tif', 'TIFF', 'Deflate', 2, 'TIFF compression 8 (Deflate)'),
            ('text.pcx', 'unknown', '', 11, 'not a picture the player reads'),
            ('cut.bmp', 'BMP', 'none', 3, 'cut short'),
        )
        for name, fmt, compression, code, reason in cases:
            result, fields = info_of(mrqtool, path_of(name), temp)
            check(result.returncode == code, 'info %s: exit %d, expected %d' % (name, result.returncode, code))
            check(fields.get('format') == fmt, 'info %s: format %r' % (name, fields.get('format')))
            check(fields.get('compression') == compression,
                  'info %s: compression %r, expected %r' % (name, fields.get('compression'), compression))
            check(fields.get('result') == str(code), 'info %s: result %r' % (name, fields.get('result')))
            check(reason in fields.get('reason', ''), 'info %s: reason %r, expected %r' % (name, fields.get('reason'),
                                                                                          reason))
            rendered = run(mrqtool, ['render', path_of(name), path_of('out.png')], temp)
            check(rendered.returncode == code, 'render %s: exit %d, info said %d' % (name, rendered.returncode, code))
            if code != 0:
                lines = rendered.stderr.strip().splitlines()
                check(len(lines) == 1 and reason in lines[0], 'render %s: stderr %r' % (name, rendered.stderr))

        # An interlaced GIF loads and says so; a plain one does not.
        for name, interlaced in (('interlaced.gif', 'yes'), ('good.gif', None)):
            result, fields = info_of(mrqtool, path_of(name), temp)
            check(result.returncode == 0 and fields.get('interlaced') == interlaced,
                  'info %s: exit %d, interlaced=%r' % (name, result.returncode, fields.get('interlaced')))

        # A show's temporary files in the current folder stay as they are,
        # even with the show's own TEMP; a "picture.tmp" that could not be
        # created in TEMP (a folder of that name) stops neither info nor
        # render.
        show = path_of('show')
        os.mkdir(show)
        with open(os.path.join(show, 'picture.tmp'), 'wb') as f:
            f.write(b'the show\'s picture')
        private = path_of('private')
        os.mkdir(private)
        env = {'TEMP': show, 'TMP': show, 'TMPDIR': private}
        result, fields = info_of(mrqtool, good_pcx, show, env)
        check(result.returncode == 0 and fields.get('result') == '0', 'info beside a show: %r' % result.stdout)
        rendered = run(mrqtool, ['render', good_pcx, path_of('beside.png')], show, env)
        check(rendered.returncode == 0, 'render beside a show: %r' % rendered.stderr)
        kept = os.path.join(show, 'picture.tmp')
        if check(os.path.isfile(kept), 'the show\'s picture.tmp is gone'):
            with open(kept, 'rb') as f:
                check(f.read() == b'the show\'s picture', 'the show\'s picture.tmp was changed')
        check(os.listdir(private) == [], 'the private folder is left: %r' % os.listdir(private))

        blocked = path_of('blocked')
        os.makedirs(os.path.join(blocked, 'picture.tmp'))
        env = {'TEMP': blocked, 'TMP': blocked, 'TMPDIR': private}
        result, fields = info_of(mrqtool, good_pcx, blocked, env)
        rendered = run(mrqtool, ['render', good_pcx, path_of('blocked.png')], blocked, env)
        check(result.returncode == 0 and rendered.returncode == 0,
              'with a folder picture.tmp: info %d, render %d %r' % (result.returncode, rendered.returncode,
                                                                   rendered.stderr))

        # Without a temporary folder both fail alike, saying why.
        missing = {'TMPDIR': path_of('no-such-folder')}
        result, _ = info_of(mrqtool, good_pcx, temp, missing)
        rendered = run(mrqtool, ['render', good_pcx, path_of('none.png')], temp, missing)
        check(result.returncode == 1 and rendered.returncode == 1,
              'without TMPDIR: info %d, render %d' % (result.returncode, rendered.returncode))
        check(result.stderr == rendered.stderr and 'private temporary folder' in result.stderr,
              'without TMPDIR: %r and %r' % (result.stderr, rendered.stderr))

    for failure in failures:
        print('FAIL', failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
