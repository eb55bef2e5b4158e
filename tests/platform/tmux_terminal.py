"""A program run in a real terminal: a detached tmux session of 80 x 25 on a
socket of its own, with keys sent to it and its screen read back with colours."""

import os
import re
import shlex
import shutil
import subprocess
import tempfile
import time
import uuid

# PC colour number of each ANSI colour (ANSI red, green, blue order to the
# PC's blue, green, red bits).
PC_COLOUR = [0, 4, 2, 6, 1, 5, 3, 7]


class Cell:
    def __init__(self, char, fg, bg, blink):
        self.char, self.fg, self.bg, self.blink = char, fg, bg, blink

    def attribute(self):
        """The PC attribute the cell shows; None where a colour is the terminal's default."""
        if self.fg is None or self.bg is None:
            return None
        return (0x80 if self.blink else 0) | (self.bg << 4) | self.fg


def parse_screen(text):
    """Rows of Cells from the output of capture-pane -e (SGR sequences kept)."""
    rows = []
    fg = bg = None
    blink = False
    for line in text.split("\n"):  # the colours go on from one line to the next
        cells = []
        for token in re.findall(r"\x1b\[[0-9;]*m|[^\x1b]", line):
            if not token.startswith("\x1b"):
                cells.append(Cell(token, fg, bg, blink))
                continue
            codes = [int(c) if c else 0 for c in token[2:-1].split(";")]
            for code in codes:
                if code == 0:
                    fg = bg = None
                    blink = False
                elif code == 5:
                    blink = True
                elif code == 25:
                    blink = False
                elif 30 <= code <= 37:
                    fg = PC_COLOUR[code - 30]
                elif code == 39:
                    fg = None
                elif 40 <= code <= 47:
                    bg = PC_COLOUR[code - 40]
                elif code == 49:
                    bg = None
                elif 90 <= code <= 97:
                    fg = PC_COLOUR[code - 90] | 8
                elif 100 <= code <= 107:
                    bg = PC_COLOUR[code - 100] | 8
        rows.append(cells)
    return rows


class TmuxTerminal:
    def __init__(self, name):
        # A socket of its own for every terminal: a server being killed by an
        # earlier terminal of the same test must not take the new session.
        self.socket = "mrq-%s-%d-%s" % (name, os.getpid(), uuid.uuid4().hex[:8])
        self.folder = tempfile.mkdtemp(prefix="mrq-tmux-")
        self.exit_file = os.path.join(self.folder, "exit")
        self.pid_file = os.path.join(self.folder, "pid")
        self.elapsed = None

    def tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null"] + list(args),
                              check=check, capture_output=True, text=True)

    def start(self, argv, env=None, after="", stderr=None):
        """Runs argv in the terminal; its exit code and running time are written to
        a file. after: shell commands run in the terminal once the program has
        ended; stderr: a file for the program's stderr instead of the terminal."""
        variables = {"MRQ_VIDEO": "headless"}
        variables.update(env or {})
        # The program takes over the process of a shell that notes its id.
        command = "sh -c %s sh env %s %s" % (
            shlex.quote('echo $$ > %s; exec "$@"' % shlex.quote(self.pid_file)),
            " ".join("%s=%s" % (k, shlex.quote(v)) for k, v in variables.items()),
            " ".join(shlex.quote(a) for a in argv))
        if stderr:
            command += " 2>" + shlex.quote(stderr)
        # The shell outlives a Ctrl-C that ends the program: it catches SIGINT
        # with a handler of its own, which the program does not inherit.
        script = ("trap : INT; start=$(date +%%s.%%N); %s; code=$?; end=$(date +%%s.%%N); %s "
                  "echo \"$code $start $end\" > %s.part; mv %s.part %s; exec sleep 600"
                  % (command, after, self.exit_file, self.exit_file, self.exit_file))
        # A loaded machine can refuse the first server start: try again.
        for attempt in range(3):
            started = self.tmux("new-session", "-d", "-x", "80", "-y", "25", "-s", "main", "sh", "-c", script,
                                check=attempt == 2)
            if started.returncode == 0:
                break
            time.sleep(0.5)

    def pid(self):
        with open(self.pid_file) as f:
            return int(f.read())

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "main", *keys)

    def text(self):
        """The screen as 25 lines of text, trailing blanks removed."""
        return self.tmux("capture-pane", "-p", "-t", "main").stdout.split("\n")[:25]

    def cells(self):
        return parse_screen(self.tmux("capture-pane", "-p", "-e", "-t", "main").stdout)[:25]

    def cursor(self):
        """Cursor column and row counted from 1."""
        out = self.tmux("display-message", "-p", "-t", "main", "#{cursor_x} #{cursor_y}").stdout.split()
        return int(out[0]) + 1, int(out[1]) + 1

    def wait_for_text(self, text, timeout=10.0):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if any(text in line for line in self.text()):
                return True
            time.sleep(0.05)
        return False

    def running(self):
        return not os.path.exists(self.exit_file)

    def wait_exit(self, timeout=30.0):
        """The program's exit code, or None when it has not ended in time; elapsed
        is then the program's running time in seconds."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            if os.path.exists(self.exit_file):
                with open(self.exit_file) as f:
                    code, start, end = f.read().split()
                self.elapsed = float(end) - float(start)
                return int(code)
            time.sleep(0.05)
        return None

    def close(self):
        self.tmux("kill-server", check=False)
        shutil.rmtree(self.folder, ignore_errors=True)
