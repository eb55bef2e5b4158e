#!/usr/bin/python3
"""Scores `mrqtool prepare` against the 16-colour quantizers Debian has
(pngquant, ImageMagick with and without Floyd-Steinberg dithering) on what
the player shows, photo by photo, in one run, and prints the mean figures.

Each photo is fitted to 640 x 480 (and for the EGA then to 640 x 350) once,
with PIL's Lanczos filter, and every side is given that same picture: prepare
with --none (so that it scales nothing), the peers as a PNG. Every result is
saved as a 4-bit BMP and loaded by `mrqtool render`; what the screen shows is
the render's indices in the colours the player sets: on the VGA the 6-bit DAC
level of each palette component (value div 4), on the EGA the standard colour
of the screen index. The player's own load of the 24-bit photo is scored too.

Figures (means over the photos): CIEDE2000 pixel by pixel and its 95th
percentile; "blur" compares copies blurred in linear light (Gaussian,
sigma 1.2), as the eye sees dither from a distance: CIEDE2000 and SSIM; and
the seconds per photo: on the fitted PNG, and from the original file (prepare
--fit against ImageMagick's resize followed by pngquant).

The photos come from Debian packages: python3-skimage's data, the GNOME and
Plasma wallpapers (the tuning set), and, with --held-out, the MATE and Lomiri
wallpapers, which nothing was tuned to.

Usage: prepare_quality.py MRQTOOL [--baseline OLD_MRQTOOL] [--held-out]
                          [--jobs N] [--per-photo]
"""

import argparse
import concurrent.futures
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

import numpy as np
from PIL import Image, ImageOps
from scipy.ndimage import gaussian_filter
from skimage.color import deltaE_ciede2000, rgb2lab
from skimage.metrics import structural_similarity

SKIMAGE = "/usr/lib/python3/dist-packages/skimage/data"
PLASMA = "/usr/share/wallpapers"
GNOME = "/usr/share/backgrounds/gnome"
MATE = "/usr/share/backgrounds/mate"
LOMIRI = "/usr/share/backgrounds"

# Faces, animals, skies, landscapes, a page of text, dark scenes, yellows.
TUNING = [
    f"{SKIMAGE}/astronaut.png", f"{SKIMAGE}/coffee.png", f"{SKIMAGE}/chelsea.png", f"{SKIMAGE}/rocket.jpg",
    f"{SKIMAGE}/motorcycle_left.png", f"{SKIMAGE}/hubble_deep_field.jpg", f"{SKIMAGE}/retina.jpg",
    f"{SKIMAGE}/page.png",
    f"{PLASMA}/Autumn/contents/images/1600x1200.jpg", f"{PLASMA}/BytheWater/contents/images/1600x1200.jpg",
    f"{PLASMA}/ColorfulCups/contents/images/2560x1600.jpg", f"{PLASMA}/FallenLeaf/contents/images/1600x1200.jpg",
    f"{PLASMA}/Path/contents/images/1600x1200.jpg", f"{PLASMA}/EveningGlow/contents/images/1600x1200.jpg",
    f"{GNOME}/wood-d.webp",
]
HELD_OUT = [
    f"{MATE}/nature/YellowFlower.jpg", f"{MATE}/nature/Dune.jpg", f"{MATE}/nature/LadyBird.jpg",
    f"{MATE}/abstract/Elephants.jpg", f"{MATE}/nature/GreenMeadow.jpg", f"{MATE}/nature/Storm.jpg",
    f"{LOMIRI}/Fossa_by_Jasper_Roks.jpg", f"{LOMIRI}/sunset_by_Aitzol_Berasategi.jpg",
    f"{LOMIRI}/Bridge_by_Sander_Klootwijk.jpg", f"{LOMIRI}/Kleiber_by_Lukas_Baubkus.jpg",
    f"{LOMIRI}/Dragonfly_by_Bolly.jpg",
]

EGA_COLOURS = np.array([
    (0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170),
    (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255),
    (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255)], dtype=np.uint8)
