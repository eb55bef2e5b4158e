#!/usr/bin/env python3
"""setup end to end: in a real terminal (tmux), and with stdin and stdout that
are no terminal. Usage: setup_terminal_test.py PATH_OF_SETUP [unittest args]"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "platform"))
from tmux_terminal import TmuxTerminal  # noqa: E402

SETUP = None
VGA_LINE = b"Tento soubor obsahuje dulezite inforamce o VGA !!!!!!!!!!!!!!\r\n"
MARKERS = ["mid.cfg"] + ["mid%d.cfg" % k for k in range(2, 8)]
QUESTION = " Chces spustit hru ve VGA grafice ?"
CHOICES = "           (ANO/NE)"
TILDES = "            ~   ~"


class SetupTerminalTest(unittest.TestCase):
    def setUp(self):
        self.drive = tempfile.mkdtemp(prefix="mrq-setup-")
        self.folder = os.path.join(self.drive, "hry", "kbx", "moth", "setup")
        os.makedirs(self.folder)
        self.err = os.path.join(self.drive, "stderr")
        self.terminal = None

    def tearDown(self):
        if self.terminal:
            self.terminal.close()
        shutil.rmtree(self.drive)

    def write(self, name, data):
        with open(os.path.join(self.folder, name), "wb") as f:
            f.write(data)

    def read(self, name):
        with open(os.path.join(self.folder, name), "rb") as f:
            return f.read()

    def files(self):
        return sorted(os.listdir(self.folder))

    def start(self, clock="virtual"):
        if self.terminal:
            self.terminal.close()
        self.terminal = TmuxTerminal("setup-" + self._testMethodName)
        # The terminal's modes once the program has ended.
        self.modes = os.path.join(self.drive, "modes")
        self.terminal.start([SETUP], {"MRQ_DRIVE_C": self.drive, "MRQ_CLOCK": clock}, stderr=self.err,
                            after="stty -a > %s;" % self.modes)

    def assert_terminal_restored(self):
        with open(self.modes) as f:
            flags = f.read().split()
        for flag in ("icanon", "echo", "icrnl", "ixon", "isig"):
            self.assertIn(flag, flags)

    def run_answering(self, *keys, clock="virtual"):
        """Starts setup, waits for its question and answers it; the exit code."""
        self.start(clock)
        self.assertTrue(self.terminal.wait_for_text("(ANO/NE)"), self.terminal.text())
        self.terminal.keys(*keys)
        return self.terminal.wait_exit()

    def assert_files(self, counter, marker, yes):
        expected = {"vyber.cfg", "vga2.cfg"} | ({marker} if marker else set()) | (set() if yes else {"vga.cfg"})
        self.assertEqual(self.files(), sorted(expected))
        self.assertEqual(self.read("vyber.cfg"), counter)
        if marker:
            self.assertEqual(self.read(marker), b"")
        if not yes:
            self.assertEqual(self.read("vga.cfg"), VGA_LINE)
        self.assertEqual(self.read("vga2.cfg"), b"ano\r\n" if yes else b"ne\r\n")

    def test_counter_2_gives_3_and_only_mid4_with_the_question_in_its_colours(self):
        self.write("vyber.cfg", b" 2 \r\n")
        for name in ("mid.cfg", "mid5.cfg"):
            self.write(name, b"")
        self.start()
        self.assertTrue(self.terminal.wait_for_text("(ANO/NE)"))
        time.sleep(0.2)
        text = self.terminal.text()
        self.assertEqual(text[:9], [""] * 5 + [QUESTION, CHOICES, TILDES, ""])
        self.assertEqual(self.terminal.cursor(), (1, 9))
        cells = self.terminal.cells()
        attributes = {
            (2, 6): 0x07, (12, 7): 0x07, (13, 7): 0x01, (14, 7): 0x01, (15, 7): 0x01, (16, 7): 0x07,
            (17, 7): 0x02, (18, 7): 0x02, (19, 7): 0x07, (13, 8): 0x85, (17, 8): 0x8C,
        }
        for (column, row), attribute in attributes.items():
            cell = cells[row - 1][column - 1]
            self.assertEqual(cell.attribute(), attribute, "%r at %d,%d" % (cell.char, column, row))
        self.terminal.keys("a")
        self.assertEqual(self.terminal.wait_exit(), 0)
        self.assert_files(b" 3 \r\n", "mid4.cfg", yes=True)
        self.assert_terminal_restored()
        # The screen is left as it was.
        self.assertEqual(self.terminal.text()[:9], [""] * 5 + [QUESTION, CHOICES, TILDES, ""])

    def test_counter_6_gives_0_and_no_writes_vga_cfg_in_real_time(self):
        self.write("vyber.cfg", b" 6 \r\n")
        self.assertEqual(self.run_answering("n", clock="real"), 0)
        self.assert_files(b" 0 \r\n", "mid.cfg", yes=False)
        # One second to the choices, then the tones of 2, 2 and 10 ticks with
        # two half-second pauses between them.
        self.assertGreater(self.terminal.elapsed, 2.7)

    def test_counter_9_gives_10_and_no_marker(self):
        self.write("vyber.cfg", b" 9 \r\n")
        self.assertEqual(self.run_answering("A"), 0)
        self.assert_files(b" 10 \r\n", None, yes=True)

    def test_yes_twice(self):
        self.write("vyber.cfg", b" 0 \r\n")
        self.write("vga.cfg", VGA_LINE)
        self.assertEqual(self.run_answering("a"), 0)
        self.assertEqual(self.run_answering("a"), 0)
        self.assert_files(b" 2 \r\n", "mid3.cfg", yes=True)

    def test_other_keys_change_nothing(self):
        self.write("vyber.cfg", b" 3 \r\n")
        self.start()
        self.assertTrue(self.terminal.wait_for_text("(ANO/NE)"))
        for key in ("x", "Enter", "Up", "F7", "Escape", "C-F4", "Space", "Left"):
            self.terminal.keys(key)
        time.sleep(0.5)
        self.assertTrue(self.terminal.running())
        self.assertEqual(self.terminal.text()[:9], [""] * 5 + [QUESTION, CHOICES, TILDES, ""])
        self.assertNotIn("vga2.cfg", self.files())
        self.terminal.keys("N")
        self.assertEqual(self.terminal.wait_exit(), 0)
        self.assert_files(b" 4 \r\n", "mid5.cfg", yes=False)

    def test_missing_counter_file_is_reported_before_the_screen(self):
        for name in ("mid.cfg", "mid3.cfg", "mid7.cfg"):
            self.write(name, b"")
        self.start()
        self.assertEqual(self.terminal.wait_exit(), 1)
        with open(self.err) as f:
            report = f.read()
        self.assertEqual(report.count("\n"), 1)
        self.assertIn("vyber.cfg", report)
        self.assertIn("file not found", report)
        self.assertEqual(self.files(), [])
        self.assertEqual(self.terminal.text(), [""] * 25)

    def test_ctrl_c_in_the_key_wait_ends_with_255(self):
        self.write("vyber.cfg", b" 1 \r\n")
        self.start()
        self.assertTrue(self.terminal.wait_for_text("(ANO/NE)"))
        self.terminal.keys("C-c")
        self.assertEqual(self.terminal.wait_exit(), 255)
        self.assertEqual(self.terminal.text()[8], "^C")
        self.assertNotIn("vga2.cfg", self.files())
        self.assert_terminal_restored()

    def test_termination_signals_restore_the_terminal(self):
        for number in (signal.SIGTERM, signal.SIGHUP):
            self.write("vyber.cfg", b" 1 \r\n")
            self.start()
            self.assertTrue(self.terminal.wait_for_text("(ANO/NE)"))
            os.kill(self.terminal.pid(), number)
            self.assertEqual(self.terminal.wait_exit(), 128 + number)
            self.assert_terminal_restored()

    def test_keys_from_stdin_and_plain_output(self):
        self.write("vyber.cfg", b" 2 \r\n")
        env = dict(os.environ, MRQ_DRIVE_C=self.drive, MRQ_CLOCK="virtual", MRQ_VIDEO="headless")
        run = subprocess.run([SETUP], input=b"x\n\x1b[Aa", env=env, capture_output=True, timeout=30)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout.decode(), "\n" * 5 + "\n".join([QUESTION, CHOICES, TILDES]) + "\n")
        self.assert_files(b" 3 \r\n", "mid4.cfg", yes=True)

        # Input that ends before an answer ends the program.
        run = subprocess.run([SETUP], input=b"x", env=env, capture_output=True, timeout=30)
        self.assertEqual(run.returncode, 255)
        self.assertIn(b"standard input ended", run.stderr)
        self.assertEqual(self.read("vyber.cfg"), b" 4 \r\n")
        self.assertEqual(self.read("vga2.cfg"), b"ano\r\n")


if __name__ == "__main__":
    SETUP = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
