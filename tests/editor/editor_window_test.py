#!/usr/bin/env python3
"""mrqedit in a window on an X server (run under xvfb-run), driven by the
mouse alone: the draw effect and the time of slide 2 changed through their
dialogs, its mark toggled, slide 1 deleted with the button "Smazat", a slide
inserted with "Vložit" and the chooser, "Uložit", "Konec". The saved file
must list as the same edit by keys does. Exit 77 (skipped) when no window
can be opened."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "platform"))
from x_window import find_window, wait_until_still, xdotool  # noqa: E402

SKIP = 77
# The corpus pictures the show is made of, and their names in it.
PICTURES = (("01r_00.pcx", "A.PCX"), ("hopper.gif", "B.GIF"), ("hopper.bmp", "C.BMP"))


def main():
    bin_dir, corpus = sys.argv[1], sys.argv[2]
    for source, _ in PICTURES:
        if not os.path.isfile(os.path.join(corpus, source)):
            print("FAIL: the corpus picture %s is missing" % os.path.join(corpus, source))
            return 1
    if "DISPLAY" not in os.environ:
        print("skipped: no X display")
        return SKIP
    folder = tempfile.mkdtemp(prefix="mrqedit-window-")
    try:
        return run(bin_dir, corpus, folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def run(bin_dir, corpus, folder):
    os.mkdir(os.path.join(folder, "pics"))
    os.mkdir(os.path.join(folder, "temp"))
    for source, name in PICTURES:
        shutil.copy(os.path.join(corpus, source), os.path.join(folder, "pics", name))
    env = dict(os.environ, MRQ_DRIVE_C=folder, TEMP="C:\\temp")
    subprocess.run([os.path.join(bin_dir, "mrqtool"), "make", "PREZ.MRQ", "--no-prepare", "pics/A.PCX", "pics/B.GIF:draw=3",
                    "pics/C.BMP:time=2"], cwd=folder, env=env, check=True)
    window_env = dict(env, MRQ_VIDEO="window", MRQ_CLOCK="real", MRQ_SCALE="2", SDL_VIDEODRIVER="x11")
    child = subprocess.Popen([os.path.join(bin_dir, "mrqedit"), "PREZ.MRQ"], cwd=folder, env=window_env,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    window = find_window(child, 20)
    if window is None:
        child.kill()
        errors = child.stderr.read()
        if "running without one" in errors or "headless" in errors:
            print("skipped: the window could not be opened:", errors)
            return SKIP
        print("mrqedit showed no window:", errors)
        return 1

    # The window shows the 640 x 480 screen at scale 2. Each click waits for
    # the window to show what the one before did. A double click comes after
    # a single click on the same place, which makes the cell current or
    # selects the entry: on a busy machine, the work a selection starts (the
    # chooser reads the picture's details) would fall between its presses
    # and make them two single clicks.
    def press(count):
        for _ in range(count):
            xdotool("mousedown", "1")
            time.sleep(0.06)
            xdotool("mouseup", "1")
            time.sleep(0.06)

    def click(x, y, double=False):
        wait_until_still(window)
        xdotool("mousemove", "--window", window, str(2 * x), str(2 * y))
        wait_until_still(window, still=0.3)
        if double:
            press(1)
            wait_until_still(window)
        press(2 if double else 1)

    # Rows of the slide list lie 20 pixels apart from y 63; the columns:
    # picture 120-265, mark 265-298, draw effect 298-418, time 418-496.
    click(350, 83, double=True)   # slide 2's draw effect: the menu
    click(410, 184)               # "Zprava", effect 7
    click(570, 79)                # OK
    click(455, 83, double=True)   # slide 2's time: the time dialog
    click(130, 211)               # "Nekonečný"
    click(275, 224)               # OK
    click(281, 83, double=True)   # slide 2's mark off
    click(190, 63)                # slide 1
    click(40, 79)                 # "Smazat"
    click(40, 43)                 # "Vložit": the chooser
    click(100, 135, double=True)  # pics\
    click(100, 151, double=True)  # A.PCX
    click(40, 115)                # "Uložit"
    click(40, 258)                # "Konec"
    try:
        child.wait(20)
    except subprocess.TimeoutExpired:
        child.kill()
        print("mrqedit did not end on Konec:", child.stderr.read())
        return 1
    listed = subprocess.run([os.path.join(bin_dir, "mrqtool"), "list", "PREZ.MRQ"], cwd=folder, env=env,
                            capture_output=True, text=True).stdout
    expected = ("1\tA.PCX\t*\t1 Bez efektu\t5\t1 Bez efektu\tC:\\pics\\\n"
                "2\tB.GIF\t\t7 Zprava\t255\t1 Bez efektu\tpics\\\n"
                "3\tC.BMP\t*\t1 Bez efektu\t2\t1 Bez efektu\tpics\\\n")
    if child.returncode != 0 or listed != expected:
        print("exit code", child.returncode)
        print("expected:", repr(expected))
        print("got:     ", repr(listed))
        print(child.stderr.read())
        return 1
    print("the mouse made the same edit as the keys")
    return 0


if __name__ == "__main__":
    sys.exit(main())
