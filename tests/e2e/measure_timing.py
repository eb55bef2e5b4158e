#!/usr/bin/env python3
"""Measures how long the effects take with the real clock, and looks at the
frames the player records during a fade and a row-by-row draw.

Run by hand, after a build:  tests/e2e/measure_timing.py [BUILD_FOLDER]

Timing: each effect is played as the erase (or draw) of a one-slide show; the
same show with erase effect 13 (or draw effect 1 for draws), which does
nothing, is the baseline, so start-up, loading and the rest cancel out. Each
figure is the median of several runs and is compared with what the effect
should take:
  fade in or out: 128 palette steps, one a vertical retrace (60 Hz): 2133 ms
  row erase: 480 pieces with a 1 ms pause each, plus the drawing of the bars
  cell erase: 400 pieces (100 for the large chessboard) of 1 ms each, plus bars
  (the drawing and the pauses add up, as on the hardware)
The drawing of the bars is measured as erase effect 1, which fills the same
38400 bytes of the screen in one bar without pauses.
Then the same without write pacing (MRQ_VIDEO_RATE=0), where only the pauses
are left. Frames: recorded on the virtual clock, they must show every
palette level of a fade and a draw from the top growing row by row."""

import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from PIL import Image

RUNS = 5
RETRACE_MS = 1000 / 60
VIDEO_RATE = 307200  # bytes a second of planar writes, the player's default


