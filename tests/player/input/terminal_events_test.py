#!/usr/bin/env python3
"""Keys typed in a real terminal (tmux) reach input_events, headless, as the
same key codes as the same keys pressed in the window (window_events_test.py):
the cursor block as its grey keys, with Shift, Ctrl and Alt held around them,
in the xterm forms tmux sends and the Linux console's forms."""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "platform"))
from tmux_terminal import TmuxTerminal  # noqa: E402

# tmux key names (or literal bytes) and the key code the player sees.
CASES = [
    ("Enter", 13), ("F1", 315), ("S-F1", 340), ("M-F1", -360), ("C-a", -1), ("y", 121),
    ("M-b", -48),
    ("Down", 1080), ("S-Down", -1080), ("C-Down", -1145), ("Up", 1072), ("Left", 1075), ("Right", 1077),
    ("Home", 1071), ("End", 1079), ("PPage", 1073), ("NPage", 1081), ("IC", 1082), ("DC", 1083),
    ("F12", 390), ("BTab", 271),
    # xterm's application cursor mode and a modifier parameter
    (b"\x1bOB", 1080), (b"\x1b[1;5B", -1145), (b"\x1b[1;3A", -408),
    # the Linux console: F1, and Shift-F3 sent as its F13
    (b"\x1b[[A", 315), (b"\x1b[25~", 342),
]


def main():
    program = sys.argv[1]
    folder = tempfile.mkdtemp(prefix="mrq-keys-")
    out = os.path.join(folder, "events.txt")
    terminal = TmuxTerminal("keys")
    try:
        # stdin is the terminal, the events go to a file.
        terminal.start(["sh", "-c", 'exec "$0" > "$1"', program, out], env={"MRQ_CLOCK": "real"})
        deadline = time.time() + 20
        while time.time() < deadline and not (os.path.exists(out) and "ready" in open(out).read()):
            time.sleep(0.05)
        for key, _ in CASES:
            if isinstance(key, bytes):
                terminal.keys("-l", key.decode("latin-1"))
            else:
                terminal.keys(key)
            time.sleep(0.15)  # more than the wait for the rest of a lone Esc
        terminal.keys("Escape")
        code = terminal.wait_exit(20)
        got = open(out).read().split("\n") if os.path.exists(out) else []
    finally:
        terminal.close()
    expected = ["ready"] + ["key %d" % value for _, value in CASES] + ["key 27", ""]
    if code != 0 or got != expected:
        print("exit code:", code)
        for (key, value), line in zip([("", "ready")] + CASES, got):
            mark = "" if line == ("key %d" % value if key else "ready") else "   <- expected %s" % value
            print(repr(key), line, mark)
        print("expected:", expected)
        print("got:     ", got)
        return 1
    print("terminal keys as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
