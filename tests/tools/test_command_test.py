#!/usr/bin/python3
"""Checks that the test command's configure step builds the tests whatever
configured the tree before, and that ctest as the command runs it fails on a
tree without tests; that its stages all run and are summed up; and that the
tests need nothing outside the repository: no file names a folder beside
it, and each script that reads the picture corpus fails, naming what is
missing, when the corpus is not there.

A tree configured as an older demo command did (MRQ_TESTS=OFF, no -Werror)
has no test, and `ctest --no-tests=error` fails on it; after the test
command's configure step (mrq_configure_tests of scripts/packages.sh) the
same tree has the tests and -Werror on.

Usage: test_command_test.py SOURCE_FOLDER
"""

import os
import re
import subprocess
import sys
import tempfile

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def cache_value(build, name):
    with open(os.path.join(build, 'CMakeCache.txt')) as f:
        for line in f:
            if line.startswith(name + ':'):
                return line.strip().split('=', 1)[1]
    return None


def check_nothing_outside(source):
    """No file of the repository names the folder beside it: the tests read
    their pictures from tests/corpus."""
    outside = re.compile(r'\.\./' + 'shared|' + 'shared/' + 'corpus')
    listed = subprocess.run(['git', '-C', source, 'ls-files', '-z'], capture_output=True)
    if listed.returncode == 0:
        names = [name for name in listed.stdout.decode().split('\0') if name]
    else:  # not a git checkout: every file but the build folders
        names = [os.path.relpath(os.path.join(root, name), source) for root, folders, files in os.walk(source)
                 for name in files if not root.startswith(os.path.join(source, 'build'))]
    check(len(names) > 100, 'only %d files found in %s' % (len(names), source))
    naming = []
    for name in names:
        path = os.path.join(source, name)
        if os.path.isfile(path) and not name.startswith('tests/corpus/'):
            with open(path, 'rb') as f:
                if outside.search(f.read().decode('utf-8', 'replace')):
                    naming.append(name)
    check(not naming, 'files that name a folder outside the repository: %s' % naming)
    check(os.path.isfile(os.path.join(source, 'tests', 'corpus', 'hopper.bmp')), 'tests/corpus has no hopper.bmp')


def check_missing_corpus_fails(source, temp):
    """The scripts that read the corpus, given a folder that is not there,
    fail and name it (they stop before they run any program)."""
    missing = os.path.join(temp, 'no-corpus')
    scripts = [
        ['tests/tools/pcx_render_test.py', 'mrqtool', missing],
        ['tests/player/pictures/formats/formats_render_test.py', 'mrqtool', missing],
        ['tests/tools/prepare/prepare_test.py', 'mrqtool', 'mrq', missing],
        ['tests/editor/editor_window_test.py', 'bin', missing],
    ]
    for script in scripts:
        result = subprocess.run([sys.executable, os.path.join(source, script[0])] + script[1:],
                                capture_output=True, text=True, env=dict(os.environ, DISPLAY=':99'))
        output = result.stdout + result.stderr
        check(result.returncode not in (0, 77) and missing in output and 'missing' in output and 'skip' not in output,
              '%s with a missing corpus: exit %d, %r' % (script[0], result.returncode, result.stdout[-300:]))


def check_stages(source):
    """Every stage runs after a failing one; each gets its line, with ctest's
    counts where it has them, and the total comes last in its plain form."""
    stages = r"""
        source scripts/test-stages.sh
        stage "one ctest" printf '50%% tests passed, 2 tests failed out of 4\n'
        stage "plain" false
        stage "two ctest" bash -c 'echo "100% tests passed, 0 tests failed out of 6"; exit 8'
        stage "last" true
        stage_summary
    """
    result = subprocess.run(['bash', '-c', stages], cwd=source, capture_output=True, text=True)
    lines = [re.sub(r' \(\d+ s\)$', '', line) for line in result.stdout.splitlines() if line.startswith('run-tests: ')
             and not line.startswith('run-tests: stage ')]
    check(lines == ['run-tests: one ctest: 2 passed, 2 failed',
                    'run-tests: plain: failed (exit 1; its output is above)',
                    'run-tests: two ctest: 6 passed, 0 failed, and the stage failed (exit 8)',
                    'run-tests: last: passed'], 'stage lines: %r' % result.stdout)
    check(result.stdout.splitlines()[-1:] == ['9 passed, 4 failed'], 'stage total: %r' % result.stdout)
    check(result.returncode != 0, 'failing stages and still exit 0')
    passing = subprocess.run(['bash', '-c', 'source scripts/test-stages.sh; stage "only" true; stage_summary'],
                             cwd=source, capture_output=True, text=True)
    check(passing.returncode == 0 and passing.stdout.splitlines()[-1:] == ['1 passed, 0 failed'],
          'a passing stage: %d %r' % (passing.returncode, passing.stdout))


def main():
    source = sys.argv[1]
    check_nothing_outside(source)
    check_stages(source)
    with tempfile.TemporaryDirectory() as temp:
        check_missing_corpus_fails(source, temp)
        build = os.path.join(temp, 'build')
        first = subprocess.run(['cmake', '-S', source, '-B', build, '-G', 'Ninja', '-DMRQ_TESTS=OFF',
                                '-DCMAKE_BUILD_TYPE=Release'], capture_output=True, text=True)
        check(first.returncode == 0, 'configure without tests: %s' % first.stderr)
        empty = subprocess.run(['ctest', '--test-dir', build, '--no-tests=error'], capture_output=True, text=True)
        check(empty.returncode != 0, 'ctest found no test and still passed: %s' % empty.stdout)

        step = subprocess.run(['bash', '-c', 'source scripts/packages.sh && mrq_configure_tests "$0"', build],
                              cwd=source, capture_output=True, text=True)
        check(step.returncode == 0, 'the test command\'s configure: %s' % step.stderr)
        check(cache_value(build, 'MRQ_TESTS') == 'ON', 'MRQ_TESTS is %r' % cache_value(build, 'MRQ_TESTS'))
        check(cache_value(build, 'MRQ_WERROR') == 'ON', 'MRQ_WERROR is %r' % cache_value(build, 'MRQ_WERROR'))
        check(cache_value(build, 'CMAKE_BUILD_TYPE') == 'RelWithDebInfo',
              'build type %r' % cache_value(build, 'CMAKE_BUILD_TYPE'))
        listed = subprocess.run(['ctest', '--test-dir', build, '-N', '--no-tests=error'], capture_output=True,
                                text=True)
        check(listed.returncode == 0 and 'folder_layers' in listed.stdout, 'tests after the configure: %s' % listed.stdout)

    for failure in failures:
        print('FAIL', failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
