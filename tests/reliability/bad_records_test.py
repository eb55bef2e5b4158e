#!/usr/bin/python3
"""The player on presentation records that no editor writes.

Each case is a presentation of two raw 89-byte records: the bad one, then a
good slide (a green picture on drive C). Bad records have fields out of range
(name length 0 and 13 to 255, directory length 70 to 255, effects 0 and 14 to
65535, times 251 to 254, marked values 2 to 255), or names and directories
that are folders, devices (NUL, CON, /dev/zero and friends through a drive
mapped to /dev), missing drives, or paths that climb out of the drive with
"..". A red picture lies just outside drive C, where such a path would lead.

In every case the player ends normally within its time, the good slide after
the bad one is shown (the bad record is not read beyond its 89 bytes: the
next record is still the next slide), the red picture is never shown, and,
under strace, no host path outside the configured drives and the run's own
folders is opened.

Usage: bad_records_test.py MRQ
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile

from PIL import Image

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reliability_support as support  # noqa: E402

# Host paths a process opens before and around its own work.
SYSTEM_PREFIXES = ('/lib/', '/lib64/', '/usr/lib/', '/usr/lib64/', '/etc/ld.so', '/usr/share/', '/proc/', '/sys/',
                   '/etc/localtime', '/usr/local/lib/', '/dev/tty', '/dev/null', '/dev/urandom')


def record(name=b'A.PCX', marked=1, draw=1, time=1, erase=1, directory=b'C:\\', name_length=None,
           directory_length=None):
    """One raw slide record; the lengths may disagree with the strings."""
    name_length = len(name) if name_length is None else name_length
    directory_length = len(directory) if directory_length is None else directory_length
    data = (bytes([name_length]) + name[:12].ljust(12, b'\0') + bytes([marked]) + struct.pack('<HBH', draw, time, erase)
            + bytes([directory_length]) + directory[:69].ljust(69, b'\0'))
    assert len(data) == 89
    return data


def cases():
    """(label, bad record) pairs."""
    full = b'GOODGOOD.PCX'   # twelve letters, the next field right after
    yield 'name length 0', record(name_length=0)
    for length in (13, 14, 50, 100, 255):
        yield 'name length %d' % length, record(name=full, name_length=length)
    for length in (70, 71, 100, 255):
        yield 'directory length %d' % length, record(directory=b'C:\\' + b'X' * 66, directory_length=length)
    for effect in (0, 14, 15, 255, 256, 4096, 65535):
        yield 'draw effect %d' % effect, record(draw=effect)
        yield 'erase effect %d' % effect, record(erase=effect)
    for time in (251, 252, 253, 254):
        yield 'time %d' % time, record(time=time)
    for marked in (2, 3, 128, 255):
        yield 'marked %d' % marked, record(marked=marked)
    yield 'name is a folder', record(name=b'FOLDER.PCX')
    yield 'directory of a folder as name', record(name=b'SUB', directory=b'C:\\')
    yield 'directory is a file', record(name=b'A.PCX', directory=b'C:\\A.PCX\\')
    yield 'directory is missing', record(directory=b'C:\\NOWHERE\\')
    yield 'directory without backslash', record(directory=b'C:\\SUB')
    for device in (b'NUL', b'CON', b'NUL.PCX', b'CON.GIF', b'AUX', b'PRN.BMP', b'COM1', b'LPT1.TIF'):
        yield 'device %s' % device.decode(), record(name=device)
    for device in (b'ZERO', b'ZERO.PCX', b'NULL', b'URANDOM', b'FULL', b'STDIN'):
        yield '/dev/%s through drive D' % device.decode().lower(), record(name=device, directory=b'D:\\')
    yield '/dev/zero through drive D, lower case', record(name=b'zero', directory=b'D:\\')
    yield 'missing drive', record(directory=b'Q:\\')
    yield 'missing drive without folder', record(directory=b'Q:')
    yield 'drive letter out of range', record(directory=b'[:\\')
    yield 'no drive', record(directory=b'\\')
    for directory in (b'C:\\..\\', b'C:\\SUB\\..\\..\\', b'..\\', b'C:..\\', b'\\..\\', b'C:\\.\\..\\',
                      b'C:/../', b'C:\\SUB/../../', b'C:\\...\\', b'C:\\SUB\\..\\..\\C\\..\\'):
        yield 'directory %s' % directory.decode(), record(name=b'S.PCX', directory=directory)
    for name in (b'..\\S.PCX', b'../S.PCX', b'..', b'.', b'SUB\\..\\..\\S.P'):
        yield 'name %s' % name.decode(), record(name=name)
    yield 'absolute host directory', record(name=b'S.PCX', directory=b'/tmp/')
    yield 'name with a NUL', record(name=b'A.PCX\0..\\S', name_length=11)
    yield 'name of spaces', record(name=b'    ')


def script_text(folder):
    """Snapshots every quarter second of the first 15 s, of 250 to 265 s
    (after a wait of 251 to 254 s) and of the first 15 s after a key at
    280 s (which ends a wait that does not end by itself)."""
    lines = []
    for start in (0, 250, 280):
        if start == 280:
            lines.append('%d key Enter' % start)
        for step in range(1, 61):
            shot = os.path.join(folder, 'shot%d_%02d.png' % (start, step))
            lines.append('%.2f snapshot %s' % (start + step / 4, shot))
    return '\n'.join(lines) + '\n'


def screens(folder):
    """The pixels of each snapshot in folder."""
    return [Image.open(os.path.join(folder, name)).convert('RGB').tobytes()
            for name in sorted(os.listdir(folder)) if name.endswith('.png')]


def opened_paths(log, cwd):
    """Host paths opened with success, made absolute, from an strace log."""
    paths = []
    for line in open(log, errors='replace'):
        if ('open(' not in line and 'openat(' not in line) or '"' not in line:
            continue
        path = line.split('"', 2)[1]
        result = line.rsplit('=', 1)[-1].strip()
        paths.append((os.path.normpath(os.path.join(cwd, path)), not result.startswith('-1')))
    return paths


def main():
    mrq = sys.argv[1]
    strace = shutil.which('strace')
    root = tempfile.mkdtemp(prefix='mrq-bad-records-')
    try:
        drive = os.path.join(root, 'c')
        run = os.path.join(root, 'run')
        temp = os.path.join(drive, 'TEMP')
        for folder in (drive, run, temp, os.path.join(drive, 'SUB'), os.path.join(drive, 'FOLDER.PCX')):
            os.makedirs(folder)
        support.base_picture(320, 200, 1).save(os.path.join(drive, 'GOOD.PCX'))
        support.base_picture(200, 150, 2).save(os.path.join(drive, 'A.PCX'))
        support.base_picture(200, 150, 2).save(os.path.join(drive, 'GOODGOOD.PCX'))
        support.base_picture(300, 180, 3).transpose(Image.FLIP_LEFT_RIGHT).save(os.path.join(root, 'S.PCX'))
        shutil.copy(os.path.join(root, 'S.PCX'), os.path.join(drive, 'S.PCX'))
        allowed = (drive, run, '/dev')
        good = record(name=b'GOOD.PCX', draw=1, time=1, erase=1)

        def play(slides, label):
            for folder in (run, temp):
                for name in os.listdir(folder):
                    os.remove(os.path.join(folder, name))
            with open(os.path.join(drive, 'SHOW.MRQ'), 'wb') as file:
                file.write(b''.join(slides))
            script = os.path.join(run, 'script.txt')
            with open(script, 'w') as file:
                file.write(script_text(run))
            env = dict(os.environ, MRQ_VIDEO='headless', MRQ_CLOCK='virtual', MRQ_DRIVE_C=drive, MRQ_DRIVE_D='/dev',
                       MRQ_SCRIPT=script, MRQ_QUIET='1', TEMP='C:\\TEMP')
            env.pop('TMP', None)
            log = os.path.join(root, 'strace.log')
            wrap = []
            if strace:
                wrap = [strace, '-f', '-qq', '-e', 'trace=open,openat', '-o', log]
                # A sanitizer build's leak check cannot run under ptrace; run
                # the test without strace on the PATH to check leaks.
                env['ASAN_OPTIONS'] = (env.get('ASAN_OPTIONS', '') + ':detect_leaks=0').lstrip(':')
            try:
                result = subprocess.run(wrap + [mrq, 'SHOW.MRQ'], cwd=drive, env=env, capture_output=True, timeout=60)
            except subprocess.TimeoutExpired:
                support.check(False, '%s: the player hangs' % label)
                return None, []
            stderr = result.stderr.decode(errors='replace')
            support.check(result.returncode == 0, '%s: exit code %d: %s' % (label, result.returncode, stderr[-300:]))
            support.check(not support.sanitizer_report(stderr), '%s: sanitizer report' % label)
            return screens(run), opened_paths(log, drive) if strace else []

        def rest_screen(name):
            """The screen of one slide at rest: its most frequent snapshot."""
            shots, _ = play([record(name=name, time=2)], name.decode())
            return max(set(shots), key=shots.count)

        good_screen = rest_screen(b'GOOD.PCX')
        secret_screen = rest_screen(b'S.PCX')
        support.check(good_screen != secret_screen, 'the two reference pictures give one screen')
        os.remove(os.path.join(drive, 'S.PCX'))
        tried = 0
        for label, bad in cases():
            tried += 1
            shots, opened = play([bad, good], label)
            if shots is None:
                continue
            support.check(good_screen in shots, '%s: the good slide after it is not shown' % label)
            support.check(secret_screen not in shots, '%s: the picture outside the drive is shown' % label)
            if strace:
                support.check((os.path.join(drive, 'GOOD.PCX'), True) in opened,
                              '%s: the trace misses the open of the good slide' % label)
            for path, success in opened:
                inside = any(path == a or path.startswith(a + '/') for a in allowed)
                if not inside and not path.startswith(SYSTEM_PREFIXES):
                    support.check(False, '%s: host path outside the drives %s: %s' %
                                  (label, 'opened' if success else 'tried', path))
        support.finish('bad records: %d records tried%s' % (tried, ', opens traced' if strace else ''))
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == '__main__':
    main()
