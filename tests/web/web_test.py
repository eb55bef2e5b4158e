#!/usr/bin/env python3
"""Tests of the player in a web browser: pages made by 'mrqtool web' (and the
drop page) played in a headless chromium through the DevTools protocol, their
canvas compared pixel for pixel with the snapshots the native mrq takes at
the same emulated moments; real keys and clicks sent to a page; and the
command's own checks.

Usage: web_test.py BUILD_FOLDER [unittest arguments]
BUILD_FOLDER holds bin/mrq, bin/mrqtool, web/index.html and demo/ (the test
command scripts/test-web makes them).
"""
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse
from pathlib import Path

from PIL import Image

sys.path.insert(0, str(Path(__file__).resolve().parent))
import devtools  # noqa: E402

BUILD = Path(sys.argv.pop(1) if len(sys.argv) > 1 else "build").resolve()
MRQ = BUILD / "bin/mrq"
MRQTOOL = BUILD / "bin/mrqtool"
DROP_PAGE = BUILD / "web/index.html"
DEMO = BUILD / "demo"
DEMO_PICTURES = ["RAINBOW.PCX", "RINGS.PCX", "BANDS.GIF", "HILLS.BMP", "BADGE.BMP", "TILES.BMP", "SMALL.TIF",
                 "COMPASS.PCX", "VALLEY.TIF", "EVENING.TIF", "DUSK.GIF", "CHECKS.GIF"]

# A show of every draw effect (1 to 12) and every erase effect (1 to 13);
# every other slide waits for ever, so that the script's keys and clicks
# move it on.
EFFECT_SLIDES = [f"{DEMO_PICTURES[(i - 1) % 12]}:draw={(i - 1) % 12 + 1}:time={255 if i % 2 else 1}:erase={i}"
                 for i in range(1, 14)]
EFFECT_INPUT = """\
3.0 key Space
7.5 down left 320 240
7.6 up left 320 240
12.0 key Enter
16.5 key a
20.0 down right 10 10
20.1 up right 10 10
24.0 key Shift+Tab
29.0 key F1
44.0 key Esc
"""


def run(command, **options):
    return subprocess.run([str(c) for c in command], capture_output=True, text=True, **options)


def native_snapshots(folder, presentation, moments, script_input="", adapter="vga", cyclic=False):
    """The native player's snapshots at each moment, as RGB images."""
    shots = Path(tempfile.mkdtemp(prefix="native-", dir=folder))
    # The script's lines go in time order, the input first at equal times.
    lines = [line for line in script_input.splitlines() if line.strip()]
    lines += [f"{t} snapshot {shots}/{i:03}.png" for i, t in enumerate(moments)]
    lines.sort(key=lambda line: float(line.split()[0]))
    script = shots / "script"
    script.write_text("\n".join(lines) + "\n")
    env = dict(os.environ, MRQ_VIDEO="headless", MRQ_CLOCK="virtual", MRQ_SCRIPT=str(script), MRQ_ADAPTER=adapter,
               MRQ_QUIET="1", TEMP="C:" + str(shots).replace("/", "\\"))  # a temporary folder of its own
    command = [MRQ, presentation] + (["c"] if cyclic else [])
    result = run(command, cwd=folder, env=env, timeout=300)
    if result.returncode != 0:
        raise AssertionError(f"mrq failed: {result.stderr}")
    missing = [t for i, t in enumerate(moments) if not (shots / f"{i:03}.png").exists()]
    if missing:
        raise AssertionError(f"the native show ended before {missing}")
    return [Image.open(shots / f"{i:03}.png").convert("RGB") for i in range(len(moments))]


def page_url(page, **settings):
    return page.as_uri() + "#" + "&".join(f"{k}={urllib.parse.quote(str(v), safe='')}" for k, v in settings.items())


def canvas_image(browser):
    width, height, rgb = browser.canvas_rgb()
    return Image.frombytes("RGB", (width, height), rgb)


def paused_canvas(browser, url):
    browser.open(url)
    browser.wait_for("document.title === 'paused' || window.mrqExitCode !== undefined", 120)
    if browser.evaluate("document.title") != "paused":
        raise AssertionError(f"{url}: the show ended before its pause moment")
    return canvas_image(browser)


def differing_pixels(a, b):
    if a.size != b.size:
        return -1
    return sum(1 for p, q in zip(a.tobytes(), b.tobytes()) if p != q)