# The 14 standard colours a picture can keep on its own indices when the
# player's placing is not steered: light magenta and yellow (13, 14) would
# receive grey and light grey. Their BMP entries hold the grey targets the
# player places there, and no pixel uses them.
EGA_PEER_INDICES = [i for i in range(16) if i not in (13, 14)]
EGA_PEER_PALETTE = [tuple(EGA_COLOURS[i]) for i in range(13)] + [(127, 127, 127), (191, 191, 191), (255, 255, 255)]

MRQTOOL = ""
BASELINE = ""
NO_PEERS = False


def run(args, **kwargs):
    result = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kwargs)
    if result.returncode != 0:
        raise RuntimeError(f"{' '.join(args)}: exit {result.returncode}: {result.stderr.decode().strip()}")
    return result


def timed(args):
    start = time.perf_counter()
    run(args)
    return time.perf_counter() - start


# --- pictures ---------------------------------------------------------------------

def fitted_photo(path):
    """The photo as every side gets it: upright, RGB on black, fitted to 640 x 480."""
    image = ImageOps.exif_transpose(Image.open(path))
    if image.mode in ("RGBA", "LA", "PA") or "transparency" in image.info:
        image = image.convert("RGBA")
        backdrop = Image.new("RGBA", image.size, (0, 0, 0, 255))
        image = Image.alpha_composite(backdrop, image)
    image = image.convert("RGB")
    scale = min(640 / image.width, 480 / image.height)
    size = (max(1, min(640, round(image.width * scale))), max(1, min(480, round(image.height * scale))))
    return image.resize(size, Image.LANCZOS)


def ega_photo(fitted):
    """The fitted photo on the EGA's 350 rows, which fill the same 4:3 screen."""
    return fitted.resize((fitted.width, max(1, round(fitted.height * 350 / 480))), Image.LANCZOS)


def write_bmp4(path, indices, palette):
    """A 4-bit BMP: indices (h x w, 0..15) and 16 palette colours."""
    height, width = indices.shape
    row_bytes = ((width + 1) // 2 + 3) // 4 * 4
    rows = []
    for y in range(height - 1, -1, -1):
        row = indices[y].astype(np.uint8)
        if width % 2:
            row = np.append(row, 0)
        packed = (row[0::2] << 4) | row[1::2]
        rows.append(packed.tobytes().ljust(row_bytes, b"\0"))
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    colours = colours.ljust(64, b"\0")
    data = b"".join(rows)
    offset = 14 + 40 + 64
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(data), 2835, 2835, 16, 16)
    with open(path, "wb") as f:
        f.write(header + info + colours + data)


def bmp4_of_png(png_path, bmp_path):
    """A peer's 16-colour PNG (palette or not) as a 4-bit BMP."""
    rgb = np.asarray(Image.open(png_path).convert("RGB"))
    colours, indices = np.unique(rgb.reshape(-1, 3), axis=0, return_inverse=True)
    if len(colours) > 16:
        raise RuntimeError(f"{png_path}: {len(colours)} colours")
    palette = [tuple(c) for c in colours] + [tuple(colours[-1])] * (16 - len(colours))
    write_bmp4(bmp_path, indices.reshape(rgb.shape[:2]), palette)


def bmp4_of_ega_png(png_path, bmp_path):
    """A peer's picture in the 14 usable EGA colours as a 4-bit BMP, each
    colour on its own index."""
    rgb = np.asarray(Image.open(png_path).convert("RGB")).astype(int)
    distance = ((rgb[:, :, None, :] - EGA_COLOURS[None, None, EGA_PEER_INDICES, :].astype(int)) ** 2).sum(axis=3)
    indices = np.array(EGA_PEER_INDICES)[distance.argmin(axis=2)]
    write_bmp4(bmp_path, indices, EGA_PEER_PALETTE)


