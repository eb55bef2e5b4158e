#!/usr/bin/env python3
"""Real key and mouse events sent to the input_events window on an X server
(run under xvfb-run): the key codes and mouse actions the player sees must be
those of the US keys pressed. Exit 77 (skipped) when no window can be opened."""
import os
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "platform"))
from x_window import find_window, xdotool  # noqa: E402

SKIP = 77


def fold(lines):
    """Runs of equal lines folded into 'LINE xN' (N at most 3)."""
    folded, counts = [], []
    for line in lines:
        if folded and folded[-1] == line:
            counts[-1] += 1
        else:
            folded.append(line)
            counts.append(1)
    return [line + (" x%d" % min(count, 3) if count > 1 else "") for line, count in zip(folded, counts)]


def main():
    program = sys.argv[1]
    if "DISPLAY" not in os.environ:
        print("skipped: no X display")
        return SKIP
    env = dict(os.environ, MRQ_VIDEO="window", MRQ_CLOCK="real", MRQ_SCALE="2", SDL_VIDEODRIVER="x11")
    child = subprocess.Popen([program], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)
    lines = []
    ready = threading.Event()

    def read():
        for line in child.stdout:
            lines.append(line.rstrip("\n"))
            if line.startswith("ready"):
                ready.set()

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    if not ready.wait(20):
        child.kill()
        print("input_events did not start:", child.stderr.read())
        return 1
    window = find_window(child, 10)
    if window is None:
        child.kill()
        errors = child.stderr.read()
        if "running without one" in errors:
            print("skipped: the window could not be opened:", errors)
            return SKIP
        print("input_events showed no window:", errors)
        return 1
    xdotool("windowfocus", "--sync", window)
    time.sleep(0.3)

    def keys(*names):
        for name in names:
            xdotool("key", name)
            time.sleep(0.1)

    def held(modifier, key):
        # The modifier stays down around the key, as a person types it.
        xdotool("keydown", modifier)
        time.sleep(0.1)
        xdotool("key", key)
        time.sleep(0.1)
        xdotool("keyup", modifier)
        time.sleep(0.1)

    keys("Return", "F1")
    held("shift", "F1")
    held("alt", "F1")
    held("ctrl", "a")
    keys("KP_Home", "Down")  # keypad 7 with Num Lock on, the cursor-block Down
    held("alt", "b")
    held("shift", "Down")
    keys("y", "z", "bracketleft")  # US positions, whatever the layout
    xdotool("keydown", "Shift_L")
    time.sleep(0.2)
    xdotool("keyup", "Shift_L")
    time.sleep(0.2)
    # The window shows the 640 x 480 screen at scale 2.
    xdotool("mousemove", "--window", window, "200", "100")
    time.sleep(0.1)
    xdotool("mousedown", "1")
    time.sleep(0.2)
    xdotool("mouseup", "1")
    time.sleep(0.2)
    keys("Escape")
    try:
        child.wait(20)
    except subprocess.TimeoutExpired:
        child.kill()
        print("input_events did not end on Esc")
        return 1
    reader.join(5)
    got = fold(lines)
    expected = ["ready", "key 13", "key 315", "key 340", "key -360", "key -1", "key 55", "key 1080",
                "key -48", "key -1080", "key 121", "key 122", "key 91", "key 1302",
                "mouse 4 100 50 x3", "mouse 7 100 50", "key 27"]
    if got != expected:
        print("expected:", expected)
        print("got:     ", got)
        print(child.stderr.read())
        return 1
    print("window events as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