class WebPages(unittest.TestCase):
    """The page's canvas against the native player's snapshots."""

    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="mrq-web-test-"))
        cls.show = cls.work / "show"
        cls.show.mkdir()
        for name in DEMO_PICTURES + ["demo.mrq"]:
            shutil.copy(DEMO / name, cls.show / name)
        made = run([MRQTOOL, "make", cls.show / "effects.mrq"] + EFFECT_SLIDES, cwd=cls.show)
        assert made.returncode == 0, made.stderr
        cls.browser = devtools.Browser()
        cls.compared = 0

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        shutil.rmtree(cls.work, ignore_errors=True)
        print(f"\nweb pages: {cls.compared} moments compared with the native player", file=sys.stderr)

    def make_page(self, presentation, *options):
        page = self.show / (presentation.replace(".", "-") + "-".join(options).replace("-", "") + ".html")
        result = run([MRQTOOL, "web", presentation, page] + list(options), cwd=self.show)
        self.assertEqual(result.returncode, 0, result.stderr)
        return page

    def compare(self, presentation, moments, script_input="", ega=False, cyclic=False):
        adapter = "ega" if ega else "vga"
        options = (["--ega"] if ega else []) + (["--cyclic"] if cyclic else [])
        page = self.make_page(presentation, *options)
        expected = native_snapshots(self.show, presentation, moments, script_input, adapter, cyclic)
        mismatches = []
        for moment, native in zip(moments, expected):
            settings = {"clock": "virtual", "pause": moment, "scale": 1}
            if script_input:
                settings["script"] = script_input
            shown = paused_canvas(self.browser, page_url(page, **settings))
            WebPages.compared += 1
            differing = differing_pixels(shown, native)
            if differing != 0:
                mismatches.append(f"{moment} s: {differing} bytes differ" if differing > 0 else
                                  f"{moment} s: {shown.size} against {native.size}")
        self.assertEqual(mismatches, [], f"{presentation} on {adapter}")

    def test_demo_on_vga_equals_the_native_player(self):
        self.compare("demo.mrq", [round(0.3 + 1.7 * i, 2) for i in range(25)])

    def test_demo_on_ega_equals_the_native_player(self):
        self.compare("demo.mrq", [round(0.9 + 1.7 * i, 2) for i in range(24)], ega=True)

    def test_cyclic_demo_plays_its_second_pass_as_the_native_player(self):
        self.compare("demo.mrq", [44.0, 47.5, 52.25, 61.0], cyclic=True)

    def test_every_effect_with_keys_and_clicks_on_vga(self):
        self.compare("effects.mrq", [round(0.4 + 1.1 * i, 2) for i in range(26)], EFFECT_INPUT)

    def test_every_effect_with_keys_and_clicks_on_ega(self):
        self.compare("effects.mrq", [round(0.95 + 1.1 * i, 2) for i in range(26)], EFFECT_INPUT, ega=True)

    def test_the_drop_page_plays_chosen_files(self):
        moments = [3.5, 17.0]
        expected = native_snapshots(self.show, "demo.mrq", moments)
        for moment, native in zip(moments, expected):
            self.browser.open(page_url(DROP_PAGE, clock="virtual", pause=moment, scale=1))
            self.browser.wait_for("document.body.classList.contains('choosing')")
            document = self.browser.call("DOM.getDocument")
            node = self.browser.call("DOM.querySelector", nodeId=document["root"]["nodeId"], selector="#pick-files")
            files = [str(self.show / name) for name in DEMO_PICTURES + ["demo.mrq"]]
            self.browser.call("DOM.setFileInputFiles", files=files, nodeId=node["nodeId"])
            self.browser.wait_for("document.title === 'paused'", 120)
            WebPages.compared += 1
            self.assertEqual(differing_pixels(canvas_image(self.browser), native), 0, f"{moment} s")

    def test_the_drop_page_reads_a_zip(self):
        archive = self.work / "show.zip"
        subprocess.run([sys.executable, "-m", "zipfile", "-c", str(archive), "demo.mrq", "RAINBOW.PCX", "RINGS.PCX"],
                       cwd=self.show, check=True)
        native = native_snapshots(self.show, "demo.mrq", [2.5])[0]
        self.browser.open(page_url(DROP_PAGE, clock="virtual", pause=2.5, scale=1))
        self.browser.wait_for("document.body.classList.contains('choosing')")
        document = self.browser.call("DOM.getDocument")
        node = self.browser.call("DOM.querySelector", nodeId=document["root"]["nodeId"], selector="#pick-files")
        self.browser.call("DOM.setFileInputFiles", files=[str(archive)], nodeId=node["nodeId"])
        self.browser.wait_for("document.title === 'paused'", 120)
        self.assertEqual(differing_pixels(canvas_image(self.browser), native), 0)

    def test_real_keys_and_clicks_on_the_real_clock(self):
        # Three slides that wait for ever: a key, a click and Esc move the
        # show on and end it, and the page offers to play again.
        made = run([MRQTOOL, "make", self.show / "keys.mrq", "TILES.BMP:time=255", "RINGS.PCX:time=255",
                    "BADGE.BMP:time=255"], cwd=self.show)
        self.assertEqual(made.returncode, 0, made.stderr)
        page = self.make_page("keys.mrq", "--title", 'Keys <&> "test"')
        rest = native_snapshots(self.show, "keys.mrq", [3.0, 8.0, 13.0],
                                "4.0 key Space\n9.0 down left 300 200\n9.1 up left 300 200\n14 key Esc\n")
        expected = [image.tobytes() for image in rest]
        browser = self.browser
        browser.open(page_url(page, scale=1))
        self.assertEqual(browser.evaluate("document.title"), 'Keys <&> "test"')

        def wait_for_screen(index, timeout=30):
            deadline = time.monotonic() + timeout
            while browser.canvas_rgb()[2] != expected[index]:
                if time.monotonic() > deadline:
                    self.fail(f"the page never showed slide {index + 1} at rest")
                time.sleep(0.2)

        wait_for_screen(0)
        time.sleep(1.5)  # the slide waits for ever: nothing moves on by itself
        self.assertEqual(browser.canvas_rgb()[2], expected[0])
        browser.key("Space", " ", 32)
        wait_for_screen(1)
        box = browser.evaluate("(() => { const b = document.getElementById('screen').getBoundingClientRect();"
                               " return [b.left, b.top]; })()")
        browser.click(box[0] + 300, box[1] + 200)
        wait_for_screen(2)
        browser.key("Escape", "Escape", 27)
        browser.wait_for("document.body.classList.contains('ended')", 30)
        self.assertEqual(browser.evaluate("window.mrqExitCode"), 0)
        self.assertIn("MRQ 1.0", browser.evaluate("document.getElementById('ended-text').textContent"))
        self.assertTrue(browser.evaluate("getComputedStyle(document.getElementById('again')).display !== 'none'"))
        browser.evaluate("document.getElementById('again').click()")
        wait_for_screen(0)

    def test_the_page_fits_the_window_goes_full_screen_and_hides_its_bar(self):
        made = run([MRQTOOL, "make", self.show / "still.mrq", "TILES.BMP:time=255"], cwd=self.show)
        self.assertEqual(made.returncode, 0, made.stderr)
        page = self.make_page("still.mrq")
        browser = self.browser
        browser.open(page.as_uri())
        browser.wait_for("document.body.classList.contains('playing')")
        fit = browser.evaluate("Math.floor(Math.min(innerWidth / 640, innerHeight / 480))")
        self.assertGreaterEqual(fit, 1)
        self.assertEqual(browser.evaluate("document.getElementById('screen').style.width"), f"{640 * fit}px")
        self.assertEqual(browser.evaluate("getComputedStyle(document.getElementById('screen')).imageRendering"),
                         "pixelated")
        browser.wait_for("getComputedStyle(document.getElementById('bar')).opacity === '0'", 10)
        browser.key("F11", "F11", 122)
        browser.wait_for("document.fullscreenElement !== null", 10)
        browser.key("F11", "F11", 122)
        browser.wait_for("document.fullscreenElement === null", 10)
        self.assertTrue(browser.evaluate("document.body.classList.contains('playing')"))  # F11 is the page's
        browser.open(page_url(page, scale=2))
        browser.wait_for("document.body.classList.contains('playing')")
        self.assertEqual(browser.evaluate("document.getElementById('screen').style.width"), "1280px")


