#!/usr/bin/env python3
"""Speed of mrqtool video and of MRQ_RECORD, measured (not a test).

usage: video_speed.py MRQTOOL MRQ [--scale N]

Makes a show of about 40 s of emulated time from full-screen pictures (noise
dithered in 16 colours, the hardest case for the codecs, and flat drawings),
encodes it to every format and prints, for each, the wall time, the frames a
second and how much faster than the show's own length it ran. Then plays a
shorter show under the real clock with and without MRQ_RECORD and prints how
much the record stretched it.
"""
import os
import random
import re
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageDraw

MRQTOOL, MRQ = sys.argv[1:3]
SCALE = sys.argv[sys.argv.index("--scale") + 1] if "--scale" in sys.argv else "2"

COLOURS = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170), (170, 85, 0),
           (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85),
           (255, 85, 255), (255, 255, 85), (255, 255, 255)]


def picture(path, kind, seed):
    image = Image.new("P", (640, 480))
    image.putpalette([c for rgb in COLOURS for c in rgb] + [0] * (768 - 48))
    rng = random.Random(seed)
    if kind == "noise":
        image.putdata([rng.randrange(16) if (x // 40 + y // 40) % 2 else (x * 16 // 640)
                       for y in range(480) for x in range(640)])
    else:
        draw = ImageDraw.Draw(image)
        for _ in range(60):
            x, y = rng.randrange(640), rng.randrange(480)
            draw.rectangle((x, y, x + rng.randrange(200), y + rng.randrange(150)), fill=rng.randrange(16))
            draw.line((rng.randrange(640), rng.randrange(480), rng.randrange(640), rng.randrange(480)),
                      fill=rng.randrange(16), width=3)
    image.save(path)


def make_show(folder, slides, seconds):
    args = [MRQTOOL, "make", "SHOW.MRQ"]
    for i in range(slides):
        name = "P%d.BMP" % i
        picture(os.path.join(folder, name), "noise" if i % 2 else "drawing", i)
        args.append("%s:draw=%d:time=%d:erase=%d" % (name, i % 12 + 1, seconds, (i * 5) % 12 + 1))
    subprocess.run(args, cwd=folder, check=True, capture_output=True)


def main():
    folder = tempfile.mkdtemp(prefix="mrq-video-bench-")
    make_show(folder, 8, 4)
    env = dict(os.environ, MRQ_VIDEO="headless")
    print("mrqtool video, scale %s, 60 fps, %d processors:" % (SCALE, os.cpu_count()))
    print("  %-26s %8s %8s %10s %10s %10s" % ("format", "frames", "show s", "wall s", "frames/s", "x realtime"))
    for name, options in (("show.mp4", []), ("lossless.mp4", ["--lossless"]), ("show.webm", []),
                          ("show.gif", []), ("show.apng", []), ("show.mkv", [])):
        start = time.monotonic()
        made = subprocess.run([MRQTOOL, "video", "SHOW.MRQ", name, "--scale", SCALE] + options, cwd=folder,
                              env=env, capture_output=True, text=True)
        wall = time.monotonic() - start
        found = re.search(r": (\d+) frames, ([\d.]+) s at .*?, ([^,]+ in [^,]+|GIF|animated PNG),", made.stderr)
        if made.returncode != 0 or not found:
            print("  %-26s failed: %s" % (name, made.stderr.strip()))
            continue
        frames, seconds = int(found.group(1)), float(found.group(2))
        print("  %-26s %8d %8.1f %10.2f %10.0f %10.1f" % (found.group(3), frames, seconds, wall, frames / wall,
                                                          seconds / wall))

    # MRQ_RECORD under the real clock: the show's length with and without it.
    short = tempfile.mkdtemp(prefix="mrq-record-bench-")
    make_show(short, 3, 1)
    record = os.path.join(short, "record")
    os.mkdir(record)
    lengths = {}
    for label, extra in (("without MRQ_RECORD", {}), ("with MRQ_RECORD", {"MRQ_RECORD": record})):
        start = time.monotonic()
        subprocess.run([MRQ, "SHOW.MRQ"], cwd=short, env=dict(env, MRQ_CLOCK="real", **extra), check=True,
                       capture_output=True)
        lengths[label] = time.monotonic() - start
    plain, recorded = lengths["without MRQ_RECORD"], lengths["with MRQ_RECORD"]
    print("real-clock show: %.2f s without MRQ_RECORD, %.2f s with it (%+.1f %%, %d frames written)" %
          (plain, recorded, (recorded - plain) / plain * 100, len(os.listdir(record))))
    subprocess.run(["rm", "-rf", folder, short])


if __name__ == "__main__":
    main()
