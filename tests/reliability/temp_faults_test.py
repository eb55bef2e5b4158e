#!/usr/bin/python3
"""The player when its temporary folder fails it.

A presentation alternates small pictures, which fit the picture store's
memory, with pictures larger than it, which spill into picture.tmp (all four
formats, drawn at once and piece by piece). It is played once as it should
go, with a snapshot every quarter of a second, and then under each fault:

- through the file layer's seam: creates fail, writes fail, the disk is full;
- with real folders: picture.tmp a folder (it cannot be created), a TEMP the
  player may not write (run as nobody, since root ignores permissions), a
  file size limit that makes a write fail in the middle of a spill, a
  picture.tmp cut short while the slide before waits (the draw's read comes
  short), TEMP and TMP naming missing folders (the player's own TEMP folder
  is made and used), picture.tmp and restore.tmp as symbolic links (never
  followed: the files they name are unchanged).

In every run the show goes on to its normal end. Every snapshot shows a
screen of the run without faults, at rest: never a slide drawn from a store
that holds only part of its picture. The slides that fit the memory are all
shown; those that need the file only when the file works (the short read
may show the part of a slide that was read, never bytes that are not its own).

Usage: temp_faults_test.py FAULT_PLAYER MRQTOOL
"""

import collections
import hashlib
import os
import resource
import shutil
import signal
import sys
import tempfile

from PIL import Image

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reliability_support as support  # noqa: E402
from reliability_support import check  # noqa: E402

# 100000 bytes after the reserve: stream buffer 20000, picture store 60000;
# a 640 x 480 picture takes 153600 bytes, 93600 of them in picture.tmp.
MEMORY = 200000
SLIDE_SECONDS = 3
SNAPSHOT_STEP = 0.25
FILE_LIMIT = 40000  # bytes: the spill's writes fail part of the way
BANNER = 'MRQ 1.0 - samostatny prezentacny modul'


def make_show(folder, mrqtool):
    """The pictures and SHOW.MRQ; returns the slides as (name, big)."""
    # Small ones of pictures of their own: 8-bit PCX, 8-bit GIF, 8-bit
    # palette TIFF, 4-bit BMP.
    small = [support.make_pictures(folder, 160, 120, prefix, seed)[index]
             for prefix, seed, index in (('SA', 1, 2), ('SB', 2, 11), ('SC', 3, 19), ('SD', 4, 27))]
    # Large: 4-bit planes PCX, 24-bit BMP, 8-bit GIF, 1-bit TIFF.
    big = support.make_pictures(folder, 640, 480, 'B', seed=7)
    chosen = [(small[0], False, 1), (big[1], True, 3), (small[1], False, 1), (big[-1], True, 1),
              (small[2], False, 1), (big[11], True, 8), (small[3], False, 1), (big[13], True, 1)]
    # The last slide stays longer: the snapshots end with the show.
    support.make_presentation(mrqtool, os.path.join(folder, 'SHOW.MRQ'), [
        '%s:draw=%d:time=%d:erase=1' % (name, draw, SLIDE_SECONDS + (2 if k == len(chosen) - 1 else 0))
        for k, (name, _, draw) in enumerate(chosen)])
    return [(name, is_big) for name, is_big, _ in chosen]


def write_script(folder, slides):
    # To past the end: the draws of the large pictures take their time too.
    steps = int((len(slides) * (SLIDE_SECONDS + 1) + 2) / SNAPSHOT_STEP)
    path = os.path.join(folder, 'snapshots.txt')
    with open(path, 'w') as script:
        for i in range(1, steps):
            script.write('%.2f snapshot %s\n' % (i * SNAPSHOT_STEP, os.path.join(folder, 'shots', 'shot%03d.png' % i)))
    return path


def screens(folder):
    """The snapshots of the last run in time order, as digests of their pixels."""
    shots = os.path.join(folder, 'shots')
    found = []
    for name in sorted(os.listdir(shots)):
        with Image.open(os.path.join(shots, name)) as image:
            found.append(hashlib.sha1(image.convert('RGB').tobytes()).hexdigest())
    return found


