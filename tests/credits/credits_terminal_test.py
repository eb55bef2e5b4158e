#!/usr/bin/env python3
"""credits end to end in a real terminal (tmux), and with stdout that is no
terminal. Usage: credits_terminal_test.py PATH_OF_CREDITS [unittest args]"""

import os
import re
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "platform"))
from tmux_terminal import TmuxTerminal  # noqa: E402

CREDITS = None
FIRST = " " * 23 + "SPOUSTIM HRU SAM V TEMNOTE"
SECOND = " " * 16 + "KTEROU NAPROGRAMOVAL ROBO TVURCE VELIKAN NASI DOBY"
# Read what was typed ahead once the program has ended.
READ_TYPED = "stty raw -echo; timeout --foreground 1 dd bs=1 count=3 of=%s 2>/dev/null; stty sane;"


class CreditsTerminalTest(unittest.TestCase):
    def setUp(self):
        self.terminal = TmuxTerminal("credits-" + self._testMethodName)
        self.typed = os.path.join(self.terminal.folder, "typed")

    def tearDown(self):
        self.terminal.close()

    def read_typed(self):
        with open(self.typed, "rb") as f:
            return f.read()

    def test_lines_at_their_places(self):
        self.terminal.start([CREDITS], {"MRQ_CLOCK": "virtual"})
        self.assertEqual(self.terminal.wait_exit(), 0)
        text = self.terminal.text()
        self.assertEqual(text, [""] * 10 + [FIRST, SECOND] + [""] * 13)
        self.assertEqual(self.terminal.cursor(), (68, 12))
        cells = self.terminal.cells()
        for column, row in ((24, 11), (49, 11), (17, 12), (66, 12)):
            self.assertEqual(cells[row - 1][column - 1].attribute(), 0x07)

    def test_real_clock_run_lasts_17_seconds_and_reads_no_key(self):
        self.terminal.start([CREDITS], {"MRQ_CLOCK": "real"}, after=READ_TYPED % self.typed)
        self.assertTrue(self.terminal.wait_for_text("SPOUSTIM"))
        self.terminal.keys("a", "b", "c")
        time.sleep(0.5)
        # Not echoed, and the run goes on.
        self.assertTrue(self.terminal.running())
        self.assertEqual(self.terminal.text()[:10], [""] * 10)
        self.assertEqual(self.terminal.wait_exit(30), 0)
        self.assertGreater(self.terminal.elapsed, 17 * 0.95)
        self.assertLess(self.terminal.elapsed, 17 * 1.05)
        self.assertEqual(self.terminal.text()[10:12], [FIRST, SECOND])
        # The keys stay for whatever runs next.
        self.assertEqual(self.read_typed(), b"abc")

    def test_ctrl_c_mid_run(self):
        self.terminal.start([CREDITS], {"MRQ_CLOCK": "real"}, after=READ_TYPED % self.typed)
        self.assertTrue(self.terminal.wait_for_text("SPOUSTIM H"))
        self.terminal.keys("x", "y", "z", "C-c")
        self.assertEqual(self.terminal.wait_exit(5), 255)
        text = self.terminal.text()
        # The next character is written, then ^C and a line break.
        self.assertRegex(text[10], r"^ {23}SPOUSTIM H[A-Z ]*\^C$")
        self.assertTrue(FIRST.startswith(text[10][:-2]))
        self.assertEqual(self.terminal.cursor(), (1, 12))
        self.assertEqual(text[11:], [""] * 14)
        # The keyboard was emptied.
        self.assertEqual(self.read_typed(), b"")

    def test_plain_output(self):
        env = dict(os.environ, MRQ_CLOCK="virtual", MRQ_VIDEO="headless")
        run = subprocess.run([CREDITS], stdin=subprocess.DEVNULL, env=env, capture_output=True, timeout=30)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout.decode(), "\n" * 10 + FIRST + "\n" + SECOND + "\n")

    def test_interrupt_with_plain_output(self):
        env = dict(os.environ, MRQ_CLOCK="real", MRQ_VIDEO="headless")
        process = subprocess.Popen([CREDITS], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, env=env)
        time.sleep(1.0)
        process.send_signal(2)
        out, _ = process.communicate(timeout=10)
        self.assertEqual(process.returncode, 255)
        lines = out.decode().split("\n")
        self.assertEqual(lines[:10], [""] * 10)
        self.assertTrue(re.match(r"^ {23}SPOUSTIM[A-Z ]*\^C$", lines[10]), lines[10])
        self.assertEqual(lines[11:], [""])


if __name__ == "__main__":
    CREDITS = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