def shown(picture, adapter, folder):
    """What the player's screen shows for a picture file, as 8-bit RGB."""
    out = os.path.join(folder, "render.png")
    # The folder is drive C:, so that its long temporary name need not be
    # a DOS name.
    run([MRQTOOL, "render", picture, out], env=dict(os.environ, MRQ_DRIVE_C=folder), cwd=folder)
    rendered = Image.open(out)
    indices = np.asarray(rendered)
    if adapter == "ega":
        return EGA_COLOURS[indices]
    palette = np.array(rendered.getpalette()[:48], dtype=int).reshape(16, 3)
    dac = ((palette >> 2) * 255 + 31) // 63
    return dac.astype(np.uint8)[indices]


# --- scores -----------------------------------------------------------------------

def linear(srgb):
    return np.where(srgb <= 0.04045, srgb / 12.92, ((srgb + 0.055) / 1.055) ** 2.4)


def gamma(lin):
    lin = np.clip(lin, 0, 1)
    return np.where(lin <= 0.0031308, lin * 12.92, 1.055 * lin ** (1 / 2.4) - 0.055)


def blurred(srgb):
    lin = linear(srgb)
    return gamma(np.stack([gaussian_filter(lin[:, :, c], 1.2) for c in range(3)], axis=2))


def scores(source, result):
    a = np.asarray(source, dtype=np.float64) / 255
    b = np.asarray(result, dtype=np.float64) / 255
    delta = deltaE_ciede2000(rgb2lab(a), rgb2lab(b))
    ba, bb = blurred(a), blurred(b)
    blur_delta = deltaE_ciede2000(rgb2lab(ba), rgb2lab(bb))
    ssim = structural_similarity(ba, bb, channel_axis=2, data_range=1.0)
    return {"de": float(delta.mean()), "de95": float(np.percentile(delta, 95)), "blur": float(blur_delta.mean()),
            "ssim": float(ssim)}


# --- the sides --------------------------------------------------------------------

def prepared(tool, flags, picture, folder):
    out = os.path.join(folder, "prepared")
    shutil.rmtree(out, ignore_errors=True)
    start = time.perf_counter()
    result = run([tool, "prepare", "--out", out] + flags + [picture])
    seconds = time.perf_counter() - start
    return result.stdout.decode().split("\t")[1].strip(), seconds


def score_photo(path):
    """Every side's scores for one photo: {adapter: {side: figures}}."""
    with tempfile.TemporaryDirectory() as folder:
        fitted = fitted_photo(path)
        fitted_png = os.path.join(folder, "fitted.png")
        fitted.save(fitted_png)
        ega = ega_photo(fitted)
        ega_png = os.path.join(folder, "ega.png")
        ega.save(ega_png)
        bmp = os.path.join(folder, "side.bmp")
        png = os.path.join(folder, "side.png")
        figures = {"vga": {}, "ega": {}}

        def add(adapter, side, picture, seconds, original_seconds=None):
            source = ega if adapter == "ega" else fitted
            entry = scores(source, shown(picture, adapter, folder))
            entry["s"] = seconds
            entry["s_original"] = original_seconds
            figures[adapter][side] = entry

        tools = [("prepare", MRQTOOL)] + ([("before: prepare", BASELINE)] if BASELINE else [])
        for label, tool in tools:
            for suffix, flags in (("", []), (" --dither=0", ["--dither=0"])):
                original_seconds = prepared(tool, ["--fit"] + flags, path, folder)[1] if not suffix else None
                file, seconds = prepared(tool, ["--none"] + flags, fitted_png, folder)
                add("vga", label + suffix, file, seconds, original_seconds)
                file, seconds = prepared(tool, ["--none", "--ega"] + flags, ega_png, folder)
                add("ega", label + suffix, file, seconds)

        if NO_PEERS:
            return figures
        resize_png = os.path.join(folder, "resized.png")
        resize_seconds = timed(["convert", path, "-auto-orient", "-resize", "640x480", resize_png])
        seconds = timed(["pngquant", "16", "--force", "--output", png, fitted_png])
        bmp4_of_png(png, bmp)
        add("vga", "pngquant 16", bmp, seconds, seconds + resize_seconds)

        for side, dither in (("ImageMagick FS", ["-dither", "FloydSteinberg"]), ("ImageMagick none", ["+dither"])):
            seconds = timed(["convert", fitted_png] + dither + ["-colors", "16", png])
            bmp4_of_png(png, bmp)
            add("vga", side, bmp, seconds)
            remap = os.path.join(folder, "ega14.png")
            colours = Image.new("RGB", (len(EGA_PEER_INDICES), 1))
            colours.putdata([tuple(int(v) for v in EGA_COLOURS[i]) for i in EGA_PEER_INDICES])
            colours.save(remap)
            seconds = timed(["convert", ega_png] + dither + ["-remap", remap, png])
            bmp4_of_ega_png(png, bmp)
            add("ega", side, bmp, seconds)

        own = os.path.join(folder, "own.bmp")
        fitted.save(own)
        add("vga", "the player's own 24-bit load", own, None)
        return figures


