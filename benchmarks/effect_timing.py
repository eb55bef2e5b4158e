#!/usr/bin/env python3
"""How long every draw and erase effect takes, against what it takes on the
hardware, in one table.

Run after a build:  benchmarks/effect_timing.py [BUILD_FOLDER] [--runs=N]

For each effect 1 to 12, draw and erase, on VGA and EGA, at the default video
rate and at MRQ_VIDEO_RATE=0, without and with a key waiting, the effects are
run on the emulated PC by BUILD/bin/effect_clock over a full-screen picture:
  virtual  the emulated duration under MRQ_CLOCK=virtual
  real     the wall time under MRQ_CLOCK=real (the median of --runs runs)
Both are compared with the hardware's figure, worked out here from the
effect's pieces and independently of the player's code:
  pauses    1 ms after each erased piece
  retraces  each palette setting waits for the end of the next vertical
            retrace (1.5 ms at the start of each 60th of a second), from the
            emulated time the effect started at
  writes    every byte the CPU writes to video memory takes 1/rate s: a draw
            writes the four planes of each row (4 x 80 bytes a full row), an
            erase one byte for all planes (80 a row)
An effect whose figure is 0 (no pause, retrace or paced write: the row, strip
and cell draws and erase 1 at rate 0) has no ratio: its virtual duration must
be 0, and its real one is the host's own work, shown but not judged. At the end, the wall time of `mrq empty.mrq c` under the
virtual clock, which idles for an hour of emulated time before it ends.
"""

import os
import re
import struct
import subprocess
import sys
import tempfile
import time
from fractions import Fraction
from pathlib import Path

# Times in exact fractions of a us: a retrace starts each 60th of a second.
FRAME_US = Fraction(1000000, 60)
RETRACE_US = Fraction(1500)
TOLERANCE = 0.03


def default_rate(root):
    header = (root / "platform/dos/machine_config.h").read_text()
    return int(re.search(r"DefaultVideoRate = (\d+)", header).group(1))


