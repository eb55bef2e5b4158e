#!/usr/bin/python3
"""Checks what `mrqtool info` and `render` say about pictures the player does
not show, and that they work in a private temporary folder of their own.

Every refused picture gets its result and a reason that names the real
cause; info and render agree on each picture; a "picture.tmp" of a show in
the current folder is never touched, and the private folder is gone at the
end. A cut picture and a 24-bit one get their warning and note; render puts
its PNG in place only when whole and refuses outputs that cannot be meant; a
huge picture is handled in the memory of a small one, and a killed run's
leftovers go with the next run.

Usage: mrqtool_pictures_test.py MRQTOOL [--sanitized]
(--sanitized: the memory checks are left out, which a sanitizer build cannot
run)
"""

import os
import resource
import signal
import struct
import subprocess
import sys
import tempfile
import time

from PIL import Image

# The huge test picture is our own.
Image.MAX_IMAGE_PIXELS = None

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


def pcx_header(width, height, bits, bytes_per_line, planes=1):
    header = bytearray(128)
    header[0:4] = bytes((10, 5, 1, bits))
    struct.pack_into('<4H', header, 4, 0, 0, width - 1, height - 1)
    header[65] = planes
    struct.pack_into('<H', header, 66, bytes_per_line)
    return bytes(header)


def ignore_file_size_signal():
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)


def check_cut_and_colour_lines(mrqtool, temp, path_of):
    """A PCX cut short loads with a warning and colour 0 below its data; a
    24-bit picture gets a note that it is shown in greys."""
    picture = Image.new('P', (64, 40))
    picture.putpalette([(i * 37) % 256 for i in range(768)])
    picture.putdata([1 + (x + y) % 200 for y in range(40) for x in range(64)])
    picture.save(path_of('whole.pcx'))
    with open(path_of('whole.pcx'), 'rb') as f:
        whole = f.read()
    with open(path_of('c.pcx'), 'wb') as f:
        f.write(whole[:129])
    result, fields = info_of(mrqtool, path_of('c.pcx'), temp)
    check(result.returncode == 0 and fields.get('result') == '0', 'cut PCX: exit %d' % result.returncode)
    check(fields.get('warning', '').startswith('cut short after row 1 of 40'), 'cut PCX: %r' % result.stdout)
    rendered = run(mrqtool, ['render', path_of('c.pcx'), path_of('c.png')], temp)
    check(rendered.returncode == 0 and 'cut short after row 1 of 40' in rendered.stderr,
          'render of the cut PCX: %d %r' % (rendered.returncode, rendered.stderr))
    if rendered.returncode == 0:
        pixels = list(Image.open(path_of('c.png')).getdata())
        check(pixels[64:] == [0] * (64 * 39), 'cut PCX: the rows past the data are not colour 0')
    result, fields = info_of(mrqtool, path_of('whole.pcx'), temp)
    check('warning' not in fields and 'note' not in fields, 'whole PCX: %r' % result.stdout)

    result, fields = info_of(mrqtool, path_of('good.bmp'), temp)
    note = fields.get('note', '')
    check('16 greys' in note and 'mrqtool prepare' in note, '24-bit BMP: %r' % result.stdout)


def check_render_output(mrqtool, temp, path_of):
    """render writes a PNG beside the output and puts it in its place, and
    refuses outputs that cannot be meant."""
    gif = path_of('good.gif')
    with open(gif, 'rb') as f:
        gif_bytes = f.read()
    os.mkdir(path_of('pngs'))
    cases = (
        ('the input itself', [gif, gif], 'is the picture to render'),
        ('another extension', [gif, path_of('out.jpg')], '.png'),
        ('a folder', [gif, path_of('pngs') + '/'], 'folder'),
        ('a folder without a slash', [gif, path_of('pngs')], 'folder'),
    )
    for what, args, reason in cases:
        result = run(mrqtool, ['render'] + args, temp)
        lines = result.stderr.strip().splitlines()
        check(result.returncode == 2 and len(lines) == 1 and reason in lines[0],
              'render to %s: exit %d, %r' % (what, result.returncode, result.stderr))
    with open(gif, 'rb') as f:
        check(f.read() == gif_bytes, 'render to the input changed it')
    check(not os.path.exists(path_of('out.jpg')), 'render wrote a .jpg')
    check(os.listdir(path_of('pngs')) == [], 'render wrote into the folder')
    # A name starting with '-' follows "--".
    result = run(mrqtool, ['render', '--', gif, '-dash.png'], temp)
    check(result.returncode == 0 and os.path.isfile(path_of('-dash.png')), 'render -- : %r' % result.stderr)

    # An existing PNG is replaced keeping its mode, and through a link.
    out = path_of('old.png')
    Image.new('P', (300, 200)).save(out)
    os.chmod(out, 0o640)
    os.symlink('old.png', path_of('link.png'))
    result = run(mrqtool, ['render', gif, path_of('link.png')], temp)
    check(result.returncode == 0, 'render over a link: %r' % result.stderr)
    check(os.path.islink(path_of('link.png')), 'the link is no longer a link')
    check(Image.open(out).size == (40, 32) and os.stat(out).st_mode & 0o777 == 0o640,
          'the replaced PNG: %r, mode %o' % (Image.open(out).size, os.stat(out).st_mode & 0o777))

    # A write that fails (a file-size limit, as on a full disk) leaves the old
    # PNG as it was and no fresh file beside it.
    noise = Image.new('P', (640, 480))
    noise.putdata([(x * 7919 + y * 104729) % 251 for y in range(480) for x in range(640)])
    noise.save(path_of('noise.gif'))
    with open(out, 'rb') as f:
        before = f.read()
    limit = subprocess.run(['prlimit', '--fsize=%d' % (len(before) + 2000), mrqtool, 'render', path_of('noise.gif'),
                            out], cwd=temp, env=dict(os.environ, MRQ_VIDEO='headless'), capture_output=True,
                           text=True, timeout=60, preexec_fn=ignore_file_size_signal)
    check(limit.returncode == 1 and 'cannot be written' in limit.stderr,
          'render under a file-size limit: exit %d %r' % (limit.returncode, limit.stderr))
    with open(out, 'rb') as f:
        check(f.read() == before, 'a failed render destroyed the old PNG')
    check(not [name for name in os.listdir(temp) if name.startswith('.old.png')],
          'a failed render left its fresh file: %r' % os.listdir(temp))