# --- the report -------------------------------------------------------------------

def mean(values):
    values = [v for v in values if v is not None]
    return sum(values) / len(values) if values else None


def print_table(adapter, results, names):
    sides = list(results[0][adapter].keys())
    print(f"\n{adapter.upper()} (means over {len(results)} photos)")
    print(f"| {'side':<30} | ΔE00 | ΔE00 95th | blur ΔE00 | blur SSIM | s per photo | s from original |")
    print(f"|{'-' * 32}|------|-----------|-----------|-----------|-------------|-----------------|")
    for side in sides:
        rows = [r[adapter][side] for r in results]

        def figure(key, form):
            value = mean([row[key] for row in rows])
            return form.format(value) if value is not None else ""
        print(f"| {side:<30} | {figure('de', '{:.2f}'):>4} | {figure('de95', '{:.2f}'):>9} | "
              f"{figure('blur', '{:.2f}'):>9} | {figure('ssim', '{:.3f}'):>9} | {figure('s', '{:.3f}'):>11} | "
              f"{figure('s_original', '{:.3f}'):>15} |")


def print_per_photo(adapter, results, names):
    sides = list(results[0][adapter].keys())
    print(f"\n{adapter.upper()} blur ΔE00 photo by photo")
    print("| photo | " + " | ".join(sides) + " |")
    for name, result in zip(names, results):
        print(f"| {name} | " + " | ".join(f"{result[adapter][side]['blur']:.2f}" for side in sides) + " |")


def main():
    global MRQTOOL, BASELINE, NO_PEERS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("mrqtool")
    parser.add_argument("--baseline", default="", help="an older mrqtool whose prepare is scored beside")
    parser.add_argument("--held-out", action="store_true", help="the MATE and Lomiri photos in place of the tuning set")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--per-photo", action="store_true", help="also the blur figures photo by photo")
    parser.add_argument("--photos", nargs="*", help="these photos in place of a set")
    parser.add_argument("--no-peers", action="store_true", help="prepare only, for a quicker comparison")
    arguments = parser.parse_args()
    MRQTOOL = os.path.abspath(arguments.mrqtool)
    BASELINE = os.path.abspath(arguments.baseline) if arguments.baseline else ""
    NO_PEERS = arguments.no_peers
    photos = arguments.photos or (HELD_OUT if arguments.held_out else TUNING)
    missing = [p for p in photos if not os.path.exists(p)]
    for p in missing:
        print(f"skipped (not installed): {p}", file=sys.stderr)
    photos = [p for p in photos if p not in missing]
    if not photos:
        sys.exit("no photos: install python3-skimage and the wallpaper packages")
    with concurrent.futures.ProcessPoolExecutor(max_workers=arguments.jobs) as pool:
        results = list(pool.map(score_photo, photos))
    names = [os.path.basename(p) if "/contents/" not in p else p.split("/")[-4] for p in photos]
    for adapter in ("vga", "ega"):
        print_table(adapter, results, names)
        if arguments.per_photo:
            print_per_photo(adapter, results, names)


if __name__ == "__main__":
    main()