def write_picture(path):
    """A 640 x 480 BMP of 16 colours: squares of every colour."""
    width, height = 640, 480
    row_bytes = width // 2
    palette = b"".join(bytes([(i * 53) % 256, (i * 97) % 256, (255 - i * 16) % 256, 0]) for i in range(16))
    rows = []
    for y in range(height - 1, -1, -1):
        pixels = [((x // 40) + (y // 30)) % 16 for x in range(width)]
        rows.append(bytes(pixels[i] << 4 | pixels[i + 1] for i in range(0, width, 2)))
    offset = 14 + 40 + len(palette)
    image = b"".join(rows)
    header = b"BM" + struct.pack("<IHHI", offset + len(image), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(image), 0, 0, 16, 16)
    path.write_bytes(header + info + palette + image)


# --- The hardware's figure -------------------------------------------------

def retrace_wait(t):
    """Emulated us at which a wait for the end of the next retrace ends."""
    phase = t % FRAME_US
    if phase < RETRACE_US:
        return t + RETRACE_US - phase
    return t + FRAME_US - phase + RETRACE_US


def pieces(effect, rows, width_bytes):
    """The pieces of a pattern as (rows, byte columns) over a full-width region
    of the given rows: every row, strip or screen cell it visits."""
    if effect in (3, 4, 5, 6, 12):
        count = rows
        if effect == 3 and rows % 2 == 1:
            count += 1  # the middle row is done twice
        return [(1, width_bytes)] * count
    if effect == 7:
        return [(rows, 4)] * (width_bytes // 4)
    if effect in (8, 9, 10, 11):
        w, h, grid = (8, 48, 10) if effect == 11 else (4, 24, 20)
        cells = []
        for r in range(grid):
            for c in range(grid):
                top = r * h
                if top < rows and c * w < width_bytes:
                    cells.append((min(h, rows - top), w))
        if effect == 9:
            # The spiral outwards starts at cell (9, 11) and visits it twice.
            cells.append((min(h, rows - 11 * h), w))
        return cells
    return []


def ideal_us(kind, effect, start_us, rows, rate):
    """What the effect takes on the hardware, from its start."""
    def writes(n):
        return Fraction(n * 1000000, rate) if rate else 0
    t = Fraction(start_us)
    full = rows * 80
    if effect == 1:
        if kind == "draw":
            t = retrace_wait(t)
            t += writes(4 * full)
            t = retrace_wait(t)
        else:
            t += writes(full)
    elif effect == 2:
        if kind == "draw":
            t = retrace_wait(t)
            t += writes(4 * full)
            for _ in range(128):
                t = retrace_wait(t)
        else:
            for _ in range(128):
                t = retrace_wait(t)
            t += writes(full)  # the clear of the whole screen
    else:
        for piece_rows, columns in pieces(effect, rows, 80):
            t += writes(piece_rows * columns * (4 if kind == "draw" else 1))
            if kind == "erase":
                t += 1000
    return float(t - start_us)


# --- Measuring -------------------------------------------------------------

EFFECTS = [(kind, n) for kind in ("draw", "erase") for n in range(1, 13)]


def measure(build, folder, adapter, rate, key, clock):
    env = dict(os.environ, MRQ_VIDEO="headless", MRQ_ADAPTER=adapter, MRQ_CLOCK=clock, MRQ_QUIET="1")
    env.pop("MRQ_SCRIPT", None)
    env.pop("MRQ_RECORD", None)
    if rate is None:
        env.pop("MRQ_VIDEO_RATE", None)
    else:
        env["MRQ_VIDEO_RATE"] = str(rate)
    args = [str(build / "bin/effect_clock"), "P.BMP"] + (["--key"] if key else [])
    for kind, n in EFFECTS:
        args += [kind, str(n)]
    out = subprocess.run(args, cwd=folder, env=env, check=True, capture_output=True, text=True).stdout
    figures = {}
    for line in out.splitlines():
        kind, n, *fields = line.split()
        values = dict(field.split("=") for field in fields)
        figures[(kind, int(n))] = {k: int(v) for k, v in values.items()}
    return figures


def judge(measured, ideal, clock):
    """The ratio as shown, and whether it is within the tolerance (None: not judged)."""
    if ideal < 1:
        if clock == "real":
            return "     -", None
        return "     -", measured < 1
    r = measured / ideal
    return "%6.3f" % r, abs(r - 1) <= TOLERANCE


def idle_hour(build, folder):
    (folder / "EMPTY.MRQ").write_bytes(b"")
    env = dict(os.environ, MRQ_VIDEO="headless", MRQ_CLOCK="virtual", MRQ_QUIET="1")
    env.pop("MRQ_SCRIPT", None)
    start = time.monotonic()
    subprocess.run([str(build / "bin/mrq"), "EMPTY.MRQ", "c"], cwd=folder, env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
    return time.monotonic() - start


def main():
    root = Path(__file__).resolve().parents[1]
    args = [a for a in sys.argv[1:] if not a.startswith("--runs=")]
    runs = int(next((a[7:] for a in sys.argv[1:] if a.startswith("--runs=")), "1"))
    build = Path(args[0]).resolve() if args else root / "build"
    rate_default = default_rate(root)
    print("effect  adap rate    key    ideal ms  virtual ms  ratio    real ms  ratio")
    within = outside = zero = 0
    worst = host_work = 0.0
    with tempfile.TemporaryDirectory() as name:
        folder = Path(name)
        write_picture(folder / "P.BMP")
        for adapter, rows in (("vga", 480), ("ega", 350)):
            for rate in (None, 0):
                for key in (False, True):
                    virtual = measure(build, folder, adapter, rate, key, "virtual")
                    real = [measure(build, folder, adapter, rate, key, "real") for _ in range(runs)]
                    for kind, n in EFFECTS:
                        v = virtual[(kind, n)]
                        ideal_v = ideal_us(kind, n, v["start_us"], rows, rate_default if rate is None else rate)
                        best = sorted(real, key=lambda r: r[(kind, n)]["host_us"])[len(real) // 2][(kind, n)]
                        ideal_r = ideal_us(kind, n, best["start_us"], rows, rate_default if rate is None else rate)
                        vt, vok = judge(v["emulated_us"], ideal_v, "virtual")
                        rt, rok = judge(best["host_us"], ideal_r, "real")
                        for ok, measured, ideal in ((vok, v["emulated_us"], ideal_v), (rok, best["host_us"], ideal_r)):
                            if ok is None:
                                zero += 1
                                host_work = max(host_work, measured)
                                continue
                            within += ok
                            outside += not ok
                            if ideal >= 1:
                                worst = max(worst, abs(measured / ideal - 1))
                        flag = "" if vok is not False and rok is not False else "  OUTSIDE 3 %"
                        print("%-5s %2d  %s %-7s %-5s %9.1f  %10.1f  %s  %9.1f  %s%s" %
                              (kind, n, adapter, "default" if rate is None else "0", "key" if key else "-",
                               ideal_v / 1000, v["emulated_us"] / 1000, vt, best["host_us"] / 1000, rt, flag))
        hour = idle_hour(build, folder)
    print()
    print("%d figures as the hardware's (within 3 %%, or 0 where it is 0), %d not (the worst ratio %.1f %% off)" %
          (within, outside, worst * 100))
    print("%d real figures where the hardware's is 0: the host's own work, at most %.1f ms" % (zero, host_work / 1000))
    print("mrq EMPTY.MRQ c under the virtual clock (an hour of emulated time): %.2f s of wall time" % hour)
    return 0 if outside == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