class WebCommand(unittest.TestCase):
    """What 'mrqtool web' checks and writes."""

    def setUp(self):
        self.work = Path(tempfile.mkdtemp(prefix="mrq-web-command-"))
        self.show = self.work / "show"
        self.show.mkdir()
        for name in ["RINGS.PCX", "BADGE.BMP"]:
            shutil.copy(DEMO / name, self.show / name)

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def web(self, *arguments):
        return run([MRQTOOL, "web"] + list(arguments), cwd=self.show)

    def make(self, *slides):
        made = run([MRQTOOL, "make", "show.mrq"] + list(slides), cwd=self.show)
        self.assertEqual(made.returncode, 0, made.stderr)

    def test_missing_pictures_are_named_and_nothing_is_written(self):
        self.make("RINGS.PCX", "NOPE.PCX", "GONE.GIF", "LOST.BMP:unmarked")
        out = self.show / "show.html"
        out.write_text("earlier page")
        result = self.web("show.mrq", "show.html")
        self.assertEqual(result.returncode, 1)
        self.assertIn("NOPE.PCX", result.stderr)
        self.assertIn("GONE.GIF", result.stderr)
        self.assertNotIn("LOST.BMP", result.stderr)  # unmarked: the player never shows it
        self.assertEqual(len(result.stderr.strip().splitlines()), 1)
        self.assertEqual(out.read_text(), "earlier page")
        self.assertEqual(sorted(p.name for p in self.show.iterdir() if p.name.startswith(".")), [])

    def test_a_picture_outside_the_folder_is_warned_of_once_a_slide(self):
        elsewhere = self.work / "elsewhere"
        elsewhere.mkdir()
        shutil.copy(DEMO / "TILES.BMP", elsewhere / "TILES.BMP")
        self.make("RINGS.PCX", str(elsewhere / "TILES.BMP"), "BADGE.BMP", str(elsewhere / "TILES.BMP"))
        result = self.web("show.mrq", "show.html")
        self.assertEqual(result.returncode, 0, result.stderr)
        warnings = [line for line in result.stderr.splitlines() if "outside" in line]
        self.assertEqual(len(warnings), 2, result.stderr)
        self.assertTrue(all("TILES.BMP" in line for line in warnings))
        self.assertIn("slide 2", warnings[0])
        self.assertIn("slide 4", warnings[1])
        # The picture went in once, under the DOS path the player looks for.
        page = (self.show / "show.html").read_text()
        self.assertEqual(page.count(str(elsewhere / "TILES.BMP")), 1)

    def test_the_page_keeps_mode_and_link_of_the_file_it_replaces(self):
        self.make("RINGS.PCX")
        target = self.show / "real.html"
        target.write_text("old")
        os.chmod(target, 0o640)
        os.symlink("real.html", self.show / "link.html")
        result = self.web("show.mrq", "link.html")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue((self.show / "link.html").is_symlink())
        self.assertEqual(stat.S_IMODE(target.stat().st_mode), 0o640)
        self.assertIn("mrq-show", target.read_text())

    def test_malformed_arguments_and_help(self):
        self.make("RINGS.PCX")
        for arguments in [[], ["show.mrq"], ["show.mrq", "a.html", "--scale", "0"],
                          ["show.mrq", "a.html", "--scale", "9"], ["show.mrq", "a.html", "--loud"],
                          ["show.mrq", "a.html", "--title"]]:
            result = self.web(*arguments)
            self.assertEqual(result.returncode, 2, arguments)
            self.assertIn("usage: mrqtool web", result.stderr)
        self.assertFalse((self.show / "a.html").exists())
        result = self.web("--help")
        self.assertEqual(result.returncode, 0)
        self.assertIn("--cyclic", result.stdout)

    def test_files_that_are_no_presentation(self):
        (self.show / "odd.mrq").write_bytes(b"x" * 90)
        for name, reason in [("odd.mrq", "not a presentation"), ("none.mrq", "cannot be read")]:
            result = self.web(name, "a.html")
            self.assertEqual(result.returncode, 1)
            self.assertIn(reason, result.stderr)

    def test_the_demo_page_is_at_most_its_pictures_and_a_megabyte(self):
        pictures = sum((DEMO / name).stat().st_size for name in DEMO_PICTURES)
        result = run([MRQTOOL, "web", "demo.mrq", self.work / "demo.html"], cwd=DEMO)
        self.assertEqual(result.returncode, 0, result.stderr)
        size = (self.work / "demo.html").stat().st_size
        print(f"\ndemo page: {size} bytes, pictures {pictures} bytes", file=sys.stderr)
        self.assertLessEqual(size, pictures + 1_000_000)


if __name__ == "__main__":
    unittest.main()