def fresh(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    os.chmod(path, 0o777)


def file_limit():
    resource.setrlimit(resource.RLIMIT_FSIZE, (FILE_LIMIT, FILE_LIMIT))
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # a write past the limit fails instead


def main():
    player, mrqtool = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix='mrq-temp-faults-') as folder:
        os.chmod(folder, 0o755)  # the run as nobody reads the pictures
        slides = make_show(folder, mrqtool)
        script = write_script(folder, slides)
        temp = os.path.join(folder, 'temp')
        shots = os.path.join(folder, 'shots')
        # A copy of the player in a folder of its own, which anyone may run
        # and where it makes its own TEMP folder.
        home = os.path.join(folder, 'bin')
        fresh(home)
        own = os.path.join(home, 'fault_player')
        shutil.copy(player, own)

        def run(name, temp_folder=temp, options=(), player_path=None, **extra):
            fresh(shots)
            result, (report, _) = support.play(player_path or player, folder, 'SHOW.MRQ', temp_folder, MEMORY,
                                               options=options, script=script,
                                               report=os.path.join(folder, 'report-' + name.replace(' ', '-')),
                                               **extra)
            out, err = result.stdout.decode('latin-1'), result.stderr.decode('latin-1')
            check(result.returncode == 0 and BANNER in out, '%s: the show ends normally: exit %d\n%s%s' % (
                name, result.returncode, out, err))
            check(not support.sanitizer_report(err), '%s: sanitizer report\n%s' % (name, err))
            return screens(folder), err, report

        # The run without faults: each slide's screen at rest is one that
        # lasts most of the slide's time (a draw takes up to a second);
        # slide k is the k-th of them.
        fresh(temp)
        clean, err, _ = run('no fault')
        check(' skipped: ' not in err, 'without faults no slide is skipped:\n' + err)
        rest = int((SLIDE_SECONDS - 1.5) / SNAPSHOT_STEP)
        lasting = [digest for digest, count in collections.Counter(clean).items() if count >= rest]
        at_rest = sorted(lasting, key=clean.index)
        check(len(at_rest) == len(slides), 'without faults every slide is seen at rest: %d of %d' % (
            len(at_rest), len(slides)))
        screen_of = dict(zip((name for name, _ in slides), at_rest))
        clean_shots = os.path.join(folder, 'clean-shots')
        shutil.copytree(shots, clean_shots)
        clean_shot_of = {digest: os.path.join(clean_shots, 'shot%03d.png' % (clean.index(digest) + 1))
                         for digest in at_rest}
        small = {screen_of.get(name) for name, is_big in slides if not is_big}
        big = {screen_of.get(name) for name, is_big in slides if is_big}

        def timeline(shown):
            """The snapshots as slide numbers (1-based; ? for a screen not at rest in the run without faults)."""
            number = {digest: str(k + 1) for k, digest in enumerate(at_rest)}
            return ' '.join(number.get(digest, '?') for digest in shown)

        longest_step = int(1 / SNAPSHOT_STEP)  # an erase or a draw between two slides

        def steps_between(shown):
            """Lengths of the runs of snapshots that show no slide at rest."""
            runs, length = [], 0
            for digest in shown + [at_rest[0]]:
                if digest in screen_of.values():
                    if length:
                        runs.append(length)
                    length = 0
                else:
                    length += 1
            return runs

        def named_once(name, err, file_name):
            lines = [line for line in err.splitlines() if 'cannot create the temporary file' in line]
            check(len([line for line in lines if file_name in line]) == 1,
                  '%s: %s named once as a file that cannot be created:\n%s' % (name, file_name, err))

        def expect_small_only(name, shown, err, uncreatable=False):
            print('%-22s %s' % (name + ':', timeline(shown)), flush=True)
            # Between two slides the screen may show a step of an erase or
            # a draw for a moment; a slide drawn from a store that holds
            # only part of it would stay for the slide's time.
            check(max(steps_between(shown), default=0) <= longest_step,
                  '%s: a screen that is no slide of the show stays longer than an erase and a draw' % name)
            check(not (set(shown) & big), '%s: a slide that needs picture.tmp is shown' % name)
            check(small <= set(shown), '%s: not every slide that fits the memory is shown' % name)
            check(err.count(' skipped: ') == len(big), '%s: the slides that need the file are named as skipped:\n%s'
                  % (name, err))
            if uncreatable:
                named_once(name, err, 'picture.tmp')

        faults = 0
        for kind in ('create', 'write', 'full'):
            fresh(temp)
            shown, err, _ = run('seam ' + kind, options=['--dos-fault', kind])
            expect_small_only('seam ' + kind, shown, err, uncreatable=kind == 'create')
            faults += 1

        # picture.tmp that cannot be created: a folder of that name.
        fresh(temp)
        os.mkdir(os.path.join(temp, 'picture.tmp'))
        shown, err, _ = run('picture.tmp a folder')
        expect_small_only('picture.tmp a folder', shown, err, uncreatable=True)
        faults += 1

        # A TEMP the player may not write into, for a player that is not root.
        fresh(temp)
        os.chmod(temp, 0o555)
        # Root writes anywhere: the player runs as nobody then.
        as_nobody = ['setpriv', '--reuid=65534', '--regid=65534', '--clear-groups', '--'] if os.geteuid() == 0 else []
        shown, err, _ = run('read-only TEMP', wrap=as_nobody, player_path=own)
        expect_small_only('read-only TEMP', shown, err, uncreatable=True)
        named_once('read-only TEMP', err, 'restore.tmp')
        check(os.listdir(temp) == [], 'read-only TEMP: nothing appeared in it: %s' % os.listdir(temp))
        faults += 1

        # A write that fails in the middle of a spill.
        fresh(temp)
        shown, err, report = run('file size limit', preexec=file_limit,
                                 options=['--watch', os.path.join(temp, 'picture.tmp')])
        expect_small_only('file size limit', shown, err)
        size = report.get('watched_largest', -1)
        check(0 < size <= FILE_LIMIT, 'file size limit: the spill was cut part of the way: %d bytes' % size)
        faults += 1

        # picture.tmp cut short after the load of a large picture: the draw's
        # read comes short. That slide may show the part that was read; the
        # others are shown as without faults.
        fresh(temp)
        shown, err, report = run('short read', options=['--cut', os.path.join(temp, 'picture.tmp') + ':1000'])
        check(report.get('cut') == 1, 'short read: picture.tmp was cut')
        cut = next(k for k, (name, is_big) in enumerate(slides) if is_big)
        cut_slide = slides[cut][0]
        others = set(at_rest) - {screen_of.get(cut_slide)}
        check(others <= set(shown), 'short read: the other slides are all shown')
        # The snapshots of the cut slide's time: after the slide before it,
        # before the slide after it.
        before, after = at_rest[cut - 1], at_rest[cut + 1]
        first = max(i for i, digest in enumerate(shown) if digest == before) + 1 if before in shown else 0
        last = shown.index(after) if after in shown else len(shown)
        with Image.open(clean_shot_of[screen_of.get(cut_slide)]) as image:
            whole = image.convert('RGB')
        blank_colours = set()
        for i in range(first, last):
            # The cut slide, whole, in part or not at all: a row that is not
            # the slide's own is one colour from end to end (erased), never
            # stale bytes of another part of the store.
            with Image.open(os.path.join(shots, 'shot%03d.png' % (i + 1))) as image:
                seen = image.convert('RGB')
            check(seen.size == whole.size, 'short read: snapshot %d has the size of the slide' % (i + 1))
            stale = []
            for y in range(seen.height):
                row = [seen.getpixel((x, y)) for x in range(seen.width)]
                if row != [whole.getpixel((x, y)) for x in range(whole.width)]:
                    blank_colours.add(row[0])
                    if len(set(row)) != 1:
                        stale.append(y)
            check(not stale, 'short read: snapshot %d rows %s hold bytes that are not the slide\'s' % (
                i + 1, '%d..%d (%d rows)' % (stale[0], stale[-1], len(stale)) if stale else ''))
        check(len(blank_colours) <= 1, 'short read: the rows not drawn are of one colour: %d colours' %
              len(blank_colours))
        print('%-22s %s' % ('short read:', timeline(shown)), flush=True)
        faults += 1

        # TEMP and TMP naming missing folders: the player's own TEMP folder.
        shown, err, _ = run('missing TEMP and TMP', temp_folder=os.path.join(folder, 'no', 'such'),
                            extra_env={'TMP': os.path.join(folder, 'neither')}, player_path=own)
        print('%-22s %s' % ('missing TEMP and TMP:', timeline(shown)), flush=True)
        check(set(at_rest) <= set(shown) and max(steps_between(shown), default=0) <= longest_step and
              ' skipped: ' not in err,
              'missing TEMP and TMP: every slide shown, through the program\'s own TEMP folder:\n' + err)
        check(os.path.isdir(os.path.join(home, 'TEMP')), 'missing TEMP and TMP: the program\'s TEMP folder is made')
        faults += 1

        # Symbolic links in the place of the temporary files.
        fresh(temp)
        victims = {}
        for link in ('picture.tmp', 'restore.tmp'):
            target = os.path.join(folder, 'victim-' + link)
            with open(target, 'wb') as f:
                f.write(b'not the player\'s ' * 100)
            victims[target] = open(target, 'rb').read()
            os.symlink(target, os.path.join(temp, link))
        shown, err, _ = run('symbolic links')
        expect_small_only('symbolic links', shown, err, uncreatable=True)
        named_once('symbolic links', err, 'restore.tmp')
        for target, content in victims.items():
            check(open(target, 'rb').read() == content, 'symbolic links: %s changed' % target)
        for link in ('picture.tmp', 'restore.tmp'):
            # The player may remove its names at the end; it never puts a file of its own in their place.
            place = os.path.join(temp, link)
            check(os.path.islink(place) or not os.path.exists(place), 'symbolic links: %s is not the link' % link)
        faults += 2

        support.finish('%d slides (%d larger than the store\'s memory), %d temporary-folder faults, %d snapshots a run'
                       % (len(slides), len(big), faults, len(clean)))


if __name__ == '__main__':
    main()
