#!/usr/bin/python3
"""Checks what `cmake --install` puts on the PATH and that the installed
commands run for a user without TEMP and TMP.

bin/ holds mrq, mrqtool, mrqedit, mrq-setup and mrq-credits (no generic names), the
programs keep their own names in lib/mrq, the man pages of the four commands
are in share/man/man1, and an installed mrq started without TEMP and TMP
shows its pictures from a private per-user folder instead of making one
beside the program.

Usage: install_test.py CMAKE BUILD_FOLDER
"""

import os
import stat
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


def play(prefix, folder, env):
    """Plays one white slide headless; True when the snapshot shows it."""
    shot = os.path.join(folder, 'shot.png')
    if os.path.exists(shot):
        os.remove(shot)
    with open(os.path.join(folder, 'input.script'), 'w') as f:
        f.write('1.0 snapshot %s\n' % shot)
    result = subprocess.run([os.path.join(prefix, 'bin', 'mrq'), 'show.mrq'], cwd=folder,
                            env=dict(env, MRQ_SCRIPT=os.path.join(folder, 'input.script')),
                            capture_output=True, text=True, timeout=60)
    check(result.returncode == 0, 'mrq: exit %d %r' % (result.returncode, result.stderr))
    if not check(os.path.exists(shot), 'mrq: no snapshot: %r' % result.stderr):
        return False
    colours = dict((rgb, count) for count, rgb in Image.open(shot).convert('RGB').getcolors(256))
    return colours.get((255, 255, 255)) == 64 * 48


def main():
    cmake, build = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as temp:
        prefix = os.path.join(temp, 'prefix')
        result = subprocess.run([cmake, '--install', build, '--prefix', prefix], capture_output=True, text=True)
        if not check(result.returncode == 0, 'install: %s' % result.stderr):
            return report()
        def listing(*parts):
            folder = os.path.join(prefix, *parts)
            return sorted(os.listdir(folder)) if os.path.isdir(folder) else []

        commands = listing('bin')
        check(commands == ['mrq', 'mrq-credits', 'mrq-setup', 'mrqedit', 'mrqtool'], 'bin/ holds %r' % commands)
        programs = set(listing('lib', 'mrq'))
        check({'mrq', 'mrqtool', 'mrqedit', 'setup', 'credits'} <= programs, 'lib/mrq holds %r' % sorted(programs))
        pages = listing('share', 'man', 'man1')
        check(pages == ['mrq-credits.1', 'mrq-setup.1', 'mrq.1', 'mrqedit.1', 'mrqtool.1'], 'man1 holds %r' % pages)
        for page in pages:
            with open(os.path.join(prefix, 'share', 'man', 'man1', page), encoding='utf-8') as f:
                text = f.read()
            check(text.startswith('.TH ') and '.SH NAME' in text and '.SH DESCRIPTION' in text, '%s: %r' % (page, text[:80]))
            if page == 'mrq-setup.1':
                check('vyber.cfg' in text, 'mrq-setup.1 does not name vyber.cfg')

        # A user's show without TEMP and TMP: one white picture.
        show = os.path.join(temp, 'show')
        home = os.path.join(temp, 'home')
        os.makedirs(show)
        os.makedirs(home)
        Image.new('RGB', (64, 48), (255, 255, 255)).save(os.path.join(show, 'WHITE.BMP'))
        env = {k: v for k, v in os.environ.items() if k not in ('TEMP', 'TMP', 'XDG_RUNTIME_DIR', 'XDG_CACHE_HOME')}
        env.update(HOME=home, MRQ_VIDEO='headless', MRQ_CLOCK='virtual')
        made = subprocess.run([os.path.join(prefix, 'bin', 'mrqtool'), 'make', 'show.mrq', 'WHITE.BMP:time=2'],
                              cwd=show, env=env, capture_output=True, text=True)
        check(made.returncode == 0 and made.stderr == '', 'mrqtool make: %d %r' % (made.returncode, made.stderr))
        check(play(prefix, show, env), 'without TEMP: the picture is not shown')
        cache = os.path.join(home, '.cache', 'mrq')
        if check(os.path.isdir(cache), 'without TEMP: no %s' % cache):
            check(stat.S_IMODE(os.stat(cache).st_mode) == 0o700, 'mode of %s: %o' % (cache, os.stat(cache).st_mode))
        check(not os.path.exists(os.path.join(prefix, 'lib', 'mrq', 'TEMP')), 'TEMP was made beside the program')

        runtime = os.path.join(temp, 'run')
        os.mkdir(runtime, 0o700)
        env['XDG_RUNTIME_DIR'] = runtime
        check(play(prefix, show, env), 'with XDG_RUNTIME_DIR: the picture is not shown')
        check(os.path.isdir(os.path.join(runtime, 'mrq')), 'with XDG_RUNTIME_DIR: no folder in it')

        # TEMP given: used as it stands, nothing private is made.
        given = os.path.join(temp, 'given')
        os.mkdir(given)
        del env['XDG_RUNTIME_DIR']
        env['TEMP'] = given
        check(play(prefix, show, env), 'with TEMP: the picture is not shown')
    return report()


def report():
    for failure in failures:
        print('FAIL', failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
