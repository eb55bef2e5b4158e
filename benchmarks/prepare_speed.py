#!/usr/bin/env python3
"""Speed of mrqtool prepare on one processor and on all of them (not a test).

usage: prepare_speed.py MRQTOOL [--count N] [--jobs N]

Scales a wallpaper from Debian's packages (or, without one, a painted
picture) up to 12 megapixels (4000 x 3000), saves it as a JPEG, and prepares
N copies of it (default 100) once with --jobs 1 and once with the default,
one job for each processor this process may run on (or --jobs N). Prints
both times, the speed-up and the goal: the parallel run takes at most
N / processors x one photo's time x 1.2. The output files of both runs are
compared, byte for byte.
"""
import filecmp
import glob
import os
import random
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageDraw

MRQTOOL = sys.argv[1]
COUNT = int(sys.argv[sys.argv.index("--count") + 1]) if "--count" in sys.argv else 100
JOBS = sys.argv[sys.argv.index("--jobs") + 1] if "--jobs" in sys.argv else None


def wallpaper():
    """A large photo from the wallpaper packages, or a painted one."""
    for pattern in ("/usr/share/backgrounds/**/*.jpg", "/usr/share/wallpapers/**/*.jpg",
                    "/usr/share/backgrounds/**/*.png", "/usr/share/wallpapers/**/*.png"):
        found = sorted(glob.glob(pattern, recursive=True), key=os.path.getsize, reverse=True)
        if found:
            return Image.open(found[0]).convert("RGB"), found[0]
    rng = random.Random(1)
    image = Image.new("RGB", (1000, 750))
    draw = ImageDraw.Draw(image)
    for _ in range(400):
        x, y = rng.randrange(1000), rng.randrange(750)
        draw.ellipse((x, y, x + rng.randrange(20, 200), y + rng.randrange(20, 200)),
                     fill=tuple(rng.randrange(256) for _ in range(3)))
    return image, "a painted picture"


def prepare(pictures, out, jobs):
    os.mkdir(out)
    start = time.monotonic()
    subprocess.run([MRQTOOL, "prepare", "--out", out] + (["--jobs", jobs] if jobs else []) + pictures, check=True,
                   stdout=subprocess.DEVNULL)
    return time.monotonic() - start


def main():
    processors = int(JOBS) if JOBS else len(os.sched_getaffinity(0))
    with tempfile.TemporaryDirectory() as work:
        image, source = wallpaper()
        photo = os.path.join(work, "photo.jpg")
        image.resize((4000, 3000), Image.LANCZOS).save(photo, quality=92)
        pictures = []
        for i in range(COUNT):
            copy = os.path.join(work, f"photo{i:03}.jpg")
            os.link(photo, copy)
            pictures.append(copy)
        one_photo = min(prepare([photo], os.path.join(work, f"single{i}"), "1") for i in range(3))
        serial = prepare(pictures, os.path.join(work, "serial"), "1")
        parallel = prepare(pictures, os.path.join(work, "parallel"), JOBS)
        names = sorted(os.listdir(os.path.join(work, "serial")))
        same = names == sorted(os.listdir(os.path.join(work, "parallel"))) and all(
            filecmp.cmp(os.path.join(work, "serial", n), os.path.join(work, "parallel", n), shallow=False)
            for n in names)
    goal = COUNT / processors * one_photo * 1.2
    print(f"{COUNT} photos of 4000 x 3000 from {source}, {processors} jobs, load {os.getloadavg()[0]:.1f}")
    print(f"one photo:        {one_photo:7.2f} s")
    print(f"--jobs 1:         {serial:7.2f} s")
    print(f"{processors} jobs:{' ' * (10 - len(str(processors)))}{parallel:7.2f} s  "
          f"({serial / parallel:.1f} times as fast)")
    print(f"goal:             {goal:7.2f} s  (parallel time / goal = {parallel / goal:.2f}, "
          f"{'met' if parallel <= goal else 'missed'})")
    print(f"files of both runs {'identical' if same else 'DIFFER'}")


main()
