#!/usr/bin/python3
"""Checks prepare on several processors and make with photos, from the outside.

- prepare with --jobs 1 and with several jobs writes the same files under the
  same names, prints the same lines and exits the same way, with damaged
  files, a missing one and clashing names among the pictures;
- --jobs and the presentation's time take only their ranges;
- make prepares what the player would show in greys or not at all (a JPEG, a
  24-bit BMP, a photo with a long name) into the presentation's folder, keeps
  the slide options, leaves a player's own picture and a file of no picture
  format as they are, refuses a damaged photo with the reason (exit 1, the
  other slides made), and --no-prepare keeps the pictures as given.

Usage: prepare_photos_test.py MRQTOOL
"""

import os
import random
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

MRQTOOL = sys.argv[1]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def run(args, cwd=None):
    return subprocess.run([MRQTOOL] + args, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          timeout=300)


def photo(path, width, height, seed, **save_options):
    """A photo-like picture: colour gradients with noise, which no palette of 16 holds."""
    rng = random.Random(seed)
    picture = Image.new("RGB", (width, height))
    base = [rng.randrange(256) for _ in range(6)]
    pixels = picture.load()
    for y in range(height):
        for x in range(width):
            pixels[x, y] = tuple(
                max(0, min(255, (base[c] * x + base[c + 3] * y) // max(width, height) + rng.randrange(-12, 13)))
                for c in range(3))
    picture.save(path, **save_options)


def folder_bytes(folder):
    return {name: open(os.path.join(folder, name), "rb").read() for name in sorted(os.listdir(folder))}


def list_slides(presentation, cwd=None):
    return [line.split("\t") for line in run(["list", presentation], cwd).stdout.splitlines()]


def bmp_header(path):
    """Width, height and bits a pixel of a BMP file."""
    data = open(path, "rb").read(30)
    return (int.from_bytes(data[18:22], "little"), int.from_bytes(data[22:26], "little"),
            int.from_bytes(data[28:30], "little"))


def check_parallel_runs_match_a_serial_one(work):
    pictures = os.path.join(work, "in")
    os.mkdir(pictures)
    names = []
    for i in range(10):
        name = ["beach.jpg", "beach.png", "___.jpg", "Ελληνικά.webp", "tall.jpg"][i % 5]
        name = name if i < 5 else f"{i}{name}"
        size = (300, 450) if "tall" in name else (600, 400)
        photo(os.path.join(pictures, name), *size, seed=i, **({"quality": 90} if name.endswith(".jpg") else {}))
        names.append(name)
    good = open(os.path.join(pictures, "beach.jpg"), "rb").read()
    for damaged, data in (("cut.jpg", good[:len(good) // 3]), ("noise.jpg", good[:600] + bytes(range(256)) * 40),
                          ("empty.png", b"")):
        open(os.path.join(pictures, damaged), "wb").write(data)
    order = names[:3] + ["cut.jpg"] + names[3:6] + ["noise.jpg", "missing.jpg"] + names[6:] + ["empty.png"]
    arguments = [os.path.join(pictures, name) for name in order]

    results = {}
    for jobs in ("1", "3", "16"):
        run_folder = os.path.join(work, "jobs" + jobs)
        os.mkdir(run_folder)
        # A file there already takes its name: the next one is chosen the same way.
        open(os.path.join(run_folder, "BEACH.BMP"), "wb").write(b"kept")
        result = run(["prepare", "--jobs", jobs, "--out", ".", "--presentation", "P.MRQ:time=250"] + arguments,
                     run_folder)
        results[jobs] = (result, folder_bytes(run_folder))
    serial, serial_files = results["1"]
    check(serial.returncode == 1, f"prepare --jobs 1 with damaged files: exit {serial.returncode}")
    check(len(serial.stdout.splitlines()) == 10, f"prepare --jobs 1 prepared:\n{serial.stdout}")
    check(len(serial.stderr.splitlines()) == 4, f"prepare --jobs 1 refused:\n{serial.stderr}")
    for bad in ("cut.jpg", "noise.jpg", "missing.jpg", "empty.png"):
        check(f"{bad}: " in serial.stderr, f"{bad} is not named among the refused:\n{serial.stderr}")
    check(serial_files.get("BEACH.BMP") == b"kept", "prepare replaced a file that was there")
    check("BEACH~1.BMP" in serial_files and "BEACH~2.BMP" in serial_files and "PIC0003.BMP" in serial_files,
          f"names of the serial run: {sorted(serial_files)}")
    for jobs in ("3", "16"):
        result, files = results[jobs]
        check(result.returncode == serial.returncode, f"--jobs {jobs} exit {result.returncode}")
        check(result.stdout == serial.stdout, f"--jobs {jobs} printed\n{result.stdout}\nnot\n{serial.stdout}")
        check(result.stderr == serial.stderr, f"--jobs {jobs} reported\n{result.stderr}\nnot\n{serial.stderr}")
        check(sorted(files) == sorted(serial_files), f"--jobs {jobs} wrote {sorted(files)}, not {sorted(serial_files)}")
        for name, data in serial_files.items():
            check(files.get(name) == data, f"--jobs {jobs}: {name} differs from the serial run's")

    # The default takes the processors the process may run on, here one.
    if shutil.which("taskset"):
        one = os.path.join(work, "taskset")
        os.mkdir(one)
        open(os.path.join(one, "BEACH.BMP"), "wb").write(b"kept")
        result = subprocess.run(["taskset", "-c", "0", MRQTOOL, "prepare", "--out", ".", "--presentation",
                                 "P.MRQ:time=250"] + arguments, cwd=one, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True, timeout=300)
        check(result.stdout == serial.stdout and result.stderr == serial.stderr and
              folder_bytes(one) == serial_files, "prepare under taskset differs from --jobs 1")


def check_ranges(work):
    picture = os.path.join(work, "r.png")
    photo(picture, 40, 30, seed=1)
    for arguments in (["--jobs", "0"], ["--jobs=x"], ["--jobs"], ["--jobs", "1025"], ["--jobs=-2"],
                      ["--presentation", "P.MRQ:time=251"], ["--presentation", "P.MRQ:time=254"],
                      ["--presentation", "P.MRQ:time=256"], ["--presentation", "P.MRQ:time=-1"]):
        result = run(["prepare", "--out", work] + arguments + [picture])
        check(result.returncode == 2, f"prepare {arguments}: exit {result.returncode}, not 2")
        if "--presentation" in arguments:
            check("time=0, 1..250 or 255" in result.stderr, f"prepare {arguments} does not give the range:\n"
                                                            f"{result.stderr}")
    for time in ("0", "250", "255"):
        result = run(["prepare", "--out", work, "--presentation", f"T{time}.MRQ:time={time}", picture], work)
        check(result.returncode == 0, f"prepare with time={time}: {result.stderr}")
        check(list_slides(f"T{time}.MRQ", work)[0][4] == time, f"time={time} is not the slide's")


def check_make_prepares_photos(work):
    show = os.path.join(work, "show")
    os.makedirs(os.path.join(show, "pics"))
    photo(os.path.join(show, "photo.jpg"), 800, 600, seed=2, quality=90)
    photo(os.path.join(show, "pics", "deep.bmp"), 320, 200, seed=3)
    photo(os.path.join(show, "holiday at the beach.webp"), 300, 400, seed=4)
    Image.new("P", (64, 48), 3).save(os.path.join(show, "flat.gif"))
    good = open(os.path.join(show, "photo.jpg"), "rb").read()
    open(os.path.join(show, "broken.jpg"), "wb").write(good[:len(good) // 2])
    open(os.path.join(show, "notes.gif"), "w").write("not a picture\n")

    made = run(["make", "S.MRQ", "photo.jpg:draw=3:time=7:erase=13", "pics/deep.bmp:unmarked",
                "holiday at the beach.webp:time=255", "broken.jpg", "flat.gif:time=0", "notes.gif"], show)
    check(made.returncode == 1, f"make with a damaged photo: exit {made.returncode}, not 1")
    check(made.stdout.splitlines() == ["prepared photo.jpg as PHOTO.BMP", "prepared pics/deep.bmp as DEEP.BMP",
                                       "prepared holiday at the beach.webp as HOLIDAYA.BMP"],
          f"make printed:\n{made.stdout}")
    check("broken.jpg cannot be prepared, so its slide is left out: damaged picture data" in made.stderr,
          f"make does not give the damaged photo's reason:\n{made.stderr}")
    check("notes.gif: not a picture the player reads" in made.stderr, f"no warning for notes.gif:\n{made.stderr}")
    slides = list_slides("S.MRQ", show)
    check([(s[1], s[2], s[3].split()[0], s[4], s[5].split()[0], s[6]) for s in slides] ==
          [("PHOTO.BMP", "*", "3", "7", "13", ""), ("DEEP.BMP", "", "1", "5", "1", ""),
           ("HOLIDAYA.BMP", "*", "1", "255", "1", ""), ("flat.gif", "*", "1", "0", "1", ""),
           ("notes.gif", "*", "1", "5", "1", "")], f"make's slides: {slides}")
    for name in ("PHOTO.BMP", "DEEP.BMP"):
        check(bmp_header(os.path.join(show, name)) == (640, 480 if name == "PHOTO.BMP" else 400, 4),
              f"{name} is not a 4-bit picture fitted to the VGA: {bmp_header(os.path.join(show, name))}")
    check(bmp_header(os.path.join(show, "HOLIDAYA.BMP")) == (360, 480, 4), "the tall photo is not fitted")
    check(run(["info", "PHOTO.BMP"], show).returncode == 0, "the player does not load the prepared photo")

    # The same picture as prepare makes it.
    prepared = os.path.join(work, "prepared")
    result = run(["prepare", "--out", prepared, os.path.join(show, "photo.jpg")])
    check(result.returncode == 0 and open(os.path.join(prepared, "PHOTO.BMP"), "rb").read() ==
          open(os.path.join(show, "PHOTO.BMP"), "rb").read(), "make's PHOTO.BMP is not prepare's")

    # The EGA's screen with --ega; a second make takes the next free name.
    made = run(["make", "E.MRQ", "--ega", "photo.jpg"], show)
    check(made.returncode == 0 and made.stdout == "prepared photo.jpg as PHOTO~1.BMP\n",
          f"make --ega: {made.returncode} {made.stdout} {made.stderr}")
    check(bmp_header(os.path.join(show, "PHOTO~1.BMP")) == (640, 350, 4), "make --ega is not for the EGA")

    # --no-prepare keeps the pictures as given, with the player's warnings.
    before = sorted(os.listdir(show))
    made = run(["make", "N.MRQ", "--no-prepare", "photo.jpg:time=2", "pics/deep.bmp"], show)
    check(made.returncode == 0 and made.stdout == "", f"make --no-prepare: {made.returncode} {made.stdout}")
    check("photo.jpg: not a picture the player reads" in made.stderr, f"make --no-prepare warns:\n{made.stderr}")
    check([(s[1], s[4], s[6]) for s in list_slides("N.MRQ", show)] ==
          [("photo.jpg", "2", ""), ("deep.bmp", "5", "pics\\")], "make --no-prepare changed the slides")
    check(sorted(os.listdir(show)) == sorted(before + ["N.MRQ"]), "make --no-prepare wrote pictures")
    long_name = run(["make", "L.MRQ", "--no-prepare", "holiday at the beach.webp"], show)
    check(long_name.returncode == 2 and "must have 1 to 12 characters" in long_name.stderr,
          f"make --no-prepare took a long name: {long_name.returncode} {long_name.stderr}")

    # Only damaged photos: nothing is written, and a presentation there is kept.
    open(os.path.join(show, "K.MRQ"), "wb").write(open(os.path.join(show, "N.MRQ"), "rb").read())
    made = run(["make", "K.MRQ", "broken.jpg"], show)
    check(made.returncode == 1 and "no slide is left, so K.MRQ is not written" in made.stderr,
          f"make with only a damaged photo: {made.returncode} {made.stderr}")
    check(open(os.path.join(show, "K.MRQ"), "rb").read() == open(os.path.join(show, "N.MRQ"), "rb").read(),
          "make with only a damaged photo changed the presentation")


def main():
    with tempfile.TemporaryDirectory() as work:
        for name, checks in (("parallel", check_parallel_runs_match_a_serial_one), ("ranges", check_ranges),
                             ("make", check_make_prepares_photos)):
            os.mkdir(os.path.join(work, name))
            checks(os.path.join(work, name))
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(failures)} failures")
    sys.exit(1 if failures else 0)


main()
