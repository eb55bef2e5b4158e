#!/usr/bin/python3
"""Checks the colours of `mrqtool prepare` as the player shows them:

- pure black and pure white areas of a photo stay pure, on the VGA and on
  the EGA;
- around a picture that does not fill the screen the player shows black:
  the colour it puts on screen index 0 is black, also for a photo that has
  no black of its own;
- on the EGA a yellow flower is yellow: its petals, seen from a distance
  (the mean in linear light), are close to the photo's yellow in the colours
  the EGA shows for the indices, and they use the EGA's own yellow.

The pictures are painted here with PIL: soft fields of colour with grain.

Usage: prepare_quality_test.py MRQTOOL
"""

import os
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw, ImageFilter

MRQTOOL = os.path.abspath(sys.argv[1])

EGA_COLOURS = [
    (0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170),
    (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255),
    (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255),
]

# The petals' mean colour as the EGA shows them is at most this far from the
# photo's (CIELAB delta E 1976). Light red mixed with white, the old result,
# is about 31 away; the mix of the EGA's yellow with its reds and greys about 13.
PETAL_DELTA_E = 16

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def prepare_and_render(picture, flags, folder):
    """The prepared file's screen indices and the colours the screen shows
    for them: on the VGA the palette the player sets, on the EGA the
    standard colours."""
    out = os.path.join(folder, "out")
    result = subprocess.run([MRQTOOL, "prepare", "--out", out] + flags + [picture], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, timeout=120)
    if not check(result.returncode == 0, f"prepare {flags} {picture}: {result.stderr.strip()}"):
        return None, None
    prepared = result.stdout.split("\t")[1].strip()
    rendered_path = os.path.join(folder, "render.png")
    # The folder is drive C:, so that its temporary name need not be a DOS name.
    result = subprocess.run([MRQTOOL, "render", prepared, rendered_path], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, timeout=120, cwd=folder,
                            env=dict(os.environ, MRQ_DRIVE_C=folder))
    if not check(result.returncode == 0, f"render {prepared}: {result.stderr.strip()}"):
        return None, None
    os.remove(prepared)
    rendered = Image.open(rendered_path)
    if "--ega" in flags:
        colours = EGA_COLOURS
    else:
        flat = rendered.getpalette()[:48]
        colours = [tuple(flat[3 * i:3 * i + 3]) for i in range(16)]
    return rendered, colours


def grain(image, amount, seed):
    """The image with photographic grain: a noise field blended in."""
    noise = Image.effect_noise(image.size, 40).convert("RGB")
    return Image.blend(image, noise, amount / 255 * 2)


