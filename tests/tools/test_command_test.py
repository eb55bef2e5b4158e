#!/usr/bin/python3
"""Checks that the test command's configure step builds the tests whatever
configured the tree before, and that ctest as the command runs it fails on a
tree without tests.

A tree configured as an older demo command did (MRQ_TESTS=OFF, no -Werror)
has no test, and `ctest --no-tests=error` fails on it; after the test
command's configure step (mrq_configure_tests of scripts/packages.sh) the
same tree has the tests and -Werror on.

Usage: test_command_test.py SOURCE_FOLDER
"""

import os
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


def main():
    source = sys.argv[1]
    with tempfile.TemporaryDirectory() as temp:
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
