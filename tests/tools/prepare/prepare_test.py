#!/usr/bin/python3
"""Checks `mrqtool prepare` from the outside.

Photos come from the corpus and from the painter below (smooth colour fields
with texture and small saturated spots, saved by PIL as JPEG, PNG, WebP, GIF,
TIFF, BMP and PCX). The checks:

- the player (mrq, headless, virtual clock) shows every prepared picture
  exactly as `mrqtool render` stores it and exactly in the colours of the
  prepared file itself, on the VGA and on the EGA: no second reduction;
- EGA pictures use only the EGA's standard colours, each on its own index;
- a prepared 24-bit photo is closer to the original than the player's own
  load of the original (mean CIELAB delta E, stated below);
- sizes for --fit, --fill and --none on both screens, the cut of --fill and
  --none, EXIF orientation, transparency;
- 8.3 names, unique in the folder, never replacing a file;
- the presentation, errors, usage, --help and the progress line.

Usage: prepare_test.py MRQTOOL MRQ CORPUS_FOLDER
"""

import math
import os
import pty
import random
import re
import resource
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import zlib

from PIL import Image

MRQTOOL, MRQ = sys.argv[1], sys.argv[2]
CORPUS = sys.argv[3]

EGA_COLOURS = [
    (0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170),
    (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255),
    (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255),
]
DAC_LEVELS = {round(v * 255 / 63) for v in range(64)}

# A prepared VGA picture of a 24-bit photo has at most this share of the mean
# colour error (CIELAB delta E 1976, pixel by pixel) of the player's own load
# of the original, which shows it in 16 greys.
DELTA_E_SHARE = 0.4

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def run(args, env=None, cwd=None, stderr=subprocess.PIPE):
    environment = dict(os.environ, MRQ_VIDEO="headless")
    environment.update(env or {})
    return subprocess.run(args, env=environment, cwd=cwd, stdout=subprocess.PIPE, stderr=stderr,
                          text=True, timeout=120)


def prepare(args, env=None, cwd=None):
    return run([MRQTOOL, "prepare"] + args, env=env, cwd=cwd)


def prepared_files(result):
    """The written files, from prepare's tab-separated lines on stdout."""
    return [line.split("\t")[1] for line in result.stdout.splitlines()]


def render(picture, out):
    result = run([MRQTOOL, "render", picture, out])
    check(result.returncode == 0, f"render {picture}: {result.returncode} {result.stderr.strip()}")
    return Image.open(out)


def rgb_pixels(image):
    return list(image.convert("RGB").getdata())


# --- the photos ----------------------------------------------------------------