def painted_landscape(width, height):
    """Sky, hills and a field: soft gradients in blues, greens and ochres."""
    sky = Image.linear_gradient("L").resize((width, height))
    image = Image.merge("RGB", [sky.point(lambda v: 70 + v // 2), sky.point(lambda v: 110 + v // 3),
                                sky.point(lambda v: 210 - v // 4)])
    draw = ImageDraw.Draw(image)
    draw.ellipse((-width // 3, height // 2, width, height * 2), fill=(70, 130, 50))
    draw.ellipse((width // 3, height * 2 // 3, width * 3 // 2, height * 2), fill=(170, 140, 60))
    return grain(image.filter(ImageFilter.GaussianBlur(6)), 12, 1)


# --- pure black and white --------------------------------------------------------

def check_pure_black_and_white(folder):
    # Small areas, a share of a percent each: a quantizer choosing by how
    # much of the picture a colour covers gives them a near colour.
    picture = painted_landscape(640, 480).point(lambda v: v // 3 + 8)
    draw = ImageDraw.Draw(picture)
    black_box, white_box = (40, 40, 90, 76), (540, 400, 590, 436)
    draw.rectangle(black_box, fill=(0, 0, 0))
    draw.rectangle(white_box, fill=(255, 255, 255))
    path = os.path.join(folder, "purebw.png")
    picture.save(path)
    for flags, rows in (([], 480), (["--ega"], 350)):
        rendered, colours = prepare_and_render(path, ["--fit"] + flags, folder)
        if rendered is None:
            continue
        scale = rows / 480
        for box, pure in ((black_box, (0, 0, 0)), (white_box, (255, 255, 255))):
            # The inside of the box, a few pixels in from its edges (the
            # scaling to the EGA's rows blurs them).
            x1, y1, x2, y2 = box[0] + 3, round(box[1] * scale) + 3, box[2] - 3, round(box[3] * scale) - 3
            shown = {colours[rendered.getpixel((x, y))] for y in range(y1, y2) for x in range(x1, x2)}
            check(shown == {pure}, f"{flags}: the {pure} area shows {sorted(shown)[:4]}")


# --- black around the picture ------------------------------------------------------

def check_black_around(folder):
    """A wide photo without black leaves screen above and below it: the
    player's screen index 0, which fills that screen, must be black."""
    picture = painted_landscape(900, 300).point(lambda v: 60 + v * 3 // 4)
    path = os.path.join(folder, "wide.png")
    picture.save(path)
    for flags in ([], ["--ega"]):
        rendered, colours = prepare_and_render(path, ["--fit"] + flags, folder)
        if rendered is None:
            continue
        check(rendered.height < (350 if flags else 480), f"{flags}: the wide photo fills the screen")
        check(colours[0] == (0, 0, 0), f"{flags}: the screen around the picture shows {colours[0]}, not black")


# --- a yellow flower on the EGA -----------------------------------------------------

def linear(c):
    c /= 255
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def lab_of_linear(r, g, b):
    x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047
    y = 0.2126 * r + 0.7152 * g + 0.0722 * b
    z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883

    def f(t):
        return t ** (1 / 3) if t > 216 / 24389 else (24389 / 27 * t + 16) / 116
    return 116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))


def mean_lab(colours):
    """The colour a patch of these colours looks from a distance."""
    sums = [0.0, 0.0, 0.0]
    for colour in colours:
        for c in range(3):
            sums[c] += linear(colour[c])
    return lab_of_linear(*(s / len(colours) for s in sums))


def yellow_flower(size):
    """A yellow flower filling most of the picture on dark green leaves."""
    image = Image.new("RGB", (size, size), (40, 80, 30))
    draw = ImageDraw.Draw(image)
    for k in range(12):
        draw.ellipse((size * k // 12, size * (k * 7 % 12) // 12, size * k // 12 + size // 3,
                      size * (k * 7 % 12) // 12 + size // 5), fill=(30 + k * 4, 100 + k * 5, 30))
    image = image.filter(ImageFilter.GaussianBlur(8))
    petals = Image.radial_gradient("L").resize((size, size))
    # Petals: bright lemon yellow at the rim to a golden yellow inside.
    yellow = Image.merge("RGB", [petals.point(lambda v: 230 + v // 12), petals.point(lambda v: 160 + v * 3 // 8),
                                 petals.point(lambda v: 10 + v // 8)])
    mask = Image.new("L", (size, size), 0)
    centre = size // 2
    ImageDraw.Draw(mask).ellipse((centre - size * 2 // 5, centre - size * 2 // 5,
                                  centre + size * 2 // 5, centre + size * 2 // 5), fill=255)
    image.paste(yellow, (0, 0), mask.filter(ImageFilter.GaussianBlur(3)))
    ImageDraw.Draw(image).ellipse((centre - size // 12, centre - size // 12, centre + size // 12,
                                   centre + size // 12), fill=(120, 70, 10))
    return grain(image, 10, 2)


def check_yellow_flower_on_ega(folder):
    size = 480
    flower = yellow_flower(size)
    path = os.path.join(folder, "flower.png")
    # Square pixels on a 640 x 350 screen: 480 x 480 becomes 480 x 350.
    flower.save(path)
    rendered, colours = prepare_and_render(path, ["--ega", "--fit"], folder)
    if rendered is None:
        return
    source = flower.resize(rendered.size, Image.LANCZOS)
    width, height = rendered.size
    # A ring of petals between the centre and the rim.
    cx, cy = width / 2, height / 2
    ring = [(x, y) for y in range(height) for x in range(width)
            if 0.2 < ((x - cx) / (width * 0.4)) ** 2 + ((y - cy) / (height * 0.4)) ** 2 < 0.8]
    want = mean_lab([source.getpixel(p) for p in ring])
    indices = [rendered.getpixel(p) for p in ring]
    got = mean_lab([colours[i] for i in indices])
    delta = sum((a - b) ** 2 for a, b in zip(want, got)) ** 0.5
    print(f"yellow flower on the EGA: petals Lab {want[0]:.0f} {want[1]:.0f} {want[2]:.0f} shown as "
          f"{got[0]:.0f} {got[1]:.0f} {got[2]:.0f}, delta E {delta:.1f}")
    check(delta <= PETAL_DELTA_E, f"EGA yellow flower: the petals are {delta:.1f} from their colour")
    check(indices.count(14) > len(indices) // 4, "EGA yellow flower: the petals hardly use the EGA's yellow")


def main():
    with tempfile.TemporaryDirectory() as folder:
        check_pure_black_and_white(folder)
        check_black_around(folder)
        check_yellow_flower_on_ega(folder)
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        print(f"{len(failures)} failures")
        sys.exit(1)
    print("all passed")


if __name__ == "__main__":
    main()