def picture(path):
    """A 640 x 480 picture of 16 colours, one of them white (components of 255)."""
    image = Image.new("P", (640, 480))
    colours = [(17 * i, 255 - 17 * i, (i * 64) % 256) for i in range(15)] + [(255, 255, 255)]
    image.putpalette([c for rgb in colours for c in rgb])
    image.putdata([((x // 40) + (y // 30)) % 16 for y in range(480) for x in range(640)])
    image.save(path)


def make_show(build, folder, slide):
    subprocess.run([str(build / "bin/mrqtool"), "make", str(folder / "SHOW.MRQ"), slide], check=True,
                   stdout=subprocess.DEVNULL)


def play(build, folder, env):
    full = dict(os.environ, MRQ_VIDEO="headless", **env)
    start = time.monotonic()
    subprocess.run([str(build / "bin/mrq"), "SHOW.MRQ"], cwd=folder, env=full, check=True,
                   stdout=subprocess.DEVNULL)
    return (time.monotonic() - start) * 1000


def median_ms(build, folder, slide, env):
    make_show(build, folder, slide)
    return statistics.median(play(build, folder, env) for _ in range(RUNS))


def timing(build, folder):
    print("Effect durations with the real clock (median of %d runs, baseline subtracted):" % RUNS)
    ok = True
    for rate in (None, "0"):
        env = {"MRQ_CLOCK": "real"}
        if rate is not None:
            env["MRQ_VIDEO_RATE"] = rate
        print("  MRQ_VIDEO_RATE=%s" % ("default (%d)" % VIDEO_RATE if rate is None else rate))
        # Draw 1 and erase 13: the picture drawn under black and shown with
        # its colours (two palette settings), nothing erased.
        base = median_ms(build, folder, "P.PCX:draw=1:time=0:erase=13", env)
        # Every erase below fills the whole screen, 38400 bytes of bars in
        # all; erase 1 does it in one bar without pauses, which is the
        # drawing the other erases add to their pauses.
        fill = median_ms(build, folder, "P.PCX:draw=1:time=0:erase=1", env) - base
        print("    %-22s %7.1f ms: the drawing of every full-screen erase" % ("erase 1, one bar", fill))
        cases = [
            ("erase 2, fade out", "P.PCX:draw=1:time=0:erase=2", 128 * RETRACE_MS),
            # 129 palette settings where draw 1 has 2.
            ("draw 2, fade in", "P.PCX:draw=2:time=0:erase=13", 127 * RETRACE_MS),
            ("erase 6, rows", "P.PCX:draw=1:time=0:erase=6", 480),
            ("erase 3, rows", "P.PCX:draw=1:time=0:erase=3", 480),
            ("erase 7, strips", "P.PCX:draw=1:time=0:erase=7", 20),
            ("erase 8, cells", "P.PCX:draw=1:time=0:erase=8", 400),
            ("erase 9, cells", "P.PCX:draw=1:time=0:erase=9", 401),
            ("erase 10, cells", "P.PCX:draw=1:time=0:erase=10", 400),
            ("erase 11, large cells", "P.PCX:draw=1:time=0:erase=11", 100),
        ]
        for name, slide, expected in cases:
            took = median_ms(build, folder, slide, env) - base
            # The pauses plus the drawing, as on the hardware: each piece is
            # filled and then paused after, so the two add up; within 3 %
            # (at least 1 ms, for the strips' few pauses). benchmarks/
            # effect_timing.py measures every effect this way.
            drawing = 0 if name.startswith("draw") else max(fill, 0)
            slack = max(0.03 * (expected + drawing), 1.0)
            low, high = expected + drawing - slack, expected + drawing + slack
            inside = low <= took <= high
            ok = ok and inside
            verdict = "ok" if inside else "OUT OF BOUNDS by %+.1f %%" % (
                (took - (high if took > high else low)) / expected * 100)
            print("    %-22s %7.1f ms, bounds %7.1f to %7.1f ms (%.0f ms of pauses%s) %s" %
                  (name, took, low, high, expected,
                   " + %.1f of drawing" % drawing if drawing > 0.5 else "", verdict))
    return ok


def frames_of(build, folder, slide):
    record = folder / "frames"
    if record.exists():
        for f in record.iterdir():
            f.unlink()
    record.mkdir(exist_ok=True)
    make_show(build, folder, slide)
    play(build, folder, {"MRQ_CLOCK": "virtual", "MRQ_RECORD": str(record)})
    names = sorted(record.iterdir(), key=lambda p: int(p.stem))
    return [(int(p.stem), Image.open(p).convert("RGB")) for p in names]


def frames(build, folder):
    ok = True
    # A fade out from a first picture whose colour 15 is white: the white
    # area must go through every DAC level from 63 down to 0, one at a time.
    shots = frames_of(build, folder, "P.PCX:draw=1:time=1:erase=2")
    white = (10, 460)  # in a square of the white colour
    levels = [round(img.getpixel(white)[0] * 63 / 255) for _, img in shots]
    shown = levels.index(63)
    black = levels.index(0, shown)
    fade = levels[shown:black + 1]
    steps = [a - b for a, b in zip(fade, fade[1:])]
    print("Fade out, recorded frames: %d frames from white to black, %d levels, steps of %s" %
          (len(fade), len(set(fade)), "/".join(str(x) for x in sorted(set(steps)))))
    if sorted(set(fade)) != list(range(64)) or max(steps) > 1:
        print("  NOT every level shown")
        ok = False
    start, end = shots[shown + 1][0], shots[black][0]
    print("  from the first darker frame to black: %d ms of emulated time (%.1f retrace periods)" %
          (end - start, (end - start) / RETRACE_MS))

    # A draw from the top: each frame holds the picture's first rows and black below.
    shots = frames_of(build, folder, "P.PCX:draw=6:time=0:erase=13")
    rendered = folder / "P.png"
    subprocess.run([str(build / "bin/mrqtool"), "render", str(folder / "P.PCX"), str(rendered)], check=True)
    expected = Image.open(rendered).convert("RGB")
    expected = expected.point(lambda c: round((c // 4) * 255 / 63))
    full = expected.tobytes()
    rows_seen = []
    for ms, img in shots:
        data = img.tobytes()
        rows = 0
        while rows < 480 and data[rows * 1920:(rows + 1) * 1920] == full[rows * 1920:(rows + 1) * 1920]:
            rows += 1
        rest_black = all(b == 0 for b in data[rows * 1920 + 1920:])
        rows_seen.append((ms, rows, rest_black))
    growing = [(ms, rows) for ms, rows, black in rows_seen if 0 < rows < 480 and black]
    print("Row draw from the top, recorded frames: %d partial frames, rows %s" %
          (len(growing), ", ".join(str(r) for _, r in growing[:12]) + (" ..." if len(growing) > 12 else "")))
    monotonic = all(b[1] > a[1] for a, b in zip(growing, growing[1:]))
    if len(growing) < 10 or not monotonic:
        print("  NOT drawn row by row")
        ok = False
    return ok


def main():
    root = Path(__file__).resolve().parents[2]
    build = Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else root / "build"
    with tempfile.TemporaryDirectory() as name:
        folder = Path(name)
        picture(folder / "P.PCX")
        ok = timing(build, folder)
        ok = frames(build, folder) and ok
    print("all within bounds" if ok else "SOME FIGURES OUT OF BOUNDS")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