def paint_photo(width, height, seed):
    """A photo-like picture: smooth fields of colour, fine texture, and a few
    small saturated spots that a reduction by frequency would lose."""
    rng = random.Random(seed)
    waves = [(rng.uniform(0.5, 4), rng.uniform(0.5, 4), rng.uniform(0, 6.3)) for _ in range(3)]
    spots = [(rng.randrange(width), rng.randrange(height), max(2, min(width, height) // 30),
              rng.choice([(255, 0, 0), (0, 200, 0), (255, 220, 0), (0, 60, 255)])) for _ in range(6)]
    image = Image.new("RGB", (width, height))
    pixels = []
    for y in range(height):
        v = y / height
        for x in range(width):
            u = x / width
            colour = []
            for fx, fy, phase in waves:
                colour.append(127 + 100 * math.sin(fx * u * 6.3 + fy * v * 6.3 + phase))
            noise = rng.uniform(-12, 12)
            pixels.append(tuple(max(0, min(255, int(c + noise))) for c in colour))
    image.putdata(pixels)
    for sx, sy, radius, colour in spots:
        for y in range(max(0, sy - radius), min(height, sy + radius)):
            for x in range(max(0, sx - radius), min(width, sx + radius)):
                image.putpixel((x, y), colour)
    return image


def made_photos(folder):
    """Photos in the formats people have, at sizes that need scaling."""
    photos = []
    big = paint_photo(1200, 900, 1)
    path = os.path.join(folder, "Dovolená u moře.jpg")
    big.save(path, quality=88)
    photos.append(path)
    tall = paint_photo(300, 500, 2).convert("RGBA")
    tall.putalpha(Image.linear_gradient("L").resize((300, 500)))
    path = os.path.join(folder, "portrait.png")
    tall.save(path)
    photos.append(path)
    path = os.path.join(folder, "wide.webp")
    paint_photo(900, 300, 3).save(path, quality=90)
    photos.append(path)
    path = os.path.join(folder, "small.gif")
    paint_photo(100, 60, 4).convert("P", palette=Image.ADAPTIVE).save(path, interlace=True)
    photos.append(path)
    path = os.path.join(folder, "scan.tif")
    paint_photo(640, 480, 5).save(path)
    photos.append(path)
    path = os.path.join(folder, "old.pcx")
    paint_photo(320, 200, 6).convert("P", palette=Image.ADAPTIVE).save(path)
    photos.append(path)
    path = os.path.join(folder, "flat32.bmp")
    paint_photo(333, 250, 7).convert("RGBA").save(path)
    photos.append(path)
    # Other depths: 16-bit grey, 1 bit, grey with alpha.
    grey = paint_photo(500, 400, 8).convert("L")
    deep = Image.new("I;16", grey.size)
    deep.putdata([v * 257 for v in grey.getdata()])
    path = os.path.join(folder, "deep.png")
    deep.save(path)
    photos.append(path)
    path = os.path.join(folder, "mono.tif")
    grey.convert("1").save(path)
    photos.append(path)
    path = os.path.join(folder, "greyalpha.png")
    grey.convert("LA").save(path)
    photos.append(path)
    return photos


def corpus_photos():
    # Among them layouts the player does not read: 32-bit and run-length
    # coded BMP.
    names = ["hopper.bmp", "hopper.gif", "hopper.tif", "bmp/g/rgb32.bmp", "bmp/g/pal8rle.bmp", "odd_stride.pcx"]
    return [os.path.join(CORPUS, name) for name in names]


# --- the player's screen -----------------------------------------------------------

def centred(width, height, screen_height):
    """Where the player puts a picture's top-left pixel: centred, x on a byte."""
    x = max(0, (639 - width) // 2) // 8 * 8
    y = max(0, (screen_height - 1 - height) // 2)
    return x, y


def check_shown_unchanged(photos, adapter, folder):
    """Prepares the photos with a presentation, plays it and compares every
    slide's screen with the render and with the prepared file's pixels."""
    drive = os.path.join(folder, adapter)
    os.makedirs(os.path.join(drive, "TMP"))
    flags = ["--ega"] if adapter == "ega" else []
    result = prepare(flags + ["--out", os.path.join(drive, "pics"),
                              "--presentation", os.path.join(drive, "SHOW.MRQ") + ":time=255:draw=1:erase=1"]
                     + photos, env={"MRQ_DRIVE_C": drive})
    if not check(result.returncode == 0, f"{adapter}: prepare gave {result.returncode}: {result.stderr}"):
        return
    files = prepared_files(result)
    check(len(files) == len(photos), f"{adapter}: {len(files)} files for {len(photos)} photos")
    screen_height = 350 if adapter == "ega" else 480
    # Each slide waits for a key (time 255): a snapshot once it is drawn,
    # then Space for the next one.
    script = []
    for k in range(len(files)):
        script.append(f"{3 * k + 2}.0 snapshot {os.path.join(drive, f'at{k}.png')}")
        script.append(f"{3 * k + 2}.5 key Space")
    with open(os.path.join(drive, "script"), "w") as f:
        f.write("\n".join(script) + "\n")
    played = run(["/usr/bin/timeout", "60", MRQ, "SHOW.MRQ"], cwd=drive,
                 env={"MRQ_CLOCK": "virtual", "MRQ_SCRIPT": os.path.join(drive, "script"), "MRQ_DRIVE_C": drive,
                      "MRQ_ADAPTER": adapter, "TEMP": "C:\\TMP"})
    check(played.returncode == 0, f"{adapter}: mrq gave {played.returncode}: {played.stderr}")
    for k, (photo, file) in enumerate(zip(photos, files)):
        name = f"{adapter} {os.path.basename(photo)} -> {os.path.basename(file)}"
        rendered = render(file, os.path.join(drive, f"render{k}.png"))
        own = Image.open(file)
        check(own.mode == "P" and own.info.get("compression") == 0 and len(own.getpalette()) >= 48,
              f"{name}: not a 16-colour BMP")
        render_rgb = rgb_pixels(rendered)
        check(render_rgb == rgb_pixels(own), f"{name}: the player stores other colours than the file has")
        palette = rendered.getpalette()[:48]
        used = sorted(set(rendered.getdata()))
        if adapter == "ega":
            # The EGA shows index i in standard colour i whatever the palette
            # says: the player must leave every index where the file has it.
            check(list(rendered.getdata()) == list(own.getdata()),
                  f"{name}: the player moved colours to other indices")
            # Entries 13 and 14 hold the stand-ins that the player places
            # there; the EGA shows them light magenta and yellow.
            check(all(tuple(palette[3 * i:3 * i + 3]) == EGA_COLOURS[i] for i in used if i not in (13, 14)),
                  f"{name}: an index shows another colour than the EGA's own")
            rendered = rendered.copy()
            rendered.putpalette([c for colour in EGA_COLOURS for c in colour])
        else:
            check(all(palette[3 * i + c] in DAC_LEVELS for i in used for c in range(3)),
                  f"{name}: a colour between the DAC's levels")
        shot_path = os.path.join(drive, f"at{k}.png")
        if not check(os.path.exists(shot_path), f"{name}: no snapshot"):
            continue
        shot = Image.open(shot_path).convert("RGB")
        # Around the picture the screen holds index 0, which shows the
        # picture's colour 0 (on the EGA, black).
        expected = Image.new("RGB", (640, screen_height), tuple(palette[0:3]))
        expected.paste(rendered.convert("RGB"), centred(rendered.width, rendered.height, screen_height))
        differing = sum(1 for a, b in zip(shot.getdata(), expected.getdata()) if a != b)
        check(shot.size == expected.size and differing == 0,
              f"{name}: {differing} pixels of the screen differ from the render")


# --- colour error ------------------------------------------------------------------

def srgb_to_lab_table():
    linear = [((c / 255 + 0.055) / 1.055) ** 2.4 if c > 10 else c / 255 / 12.92 for c in range(256)]
    return linear


LINEAR = srgb_to_lab_table()


def lab(colour):
    r, g, b = (LINEAR[c] for c in colour)
    x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047
    y = 0.2126 * r + 0.7152 * g + 0.0722 * b
    z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883

    def f(t):
        return t ** (1 / 3) if t > 216 / 24389 else (24389 / 27 * t + 16) / 116
    fx, fy, fz = f(x), f(y), f(z)
    return 116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)


def mean_delta_e(a, b):
    cache = {}

    def lab_of(c):
        if c not in cache:
            cache[c] = lab(c)
        return cache[c]
    total = 0.0
    for p, q in zip(a, b):
        l1, l2 = lab_of(p), lab_of(q)
        total += math.dist(l1, l2)
    return total / len(a)


def check_closer_than_player(folder):
    """24-bit photos (the painted one and the corpus's hopper), prepared at
    their own size, against the player's own load of the original."""
    cases = []
    path = os.path.join(folder, "photo24.bmp")
    paint_photo(640, 480, 11).save(path)
    cases.append(path)
    cases.append(os.path.join(CORPUS, "hopper.bmp"))
    for k, original in enumerate(cases):
        result = prepare(["--none", "--out", os.path.join(folder, "closer"), original])
        if not check(result.returncode == 0, f"prepare {original}: {result.stderr}"):
            continue
        source = rgb_pixels(Image.open(original))
        player = rgb_pixels(render(original, os.path.join(folder, f"player{k}.png")))
        ours = rgb_pixels(render(prepared_files(result)[0], os.path.join(folder, f"ours{k}.png")))
        player_error, our_error = mean_delta_e(source, player), mean_delta_e(source, ours)
        print(f"{os.path.basename(original)}: mean delta E of the player's load {player_error:.1f}, "
              f"of the prepared picture {our_error:.1f}")
        check(our_error <= DELTA_E_SHARE * player_error,
              f"{original}: prepared delta E {our_error:.1f} is not at most {DELTA_E_SHARE} x {player_error:.1f}")


# --- sizes, cuts, orientation, transparency -------------------------------------

def expected_size(width, height, mode, ega):
    rows = 350 if ega else 480
    if mode == "--none":
        return min(width, 640), min(height, rows)
    if mode == "--fill":
        return 640, rows
    scale = min(640 / width, 480 / height)
    return max(1, min(640, round(width * scale))), max(1, min(rows, round(height * scale * rows / 480)))


def check_sizes(folder):
    sizes = [(1200, 900), (1000, 1000), (300, 200), (3, 2), (1, 3000), (5000, 3), (640, 480), (800, 350)]
    pictures = []
    for w, h in sizes:
        path = os.path.join(folder, f"size{w}x{h}.png")
        Image.new("RGB", (w, h), (40, 90, 200)).save(path)
        pictures.append(path)
    for mode in ("--fit", "--fill", "--none"):
        for ega in (False, True):
            out = os.path.join(folder, f"sizes{mode}{ega}")
            result = prepare([mode] + (["--ega"] if ega else []) + ["--out", out] + pictures)
            if not check(result.returncode == 0, f"sizes {mode} ega={ega}: {result.stderr}"):
                continue
            for (w, h), file in zip(sizes, prepared_files(result)):
                got = Image.open(file).size
                want = expected_size(w, h, mode, ega)
                check(got == want, f"{w} x {h} {mode} ega={ega}: {got}, expected {want}")


def check_cuts(folder):
    """A picture of flat blocks in DAC (and EGA) colours comes out unchanged
    where it is not scaled: --none cuts the middle 640 x 480 (350) out of it,
    and --fill of a picture twice the screen's width keeps its middle half."""
    colours = [EGA_COLOURS[i] for i in (1, 2, 4, 7, 8, 10, 12, 15)]

    def block_picture(width, height):
        image = Image.new("RGB", (width, height))
        image.putdata([colours[(x // 37 + 3 * (y // 29)) % len(colours)]
                       for y in range(height) for x in range(width)])
        return image
    source = block_picture(800, 600)
    path = os.path.join(folder, "blocks.png")
    source.save(path)
    for ega, rows in ((False, 480), (True, 350)):
        result = prepare(["--none", "--dither=0", "--out", os.path.join(folder, f"cut{ega}")]
                         + (["--ega"] if ega else []) + [path])
        if check(result.returncode == 0, f"--none cut: {result.stderr}"):
            got = rgb_pixels(Image.open(prepared_files(result)[0]))
            top = (600 - rows) // 2
            want = rgb_pixels(source.crop((80, top, 720, top + rows)))
            check(got == want, f"--none ega={ega}: {sum(a != b for a, b in zip(got, want))} pixels differ "
                               "from the middle of the original")
    # Twice as wide as 4:3: --fill scales it to 480 rows (a factor of 0.8)
    # and keeps the middle 640 columns, the original's middle half.
    wide = Image.new("RGB", (1600, 600), (255, 0, 0))
    wide.paste((0, 0, 255), (400, 0, 1200, 600))
    path = os.path.join(folder, "wide.png")
    wide.save(path)
    result = prepare(["--fill", "--out", os.path.join(folder, "fill"), path])
    if check(result.returncode == 0, f"--fill: {result.stderr}"):
        got = rgb_pixels(Image.open(prepared_files(result)[0]))
        check(all(p == (0, 0, 255) for p in got[8:640 - 8]) and (0, 0, 255) == got[-320],
              "--fill did not keep the middle of a wide picture")


def check_dither(folder):
    """A smooth gradient: without dithering it is bands of flat colour, with
    full dithering the colours mix from pixel to pixel."""
    gradient = Image.linear_gradient("L").resize((640, 480)).convert("RGB")
    path = os.path.join(folder, "gradient.png")
    gradient.save(path)
    changes = {}
    # Each option that takes a value takes it after '=' or as the next argument.
    for dither, args in (("0", ["--dither", "0", "--out", os.path.join(folder, "dither0")]),
                         ("1", ["--dither=1", "--out=" + os.path.join(folder, "dither1")])):
        result = prepare(args + [path])
        if not check(result.returncode == 0, f"--dither={dither}: {result.stderr}"):
            return
        column = [Image.open(prepared_files(result)[0]).getpixel((320, y)) for y in range(480)]
        changes[dither] = sum(a != b for a, b in zip(column, column[1:]))
    check(changes["0"] < 16 and changes["1"] > 100, f"colour changes down the gradient: {changes}")


def check_orientation_and_transparency(folder):
    # Stored landscape, red on the left; EXIF orientation 6 says the camera
    # was turned clockwise, so upright the red side is the top.
    stored = Image.new("RGB", (400, 300), (255, 0, 0))
    stored.paste((0, 0, 255), (200, 0, 400, 300))
    exif = Image.Exif()
    exif[0x0112] = 6
    path = os.path.join(folder, "turned.jpg")
    stored.save(path, exif=exif, quality=95)
    # Transparent left half over a white right half.
    clear = Image.new("RGBA", (200, 100), (255, 255, 255, 255))
    clear.paste((0, 255, 0, 0), (0, 0, 100, 100))
    clear_path = os.path.join(folder, "clear.png")
    clear.save(clear_path)
    result = prepare(["--out", os.path.join(folder, "turned"), path, clear_path])
    if not check(result.returncode == 0, f"orientation: {result.stderr}"):
        return
    turned, cleared = (Image.open(f).convert("RGB") for f in prepared_files(result))
    check(turned.size == (360, 480), f"an upright portrait should be 360 x 480, is {turned.size}")
    top, bottom = turned.getpixel((180, 60)), turned.getpixel((180, 420))
    check(top[0] > 200 and top[2] < 60 and bottom[2] > 200 and bottom[0] < 60,
          f"EXIF orientation not applied: top {top}, bottom {bottom}")
    check(cleared.getpixel((100, 100)) == (0, 0, 0) and cleared.getpixel((540, 100)) == (255, 255, 255),
          f"transparent parts are not black: {cleared.getpixel((100, 100))}")


# --- names ------------------------------------------------------------------------

def check_names(folder):
    out = os.path.join(folder, "names")
    os.makedirs(out)
    with open(os.path.join(out, "photo.bmp"), "wb") as f:
        f.write(b"kept")
    cases = [
        ("photo.jpg", "PHOTO~1.BMP"),       # photo.bmp is there, in small letters
        ("Photo.png", "PHOTO~2.BMP"),
        ("Fotka č. 3.webp", "FOTKAC3.BMP"),
        ("a very long name.png", "AVERYLON.BMP"),
        ("a very long name 2.png", "AVERYL~1.BMP"),
        ("con.png", "CON_.BMP"),
        ("what+is=this?.gif", "WHAT_IS_.BMP"),
        (".png", "PNG.BMP"),
        # Greek and Cyrillic in Latin letters; a name of nothing the DOS code
        # page holds becomes PIC and the picture's place in the command.
        ("Ελληνικά.jpg", "ELLINIKA.BMP"),
        ("Θάλασσα.png", "THALASSA.BMP"),
        ("Москва 2019.png", "MOSKVA20.BMP"),
        ("Щука.png", "SHCHUKA.BMP"),
        ("Объём.png", "OBEM.BMP"),
        ("日本.png", "PIC0014.BMP"),
        ("写真.png", "PIC0015.BMP"),
        ("☀ - ☀.png", "PIC0016.BMP"),
    ]
    source = os.path.join(folder, "name sources")
    os.makedirs(source)
    paths = []
    for original, _ in cases:
        path = os.path.join(source, original)
        Image.new("RGB", (20, 10), (200, 100, 0)).save(path, format="PNG")
        paths.append(path)
    many = []
    for i in range(12):
        path = os.path.join(source, f"holiday{i:02}.png")
        Image.new("RGB", (20, 10), (0, 100, 200)).save(path)
        many.append(path)
    result = prepare(["--out", out] + paths + many)
    check(result.returncode == 0, f"names: {result.stderr}")
    names = [os.path.basename(f) for f in prepared_files(result)]
    for (original, expected), got in zip(cases, names):
        check(got == expected, f"name of {original!r}: {got}, expected {expected}")
    # holiday00 to holiday09 share HOLIDAY0, holiday10 and holiday11 HOLIDAY1.
    expected = ["HOLIDAY0.BMP"] + [f"HOLIDA~{i}.BMP" for i in range(1, 10)] + ["HOLIDAY1.BMP", "HOLID~10.BMP"]
    check(names[len(cases):] == expected, f"names of the holiday pictures: {names[len(cases):]}")
    entries = [e.upper() for e in os.listdir(out)]
    check(len(entries) == len(set(entries)) == len(paths) + len(many) + 1, f"names not unique: {entries}")
    check(all(re.fullmatch(r"[A-Z0-9_~-]{1,8}\.BMP", n) for n in names), f"names not 8.3: {names}")
    with open(os.path.join(out, "photo.bmp"), "rb") as f:
        check(f.read() == b"kept", "an existing file was replaced")


# --- what is read, how much memory, damaged pictures --------------------------------

def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def write_flat_png(path, width, height, rows=None):
    """A flat-coloured 8-bit RGB PNG written row by row (PIL would hold the
    whole picture); with rows, only that many rows of pixel data."""
    packer = zlib.compressobj(1)
    row = b"\0" + bytes([40, 90, 200]) * width
    parts = []
    left = height if rows is None else rows
    while left > 0:
        n = min(left, 100)
        parts.append(packer.compress(row * n))
        left -= n
    parts.append(packer.flush())
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + png_chunk(b"IDAT", b"".join(parts)) + png_chunk(b"IEND", b""))


def write_claiming_tiff(path, width, height):
    """600 bytes of TIFF header claiming a 16-bit RGBA picture of the size,
    its one strip pointing past the end of the file."""
    entries = [(256, 4, width), (257, 4, height), (258, 3, None), (259, 3, 1), (262, 3, 2), (273, 4, 200),
               (277, 3, 4), (278, 4, height), (279, 4, width * height * 8 % 2 ** 32), (284, 3, 1)]
    samples_at = 8 + 2 + 12 * len(entries) + 4
    data = b"II*\0" + struct.pack("<IH", 8, len(entries))
    for tag, kind, value in entries:
        if value is None:
            data += struct.pack("<HHII", tag, kind, 4, samples_at)
        elif kind == 3:
            data += struct.pack("<HHIHH", tag, kind, 1, value, 0)
        else:
            data += struct.pack("<HHII", tag, kind, 1, value)
    data += struct.pack("<I4H", 0, 16, 16, 16, 16)
    with open(path, "wb") as f:
        f.write(data + bytes(600 - len(data)))


def opened_paths(log):
    """The paths a traced run opened or tried to open, without the system's
    libraries and settings."""
    paths = set()
    with open(log, errors="replace") as f:
        for line in f:
            match = re.search(r'open(?:at)?\((?:AT_FDCWD|\d+), "([^"]*)"', line)
            if match and not match.group(1).startswith(("/lib", "/usr/", "/etc/", "/proc/", "/sys/", "/dev/")):
                paths.add(match.group(1))
    return paths


def check_opens_only_named_file(folder):
    """Playlists, manifests and concat lists named .png name a secret file;
    prepare opens the named file and nothing else, and prepares none of them."""
    strace = shutil.which("strace")
    if not check(strace is not None, "strace is not installed (scripts/packages.sh installs it)"):
        return
    secrets = os.path.join(folder, "secret")
    os.makedirs(secrets)
    Image.new("RGB", (64, 48), (0, 200, 0)).save(os.path.join(secrets, "secret.png"))
    for name in ("secret.ts", "secret.mp4"):
        subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=1",
                        "-frames:v", "1", os.path.join(secrets, name)], check=True, timeout=60)
    hostile = {
        "playlist.png": "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n%s\n#EXT-X-ENDLIST\n"
                        % os.path.join(secrets, "secret.ts"),
        "manifest.png": '<?xml version="1.0"?>\n<MPD xmlns="urn:mpeg:dash:schema:mpd:2011" type="static" '
                        'mediaPresentationDuration="PT1S" minBufferTime="PT1S" '
                        'profiles="urn:mpeg:dash:profile:isoff-on-demand:2011"><Period><AdaptationSet '
                        'mimeType="video/mp4"><Representation id="1" bandwidth="1000" width="64" height="48" '
                        'codecs="avc1"><BaseURL>%s</BaseURL></Representation></AdaptationSet></Period></MPD>\n'
                        % os.path.join(secrets, "secret.mp4"),
        "list.png": "ffconcat version 1.0\nfile secret/secret.png\n",
        "relative.png": "ffconcat version 1.0\nfile %s\n" % os.path.join(secrets, "secret.png"),
    }
    good = os.path.join(folder, "plain.png")
    Image.new("RGB", (64, 48), (200, 0, 0)).save(good)
    env = dict(os.environ, ASAN_OPTIONS=(os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":"))
    for name in list(hostile) + [None]:
        picture = good if name is None else os.path.join(folder, name)
        if name is not None:
            with open(picture, "w") as f:
                f.write(hostile[name])
        out = os.path.join(folder, "opened-" + os.path.basename(picture))
        log = os.path.join(folder, "strace.log")
        result = subprocess.run([strace, "-f", "-qq", "-e", "trace=open,openat", "-o", log, MRQTOOL, "prepare",
                                 "--out", out, picture], cwd=folder, env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True, timeout=120)
        opened = {p for p in opened_paths(log) if not p.startswith(out)}
        check(opened == {picture}, f"{os.path.basename(picture)}: opened {sorted(opened)}, not only the picture")
        if name is None:
            check(result.returncode == 0, f"plain.png under strace: {result.stderr!r}")
        else:
            check(result.returncode == 1 and "not a picture format" in result.stderr and not os.listdir(out),
                  f"{name}: exit {result.returncode}, {result.stderr!r}, wrote {os.listdir(out)}")


def sanitized(program):
    with open(program, "rb") as f:
        return b"__asan_init" in f.read()


def check_size_limit_and_memory(folder):
    """The 100-million-pixel limit from the header, before the pixels are
    allocated: small files claiming huge pictures are refused in the
    memory of a small picture; a picture of exactly the limit is prepared
    in memory proportional to it."""
    if sanitized(MRQTOOL):
        print("skipped: memory limits (the address sanitizer reserves far more address space)")
        return
    fixed = 256 << 20   # the program, its libraries and a small picture

    def limited(limit):
        return lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    cases = []
    path = os.path.join(folder, "claim16000.tif")
    write_claiming_tiff(path, 16000, 16000)
    cases.append((path, "16000 x 16000"))
    path = os.path.join(folder, "claim16000.png")
    write_flat_png(path, 16000, 16000, rows=10)
    cases.append((path, "16000 x 16000"))
    path = os.path.join(folder, "over.png")
    write_flat_png(path, 10001, 10000, rows=10)
    cases.append((path, "10001 x 10000"))
    small = os.path.join(folder, "small.png")
    Image.new("RGB", (64, 48), (0, 0, 200)).save(small)
    out = os.path.join(folder, "limits")
    result = subprocess.run([MRQTOOL, "prepare", "--out", out] + [p for p, _ in cases] + [small],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=120,
                            preexec_fn=limited(fixed))
    errors = result.stderr.splitlines()
    check(result.returncode == 1 and len(errors) == len(cases)
          and all(f"{p}: the picture's size ({size}) is over the limit of 100 million pixels" in e
                  for (p, size), e in zip(cases, errors))
          and prepared_files(result) == [os.path.join(out, "SMALL.BMP")],
          f"pictures over the limit in {fixed >> 20} MB: exit {result.returncode}, {result.stderr!r}")
    # A 600-byte TIFF claiming just under the limit, its data missing: refused.
    path = os.path.join(folder, "claim9984.tif")
    write_claiming_tiff(path, 9984, 9984)
    result = prepare(["--out", out, path])
    check(result.returncode == 1 and "damaged picture data" in result.stderr and not prepared_files(result),
          f"a TIFF without its pixels: exit {result.returncode}, {result.stderr!r}")
    # Exactly the limit: 100 million pixels of 3 bytes decoded, then 4 bytes
    # of RGBA each.
    path = os.path.join(folder, "limit.png")
    write_flat_png(path, 10000, 10000)
    limit = fixed + 8 * 100_000_000
    result = subprocess.run([MRQTOOL, "prepare", "--dither=0", "--out", out, path], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, timeout=300, preexec_fn=limited(limit))
    if check(result.returncode == 0, f"10000 x 10000 in {limit >> 20} MB: {result.stderr!r}"):
        prepared = Image.open(prepared_files(result)[0])
        colours = set(prepared.convert("RGB").getdata())
        check(prepared.size == (480, 480) and len(colours) == 1, f"10000 x 10000: {prepared.size}, {colours}")


def check_damaged_pictures(folder):
    """Pictures cut short, or of a coding the decoder lacks, in every format:
    one error line each, no file; the good picture among them is prepared."""
    photo = paint_photo(300, 200, 12)
    good = {}
    for name, keywords in (("png", {}), ("jpg", {"quality": 90}), ("webp", {"quality": 90}), ("tif", {}),
                           ("bmp", {}), ("lzw.tif", {"compression": "tiff_lzw"})):
        good[name] = os.path.join(folder, "whole." + name)
        photo.save(good[name], **keywords)
    for name in ("gif", "pcx"):
        good[name] = os.path.join(folder, "whole." + name)
        photo.convert("P", palette=Image.ADAPTIVE).save(good[name])
    damaged = []
    for name, path in good.items():
        with open(path, "rb") as f:
            data = f.read()
        for share in (0.5, 0.9):
            cut = os.path.join(folder, f"cut{int(share * 100)}.{name}")
            with open(cut, "wb") as f:
                f.write(data[:int(len(data) * share)])
            damaged.append(cut)
    jpeg_tiff = os.path.join(folder, "jpeg-in.tif")
    photo.save(jpeg_tiff, compression="jpeg")
    damaged.append(jpeg_tiff)
    out = os.path.join(folder, "damaged")
    whole = os.path.join(folder, "whole.png")
    result = prepare(["--out", out] + damaged + [whole])
    errors = result.stderr.splitlines()
    check(result.returncode == 1 and prepared_files(result) == [os.path.join(out, "WHOLE.BMP")]
          and os.listdir(out) == ["WHOLE.BMP"], f"damaged pictures: exit {result.returncode}, "
                                                f"prepared {prepared_files(result)}, folder {os.listdir(out)}")
    for path in damaged:
        lines = [e for e in errors if e.startswith(f"mrqtool prepare: {path}: ")]
        check(len(lines) == 1, f"{os.path.basename(path)}: error lines {lines}")
    check(len(errors) == len(damaged), f"damaged pictures: {len(errors)} error lines for {len(damaged)}")
    check(any("JPEG-compressed TIFF" in e for e in errors), f"JPEG in TIFF: {errors}")
    # The whole pictures themselves are fine.
    result = prepare(["--out", os.path.join(folder, "whole")] + list(good.values()))
    check(result.returncode == 0 and len(prepared_files(result)) == len(good), f"whole pictures: {result.stderr!r}")


def check_file_size_limit(folder):
    """A write that fails (here at a file-size limit, with SIGXFSZ ignored
    as mrqtool does) is reported, its partial file removed, and the next
    pictures are still prepared."""
    big = os.path.join(folder, "big.png")
    paint_photo(640, 480, 13).save(big)
    small = os.path.join(folder, "tiny.png")
    Image.new("RGB", (64, 48), (0, 120, 0)).save(small)
    out = os.path.join(folder, "fsize")
    os.makedirs(out)
    # With --none the pictures keep their sizes: 153 718 bytes of BMP for
    # the big one, 1 654 for the small one.
    limit = 50000

    def limited():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    result = subprocess.run([MRQTOOL, "prepare", "--none", "--out", out, big, small], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, timeout=120, preexec_fn=limited)
    errors = result.stderr.splitlines()
    check(result.returncode == 1 and len(errors) == 1 and os.path.join(out, "BIG.BMP") in errors[0]
          and "File too large" in errors[0], f"a write over the file-size limit: exit {result.returncode}, {errors}")
    check(sorted(os.listdir(out)) == ["TINY.BMP"] and prepared_files(result) == [os.path.join(out, "TINY.BMP")],
          f"after a failed write the folder holds {os.listdir(out)}, prepared {prepared_files(result)}")


# --- presentation, errors, usage, help, progress ------------------------------------

def check_presentation_and_errors(folder):
    drive = os.path.join(folder, "drive")
    out = os.path.join(drive, "show pics")
    os.makedirs(drive)
    good = []
    for i, colour in enumerate([(255, 0, 0), (0, 255, 0)]):
        path = os.path.join(folder, f"good{i}.png")
        Image.new("RGB", (64, 48), colour).save(path)
        good.append(path)
    text = os.path.join(folder, "notes.png")
    with open(text, "w") as f:
        f.write("not a picture\n")
    empty = os.path.join(folder, "empty.jpg")
    open(empty, "w").close()
    cut = os.path.join(folder, "cut.png")
    paint_photo(200, 200, 9).save(cut)
    with open(cut, "r+b") as f:
        f.truncate(300)
    missing = os.path.join(folder, "missing.png")
    # A pipe nobody writes to would keep a reader waiting for ever.
    pipe = os.path.join(folder, "waiting.png")
    os.mkfifo(pipe)
    bad = [text, empty, cut, missing, pipe, folder]
    show = os.path.join(drive, "SHOW.MRQ")
    result = prepare(["--out", out, "--presentation", show + ":draw=7:time=12:erase=13",
                      good[0]] + bad + [good[1]], env={"MRQ_DRIVE_C": drive})
    check(result.returncode == 1, f"failed pictures: exit {result.returncode}, expected 1")
    errors = result.stderr.splitlines()
    check(len(errors) == len(bad) and all(e.startswith("mrqtool prepare: ") for e in errors)
          and all(p + ": " in e for p, e in zip(bad, errors)),
          f"one error line per failed picture, naming it: {errors}")
    listed = run([MRQTOOL, "list", show], env={"MRQ_DRIVE_C": drive})
    rows = [line.split("\t") for line in listed.stdout.splitlines()]
    check(len(rows) == 2 and [r[1] for r in rows] == ["GOOD0.BMP", "GOOD1.BMP"]
          and all(r[3].startswith("7 ") and r[4] == "12" and r[5].startswith("13") for r in rows)
          and all(r[6] == "show pics\\" for r in rows),
          f"presentation of the prepared pictures: {rows}")

    # A folder outside every DOS drive: the slides name the bare pictures,
    # with a warning; they are added after the slides already there.
    elsewhere = os.path.join(folder, "elsewhere")
    result = prepare(["--out", elsewhere, "--presentation", show, good[0]], env={"MRQ_DRIVE_C": drive})
    listed = run([MRQTOOL, "list", show], env={"MRQ_DRIVE_C": drive})
    rows = [line.split("\t") for line in listed.stdout.splitlines()]
    check(result.returncode == 0 and "no DOS path" in result.stderr and len(rows) == 3
          and [r[1] for r in rows] == ["GOOD0.BMP", "GOOD1.BMP", "GOOD0.BMP"] and rows[2][6] == "",
          f"a folder outside the drives: {result.stderr!r} {rows}")

    # Nothing prepared: an existing presentation stays as it was.
    with open(show, "wb") as f:
        f.write(b"old show")
    result = prepare(["--out", out, "--presentation", show, text, missing], env={"MRQ_DRIVE_C": drive})
    with open(show, "rb") as f:
        check(result.returncode == 1 and f.read() == b"old show",
              f"a presentation of no pictures replaced the old one: exit {result.returncode}")

    usage_cases = [
        [],
        ["--fit", "--fill", good[0]],
        ["--dither=1.5", good[0]],
        ["--dither=", good[0]],
        ["--dither=nan", good[0]],
        ["--dither", good[0]],
        [good[0], "--dither"],
        ["--presentation", "P.MRQ:draw=13", good[0]],
        ["--presentation", "P.MRQ:time=256", good[0]],
        ["--presentation", "P.MRQ:loud", good[0]],
        ["--presentation", ":time=3", good[0]],
        ["--out"],
        ["--vga", good[0]],
        ["--ega=yes", good[0]],
    ]
    for args in usage_cases:
        result = prepare(args, cwd=folder)
        check(result.returncode == 2 and "usage: mrqtool prepare" in result.stderr and result.stdout == "",
              f"usage error {args}: exit {result.returncode}, stderr {result.stderr!r}")
    check(not os.path.exists(os.path.join(folder, "P.MRQ")), "a presentation written after a usage error")
    check(not any(e.endswith(".BMP") for e in os.listdir(folder)), "a picture written after a usage error")

    result = prepare(["--help"])
    check(result.returncode == 0 and all(option in result.stdout for option in
                                         ("--ega", "--fit", "--fill", "--none", "--dither", "--out",
                                          "--presentation", "draw=", "time=", "erase=")),
          f"--help: exit {result.returncode}, {result.stdout!r}")

    not_folder = os.path.join(folder, "plain")
    open(not_folder, "w").close()
    result = prepare(["--out", not_folder, good[0]])
    check(result.returncode == 1 and "not a folder" in result.stderr, f"--out on a file: {result.stderr!r}")


def check_progress(folder):
    pictures = []
    for i in range(3):
        path = os.path.join(folder, f"progress{i}.png")
        Image.new("RGB", (30, 20), (i * 80, 0, 0)).save(path)
        pictures.append(path)
    # On a terminal: a progress line that goes away at the end.
    controller, terminal = pty.openpty()
    process = subprocess.Popen([MRQTOOL, "prepare", "--out", os.path.join(folder, "tty")] + pictures,
                               stdout=subprocess.DEVNULL, stderr=terminal, env=dict(os.environ, MRQ_VIDEO="headless"))
    os.close(terminal)
    shown = b""
    while True:
        try:
            chunk = os.read(controller, 4096)
        except OSError:
            break
        if not chunk:
            break
        shown += chunk
    os.close(controller)
    check(process.wait(timeout=60) == 0, "prepare on a terminal failed")
    text = shown.decode(errors="replace")
    check(all(f"preparing {i} of 3" in text for i in (1, 2, 3)) and text.endswith("\r\033[K"),
          f"progress on a terminal: {text!r}")
    # Not on a pipe.
    result = prepare(["--out", os.path.join(folder, "pipe")] + pictures)
    check(result.returncode == 0 and result.stderr == "", f"progress on a pipe: {result.stderr!r}")


def check_corpus_sweep(folder):
    """Every corpus file, damaged ones among them: a prepared picture the
    player loads, or one error line; nothing else, and no crash."""
    files = sorted(os.path.join(root, name) for root, _, names in os.walk(CORPUS) for name in names
                   if not name.startswith(("LICENSE", "README")))
    out = os.path.join(folder, "sweep")
    result = prepare(["--out", out] + files)
    check(result.returncode in (0, 1), f"corpus sweep: exit {result.returncode}: {result.stderr[-500:]}")
    written = prepared_files(result)
    errors = result.stderr.splitlines()
    check(len(written) + len(errors) == len(files),
          f"corpus sweep: {len(written)} pictures and {len(errors)} errors for {len(files)} files")
    print(f"corpus sweep: {len(written)} of {len(files)} files prepared")
    info = run([MRQTOOL, "info"] + written)
    results = re.findall(r"^result=(.*)$", info.stdout, re.M)
    depths = re.findall(r"^depth=(.*)$", info.stdout, re.M)
    check(results == ["0"] * len(written) and depths == ["4"] * len(written),
          f"corpus sweep: the player does not load every prepared picture as 4 bits: {results} {depths}")


def missing_corpus_files():
    """The corpus files the checks read that are not there."""
    names = ["hopper.bmp"] + [os.path.relpath(path, CORPUS) for path in corpus_photos()]
    return sorted(set(name for name in names if not os.path.isfile(os.path.join(CORPUS, name))))


def main():
    missing = missing_corpus_files()
    if missing:
        print(f"FAIL: corpus files missing from {CORPUS}: {', '.join(missing)}")
        return 1
    with tempfile.TemporaryDirectory() as folder:
        photos = made_photos(folder) + corpus_photos()
        for adapter in ("vga", "ega"):
            check_shown_unchanged(photos, adapter, folder)
        check_closer_than_player(folder)
        check_sizes(folder)
        check_cuts(folder)
        check_dither(folder)
        check_orientation_and_transparency(folder)
        check_names(folder)
        check_presentation_and_errors(folder)
        check_progress(folder)
        check_opens_only_named_file(folder)
        check_size_limit_and_memory(folder)
        check_damaged_pictures(folder)
        check_file_size_limit(folder)
        check_corpus_sweep(folder)
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
