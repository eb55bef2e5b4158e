#!/usr/bin/python3
"""The player with TEMP a folder it shares with other users (/tmp-like: mode
1777), in which a second user (nobody, through setpriv) has planted files.

- picture.tmp of mode 0666 and restore.tmp of the other user: the player
  refuses to start with one line naming the file and its owner, exit 1, and
  leaves the files as they were (never a byte of the show in them);
- restore.tmp locked by the other user: the same refusal;
- picture.tmp a link of the other user's to a file of theirs: refused, the
  file unchanged;
- nothing planted: the show plays, and its files are the player's own, 0600.

Runs only as root (it gives files to another user); exit 77 otherwise.
Usage: shared_temp_test.py MRQ MRQTOOL
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import Image

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from reliability_support import FAILURES, check  # noqa: E402

SKIP = 77
AS_NOBODY = ['setpriv', '--reuid', 'nobody', '--regid', 'nogroup', '--clear-groups', '--']


def as_nobody(*command):
    subprocess.run(AS_NOBODY + list(command), check=True, timeout=30)


def main():
    mrq, mrqtool = sys.argv[1], sys.argv[2]
    if os.geteuid() != 0 or shutil.which('setpriv') is None:
        print('skipped: needs root and setpriv')
        return SKIP
    base = tempfile.mkdtemp(prefix='mrq-shared-')
    try:
        os.chmod(base, 0o755)
        # A picture big enough to spill into picture.tmp with little memory.
        Image.new('P', (640, 480), 3).save(os.path.join(base, 'A.BMP'))
        subprocess.run([mrqtool, 'make', os.path.join(base, 'SHOW.MRQ'), 'A.BMP:time=5', 'A.BMP:time=0'], check=True,
                       capture_output=True, timeout=60)
        shared = os.path.join(base, 'shared')
        env = dict(os.environ, MRQ_VIDEO='headless', MRQ_CLOCK='virtual', MRQ_MEMORY='200000',
                   MRQ_DRIVE_C=base, TEMP='C:\\shared')
        env.pop('TMP', None)

        def fresh_shared():
            shutil.rmtree(shared, ignore_errors=True)
            os.mkdir(shared)
            os.chmod(shared, 0o1777)

        def play():
            return subprocess.run([mrq, 'SHOW.MRQ'], cwd=base, env=env, capture_output=True, text=True, timeout=60)

        def planted(name, mode=0o666):
            as_nobody('sh', '-c', 'printf theirs > "$0" && chmod %o "$0"' % mode, os.path.join(shared, name))

        def refused(what, result, name):
            lines = result.stderr.strip().split('\n')
            check(result.returncode == 1, '%s: exit code %d, not 1' % (what, result.returncode))
            check(len(lines) == 1 and name in lines[0] and 'nobody' in lines[0] and 'shared' in lines[0],
                  '%s: not one line naming %s and its owner: %r' % (what, name, result.stderr))

        for name in ('picture.tmp', 'restore.tmp'):
            fresh_shared()
            planted(name)
            result = play()
            refused('planted ' + name, result, name)
            path = os.path.join(shared, name)
            info = os.lstat(path) if os.path.lexists(path) else None
            check(info is not None and open(path).read() == 'theirs' and info.st_mode & 0o777 == 0o666
                  and info.st_uid != 0, 'planted %s: changed or removed by the player' % name)

        # A lock the other user holds on a file of theirs.
        fresh_shared()
        locker = subprocess.Popen(AS_NOBODY + [sys.executable, '-c', (
            'import fcntl, sys, time\n'
            'f = open(sys.argv[1], "w"); fcntl.flock(f, fcntl.LOCK_EX); print("locked", flush=True); time.sleep(60)'),
            os.path.join(shared, 'restore.tmp')], stdout=subprocess.PIPE, text=True)
        try:
            check(locker.stdout.readline().strip() == 'locked', 'the other user could not lock restore.tmp')
            refused('locked restore.tmp', play(), 'restore.tmp')
        finally:
            locker.kill()
            locker.wait()

        # A link of the other user's, to a file of theirs.
        fresh_shared()
        target = os.path.join(shared, 'target')
        planted('target')
        as_nobody('ln', '-s', target, os.path.join(shared, 'picture.tmp'))
        refused('linked picture.tmp', play(), 'picture.tmp')
        check(open(target).read() == 'theirs', 'linked picture.tmp: the file it names changed')

        # Nothing planted: the show plays; its files are private while it runs.
        fresh_shared()
        result = play()
        check(result.returncode == 0, 'clean shared folder: exit code %d: %s' % (result.returncode, result.stderr))
        for name in ('picture.tmp', 'restore.tmp'):
            check(not os.path.exists(os.path.join(shared, name)), 'clean shared folder: %s left behind' % name)
        script = os.path.join(base, 'esc.script')
        with open(script, 'w') as f:
            f.write('2.0 key Esc\n')
        result = subprocess.run([mrq, 'SHOW.MRQ'], cwd=base, env=dict(env, MRQ_SCRIPT=script),
                                capture_output=True, text=True, timeout=60)
        for name in ('picture.tmp', 'restore.tmp'):
            path = os.path.join(shared, name)
            check(os.path.exists(path) and os.stat(path).st_mode & 0o777 == 0o600 and os.stat(path).st_uid == 0,
                  'after Esc: %s is not the player\'s own with mode 0600' % name)
    finally:
        shutil.rmtree(base, ignore_errors=True)
    print('%d check(s) failed' % len(FAILURES) if FAILURES else 'shared temporary folder handled safely')
    return 1 if FAILURES else 0


if __name__ == '__main__':
    sys.exit(main())
