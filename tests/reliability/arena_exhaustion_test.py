#!/usr/bin/python3
"""The player while its arena refuses one allocation, at every allocation of
a run in turn.

A presentation of one picture of every format and depth (and two larger
than the picture store's memory, which spill into picture.tmp), with every
draw and erase effect, is played once with nothing refused to count the
allocations the run asks for. Then it is played again once for each N from 1
to that count with the N-th allocation refused. Each run must end in one of
the player's ways: the stream buffer's or the restore store's message with
exit code 1, the presentation's usage message when a slide node is refused,
or the normal end with at most the one slide whose picture could not be
loaded named as skipped (the next one plays). No run may crash or draw a
sanitizer report (in a sanitizer build), and at a normal end all of the
arena is free again.

Usage: arena_exhaustion_test.py FAULT_PLAYER MRQTOOL
"""

import concurrent.futures
import os
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reliability_support as support  # noqa: E402
from reliability_support import check  # noqa: E402

# 250000 bytes after the reserve: stream buffer 32000, picture store 96000,
# restore store 32000.
MEMORY = 260000
STREAM_MESSAGE = 'Nedostatek mista v pameti pro Stream, konec programu.'
RESTORE_MESSAGE = 'Nedostatek mista v pameti pro Obnovu, konec programu.'
USAGE_MESSAGE = 'Nekorektni datovy soubor prezentace !'
BANNER = 'MRQ 1.0 - samostatny prezentacny modul'


def outcome(result):
    """The kind of end of a run, or None when it is none of the player's."""
    out = result.stdout.decode('latin-1')
    err = result.stderr.decode('latin-1')
    if result.returncode == 1 and STREAM_MESSAGE in out:
        return 'stream buffer message'
    if result.returncode == 1 and RESTORE_MESSAGE in out:
        return 'restore store message'
    if result.returncode == 0 and USAGE_MESSAGE in out and 'not enough memory for its slides' in err:
        return 'usage message'
    if result.returncode == 0 and BANNER in out and STREAM_MESSAGE not in out and USAGE_MESSAGE not in out:
        # The slide whose picture could not be loaded is skipped; the next
        # one plays.
        skipped = err.count(' skipped: ')
        return 'normal end, %d slide(s) skipped' % skipped if skipped <= 1 else None
    return None


def main():
    player, mrqtool = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix='mrq-arena-') as folder:
        temp = os.path.join(folder, 'temp')
        os.mkdir(temp)
        names = support.make_pictures(folder, 97, 61, 'P')
        big = support.make_pictures(folder, 640, 400, 'B')
        names += [big[1], big[9]]  # 4-bit planes PCX, 8-bit GIF: 128000 store bytes each
        slides = ['%s:draw=%d:time=0:erase=%d' % (name, 1 + i % 12, 1 + (i * 5) % 12) for i, name in enumerate(names)]
        presentation = os.path.join(folder, 'SHOW.MRQ')
        support.make_presentation(mrqtool, presentation, slides)

        result, (report, _) = support.play(player, folder, 'SHOW.MRQ', temp, MEMORY)
        err = result.stderr.decode('latin-1')
        check(result.returncode == 0 and ' skipped: ' not in err,
              'the run without a refusal shows every slide: exit %d, %s' % (result.returncode, err))
        check(report.get('free') == MEMORY, 'the run without a refusal frees the whole arena: %s' % report)
        total = report.get('allocations', 0)
        check(total > len(names), 'the run asks for allocations: %d' % total)

        def refused(n):
            # Each run has a temporary folder and a report of its own, so
            # that the runs can go side by side.
            run_temp = os.path.join(folder, 'temp%d' % n)
            os.mkdir(run_temp)
            return support.play(player, folder, 'SHOW.MRQ', run_temp, MEMORY, ['--refuse-allocation', str(n)],
                                report=os.path.join(folder, 'report%d.txt' % n))

        with concurrent.futures.ThreadPoolExecutor(len(os.sched_getaffinity(0))) as pool:
            runs = list(pool.map(refused, range(1, total + 1)))
        ends = {}
        for n, (result, (report, _)) in enumerate(runs, 1):
            err = result.stderr.decode('latin-1')
            kind = outcome(result)
            check(kind is not None, 'allocation %d refused: an end of no known kind: exit %d\n%s%s' % (
                n, result.returncode, result.stdout.decode('latin-1'), err))
            check(not support.sanitizer_report(err), 'allocation %d refused: sanitizer report\n%s' % (n, err))
            check(report.get('allocations', 0) >= n, 'allocation %d refused: the run did not get there' % n)
            if kind is not None and kind.startswith('normal end'):
                check(report.get('free') == MEMORY and report.get('largest') == MEMORY,
                      'allocation %d refused: the arena is not all free at the normal end: %s' % (n, report))
            ends.setdefault(kind, []).append(n)
        for kind, runs in sorted(ends.items(), key=lambda item: str(item[0])):
            print('%-36s %4d run(s), allocations %s' % (kind, len(runs), runs if len(runs) < 12 else
                                                         '%d..%d' % (runs[0], runs[-1])))
        support.finish('%d slides, %d allocations, each refused once' % (len(names), total))


if __name__ == '__main__':
    main()
