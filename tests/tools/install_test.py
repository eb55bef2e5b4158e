#!/usr/bin/python3
"""Checks what `cmake --install` puts on the PATH and that the installed
commands run for a user without TEMP and TMP.

bin/ holds mrq, mrqtool, mrqedit, mrq-setup and mrq-credits (no generic names), the
programs keep their own names in lib/mrq, the man pages of the four commands
are in share/man/man1, and an installed mrq started without TEMP and TMP
shows its pictures from a private per-user folder instead of making one
beside the program, each run in a folder of its own there, so that a show,
a second show and the editor run at the same time.

Usage: install_test.py CMAKE BUILD_FOLDER
"""

import os
import stat
import struct
import subprocess
import sys
import tempfile
import time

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


def runs(cache):
    return sorted(name for name in os.listdir(cache) if name.startswith('run-'))


def check_runs_at_the_same_time(prefix, show, env, cache):
    """A show that plays on (real clock, a slide of 255 s), and meanwhile the
    editor on the same show, a second show, and a run killed by SIGKILL: each
    run has a temporary folder of its own, removed at its end; the killed
    run's folder is removed by the next start."""
    command = lambda name: os.path.join(prefix, 'bin', name)
    made = subprocess.run([command('mrqtool'), 'make', 'long.mrq', '--no-prepare', 'WHITE.BMP:time=255', 'WHITE.BMP'],
                          cwd=show, env=env, capture_output=True, text=True)
    check(made.returncode == 0, 'mrqtool make long.mrq: %r' % made.stderr)
    long_show = subprocess.Popen([command('mrq'), 'long.mrq', 'c'], cwd=show, env=dict(env, MRQ_CLOCK='real'),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    try:
        deadline = time.time() + 20
        while time.time() < deadline and not any(
                os.path.exists(os.path.join(cache, run, 'picture.tmp')) for run in runs(cache)):
            time.sleep(0.05)
        playing = runs(cache)
        check(len(playing) == 1, 'while a show plays: run folders %r' % playing)
        script = os.path.join(show, 'edit.script')
        with open(script, 'w') as f:
            f.write('1.0 key Esc\n')
        edited = subprocess.run([command('mrqedit'), 'long.mrq'], cwd=show, env=dict(env, MRQ_SCRIPT=script),
                                capture_output=True, text=True, timeout=60)
        check(edited.returncode == 0 and 'in use' not in edited.stderr,
              'mrqedit beside a playing show: exit %d %r' % (edited.returncode, edited.stderr))
        check(play(prefix, show, env), 'a second show beside a playing one: the picture is not shown')
        check(runs(cache) == playing, 'after the editor and the second show: run folders %r, not %r'
              % (runs(cache), playing))
        check(long_show.poll() is None, 'the playing show ended: %r' % (long_show.stderr.read()
                                                                       if long_show.poll() is not None else ''))
    finally:
        long_show.kill()  # SIGKILL: the run cannot remove its folder
        long_show.wait()
    check(runs(cache) == playing, 'a run killed by SIGKILL: run folders %r' % runs(cache))
    check(play(prefix, show, env), 'after a killed run: the picture is not shown')
    check(runs(cache) == [], 'the next start left run folders %r' % runs(cache))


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

        # The English catalogue under share/locale and the English help files
        # beside the programs, where the installed programs find them.
        catalogues = listing('share', 'locale', 'en', 'LC_MESSAGES')
        check(catalogues == ['mrq.mo'], 'share/locale/en/LC_MESSAGES holds %r' % catalogues)
        english_help = listing('lib', 'mrq', 'en')
        check(english_help == ['mrqhelp.hlp', 'mrqhelp.ix'], 'lib/mrq/en holds %r' % english_help)
        english = subprocess.run([os.path.join(prefix, 'bin', 'mrq'), 'MISSING.MRQ'], cwd=show, capture_output=True,
                                 text=True, env=dict(env, LANG='en_US.UTF-8', LANGUAGE='', LC_ALL='', LC_MESSAGES=''))
        check('Invalid presentation data file !' in english.stdout, 'installed mrq in English: %r' % english.stdout)
        made = subprocess.run([os.path.join(prefix, 'bin', 'mrqtool'), 'make', 'show.mrq', '--no-prepare', 'WHITE.BMP:time=2'],
                              cwd=show, env=env, capture_output=True, text=True)
        check(made.returncode == 0 and made.stderr == '', 'mrqtool make: %d %r' % (made.returncode, made.stderr))
        check(play(prefix, show, env), 'without TEMP: the picture is not shown')
        cache = os.path.join(home, '.cache', 'mrq')
        if check(os.path.isdir(cache), 'without TEMP: no %s' % cache):
            check(stat.S_IMODE(os.stat(cache).st_mode) == 0o700, 'mode of %s: %o' % (cache, os.stat(cache).st_mode))
        check(not os.path.exists(os.path.join(prefix, 'lib', 'mrq', 'TEMP')), 'TEMP was made beside the program')

        check_runs_at_the_same_time(prefix, show, env, cache)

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