def check_bounded_and_killed(mrqtool, temp, path_of):
    """A tiny PCX claiming a huge picture is loaded within the memory of a
    small picture; a run killed partway leaves a folder that the next run
    removes, and a terminated one leaves nothing."""
    huge = path_of('huge.pcx')
    with open(huge, 'wb') as f:
        f.write(pcx_header(12000, 12000, 1, 1500) + b'\xc1\xff' * 10)
    small = path_of('small.gif')
    Image.new('P', (40, 32)).save(small)

    def peak(args):
        """The run's exit code and its largest resident size in KiB."""
        process = subprocess.Popen([mrqtool] + args, cwd=temp, env=dict(os.environ, MRQ_VIDEO='headless'),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
        return os.waitstatus_to_exitcode(status), usage.ru_maxrss

    # A sanitizer build cannot run under an address-space limit.
    sanitized = '--sanitized' in sys.argv[2:]
    _, base = peak(['info', small])

    def limited(args, megabytes):
        def limit():
            resource.setrlimit(resource.RLIMIT_AS, (megabytes << 20, megabytes << 20))
        return subprocess.run([mrqtool] + args, cwd=temp, env=dict(os.environ, MRQ_VIDEO='headless'),
                              capture_output=True, text=True, timeout=120, preexec_fn=limit)

    # The address space a small picture needs, found by halving, then 64 MiB
    # more: the 144 MB of the huge picture's pixels do not fit in it.
    low, high = 16, 4096
    while high - low > 8 and not sanitized:
        middle = (low + high) // 2
        if limited(['info', small], middle).returncode == 0:
            high = middle
        else:
            low = middle
    budget = high + 64
    for command in (['info', huge], ['render', huge, path_of('huge.png')]):
        if sanitized:
            break
        result = limited(command, budget)
        check(result.returncode == 0, '%s under %d MiB: exit %d %r' % (command[0], budget, result.returncode,
                                                                      result.stderr))
    code, resident = peak(['render', huge, path_of('huge.png')])
    check(code == 0 and (sanitized or resident < base + 32 * 1024),
          'render of 12000 x 12000: exit %d, %d KiB against %d' % (code, resident, base))
    if os.path.isfile(path_of('huge.png')):
        picture = Image.open(path_of('huge.png'))
        check(picture.size == (12000, 12000), 'huge.png: %r' % (picture.size,))

    # Killed while it writes the PNG, the private folder and the fresh file
    # stay until the next run, which removes them; terminated while the
    # picture store fills its file, it leaves nothing.
    private = path_of('kill')
    os.mkdir(private)
    env = dict(os.environ, MRQ_VIDEO='headless', TMPDIR=private)

    def writing_png():
        return any(name.startswith('.killed.png') for name in os.listdir(temp))

    def filling_store():
        for folder, _, names in os.walk(private):
            for name in names:
                try:
                    if os.path.getsize(os.path.join(folder, name)) > (1 << 20):
                        return True
                except OSError:  # a file the run has just removed
                    pass
        return False

    for how, partway in ((signal.SIGKILL, writing_png), (signal.SIGTERM, filling_store)):
        process = subprocess.Popen([mrqtool, 'render', huge, path_of('killed.png')], cwd=temp, env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and process.poll() is None and not partway():
            time.sleep(0.002)
        check(process.poll() is None, '%s: the render ended before it was sent' % how.name)
        process.send_signal(how)
        process.wait()
        left = os.listdir(private)
        fresh = [name for name in os.listdir(temp) if name.startswith('.killed.png')]
        if how == signal.SIGKILL:
            check(len(left) == 1 and len(fresh) == 1, 'after SIGKILL: %r %r' % (left, fresh))
            result = run(mrqtool, ['info', small], temp, {'TMPDIR': private})
            check(result.returncode == 0, 'info after a kill: %r' % result.stderr)
            left = os.listdir(private)
            fresh = [name for name in os.listdir(temp) if name.startswith('.killed.png')]
        check(left == [] and fresh == [], 'after %s and a second run: %r %r' % (how.name, left, fresh))
        check(not os.path.exists(path_of('killed.png')), 'a killed render left its PNG')

    # A run that is still going keeps its folder while another one starts
    # and ends beside it.
    process = subprocess.Popen([mrqtool, 'render', huge, path_of('alive.png')], cwd=temp, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline and process.poll() is None and not filling_store():
        time.sleep(0.002)
    result = run(mrqtool, ['info', small], temp, {'TMPDIR': private})
    check(result.returncode == 0, 'info beside a running render: %r' % result.stderr)
    _, errors = process.communicate(timeout=120)
    check(process.returncode == 0 and Image.open(path_of('alive.png')).size == (12000, 12000),
          'a render beside another run: exit %d %r' % (process.returncode, errors))
    check(os.listdir(private) == [], 'after both runs: %r' % os.listdir(private))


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

        check_cut_and_colour_lines(mrqtool, temp, path_of)
        check_render_output(mrqtool, temp, path_of)
        check_bounded_and_killed(mrqtool, temp, path_of)

    for failure in failures:
        print('FAIL', failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
