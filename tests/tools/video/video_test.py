#!/usr/bin/env python3
"""mrqtool video end to end: every format decoded back with ffmpeg and compared
with the player's own snapshots at the same emulated times; frame times (one
frame for each change of the screen), frame counts, passes, the fade's
length, the EGA screen at 4:3, the output file's mode and links, and the
failures.

usage: video_test.py MRQTOOL MRQ DEMO

DEMO is the demo presentation's folder in the build tree, whose pictures
(made by examples/make_demo.py) the shows here use.
"""
import concurrent.futures
import hashlib
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

from PIL import Image, ImageChops, ImageStat

MRQTOOL, MRQ, DEMO = sys.argv[1:4]
del sys.argv[1:4]

# Snapshot times in 50 ms steps: 0.05 s is frame 3 exactly, and so on, to
# past the show's end (the snapshots after it are not taken).
SNAPSHOT_STEPS = list(range(1, 200))
# The player's temporary files go into a private folder under TMPDIR.
TMPDIR = tempfile.mkdtemp(prefix="mrq-video-tmpdir-")
# The temporary folder of the player when a test runs it itself: one of this
# process's own, so that the test's shards, run side by side, never share it.
PLAYER_TEMP = tempfile.mkdtemp(prefix="mrq-video-temp-")
ENV = dict(os.environ, MRQ_VIDEO="headless", MRQ_CLOCK="virtual", MRQ_QUIET="1", TMPDIR=TMPDIR,
           TEMP=PLAYER_TEMP)


def run(args, folder, env=None, limit=None):
    def limited():
        if limit is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return subprocess.run(args, cwd=folder, env=env or ENV, capture_output=True, text=True, timeout=600,
                          preexec_fn=limited)


def decode(path, width, height):
    """Every frame of a video as RGB bytes, as ffmpeg decodes it."""
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24",
                          "-fps_mode", "passthrough", "-"], capture_output=True, check=True).stdout
    size = width * height * 3
    assert len(raw) % size == 0, (path, len(raw), size)
    return [Image.frombytes("RGB", (width, height), raw[i:i + size]) for i in range(0, len(raw), size)]


def probe_frames(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                          "stream=nb_read_frames,width,height", "-of", "csv=p=0", path],
                         capture_output=True, text=True, check=True).stdout.strip().split(",")
    width, height, count = (int(x) for x in out)
    return count, width, height


def psnr(a, b):
    rms = ImageStat.Stat(ImageChops.difference(a, b)).rms
    mse = sum(x * x for x in rms) / len(rms)
    return 99.0 if mse == 0 else 10 * __import__("math").log10(255 * 255 / mse)


def differing(a, b):
    """How many pixels differ."""
    difference = ImageChops.difference(a, b)
    if difference.getbbox() is None:
        return 0
    return sum(1 for p in difference.convert("L").getdata() if p)


class Show:
    """A show of three demo pictures with a fade, a wipe and a spiral, and
    the player's snapshots of it."""

    def __init__(self, adapter="vga"):
        self.folder = tempfile.mkdtemp(prefix="mrq-video-test-")
        for name in ("HILLS.BMP", "EVENING.TIF", "DUSK.GIF"):
            shutil.copy(os.path.join(DEMO, name), os.path.join(self.folder, name))
        made = run([MRQTOOL, "make", "SHOW.MRQ", "--no-prepare", "HILLS.BMP:draw=1:time=1:erase=2",
                    "EVENING.TIF:draw=5:time=1:erase=3", "DUSK.GIF:draw=9:time=1:erase=1"], self.folder)
        assert made.returncode == 0, made.stderr
        # The player's temporary files in the show's folder, so that shows
        # played side by side never share them.
        os.mkdir(os.path.join(self.folder, "TEMP"))
        self.env = dict(ENV, MRQ_ADAPTER=adapter, TEMP=os.path.join(self.folder, "TEMP"))
        with open(os.path.join(self.folder, "snapshots.script"), "w") as script:
            for k in SNAPSHOT_STEPS:
                script.write("%.2f snapshot snap%03d.png\n" % (k * 0.05, k))
        played = run([MRQ, "SHOW.MRQ"], self.folder,
                     dict(self.env, MRQ_SCRIPT=os.path.join(self.folder, "snapshots.script")))
        assert played.returncode == 0, played.stderr
        self.snapshots = {}
        for k in SNAPSHOT_STEPS:
            path = os.path.join(self.folder, "snap%03d.png" % k)
            if os.path.exists(path):
                self.snapshots[3 * k] = Image.open(path).convert("RGB")

    def video(self, name, *options, limit=None):
        # A frame every 1/60 s: frame n is the screen at n/60 s.
        return run([MRQTOOL, "video", "SHOW.MRQ", name, "--cfr"] + list(options), self.folder, self.env, limit)

    def path(self, name):
        return os.path.join(self.folder, name)

    def remove(self):
        shutil.rmtree(self.folder)


class VideoFormats(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.show = Show()

    @classmethod
    def tearDownClass(cls):
        cls.show.remove()

    def test_every_format_decodes_to_the_player_screens(self):
        # (file, lossless): lossless formats equal the snapshots exactly, the
        # others by at least 38 dB (42 at scale 2).
        counts = set()
        lossless_frames = {}
        # (file, options, lossless, scale, least PSNR): the lossless formats
        # equal the snapshots exactly; H.264 and VP9 are 4:2:0, which keeps
        # the colours of single pixels least well at scale 1.
        videos = (("a.mkv", [], True, 1, None), ("a.apng", [], True, 1, None), ("a.gif", [], True, 1, None),
                  ("lossless.mp4", ["--lossless"], True, 1, None), ("a.mp4", [], False, 1, 38.0),
                  ("a.webm", [], False, 1, 38.0), ("big.mp4", [], False, 2, 42.0), ("big.webm", [], False, 2, 42.0))
        # The encodings do not depend on each other: made side by side.
        with concurrent.futures.ThreadPoolExecutor() as pool:
            runs = list(pool.map(lambda video: self.show.video(video[0], "--scale", str(video[3]), *video[1]),
                                 videos))
        for (name, options, lossless, scale, least), made in zip(videos, runs):
            with self.subTest(video=name):
                self.assertEqual(made.returncode, 0, made.stderr)
                self.assertIn("%s:" % name, made.stderr)
                frames = decode(self.show.path(name), 640 * scale, 480 * scale)
                count, width, height = probe_frames(self.show.path(name))
                self.assertEqual((count, width, height), (len(frames), 640 * scale, 480 * scale))
                counts.add(len(frames))
                if lossless:
                    lossless_frames[name] = [f.tobytes() for f in frames]
                self.assertGreater(len(self.show.snapshots), 100)
                for frame, snapshot in sorted(self.show.snapshots.items()):
                    self.assertLess(frame, len(frames), "a snapshot at frame %d, past the video's end" % frame)
                    shown = frames[frame].resize((640, 480), Image.NEAREST) if scale > 1 else frames[frame]
                    if lossless:
                        self.assertEqual(differing(shown, snapshot), 0, "frame %d" % frame)
                    else:
                        self.assertGreaterEqual(psnr(shown, snapshot), least, "frame %d" % frame)
        self.assertEqual(len(counts), 1, counts)
        # The lossless formats agree on every frame, not only where snapshots were taken.
        reference = lossless_frames.pop("a.mkv")
        for name, frames in lossless_frames.items():
            self.assertEqual([i for i, (a, b) in enumerate(zip(frames, reference)) if a != b], [], name)
        # The show's length: its last snapshot came before its end, the next
        # one (50 ms later) did not, and the video ends between the two.
        last = max(self.show.snapshots)
        self.assertLess(last, 3 * max(SNAPSHOT_STEPS))
        self.assertIn(counts.pop() - last, (1, 2, 3))

    def test_scale_repeats_whole_pixels_and_30_fps_takes_every_second_frame(self):
        made = self.show.video("scaled.mkv", "--scale", "2", "--fps", "30")
        self.assertEqual(made.returncode, 0, made.stderr)
        full = self.show.video("full.mkv", "--scale", "1")
        self.assertEqual(full.returncode, 0, full.stderr)
        scaled = decode(self.show.path("scaled.mkv"), 1280, 960)
        every = decode(self.show.path("full.mkv"), 640, 480)
        self.assertEqual(len(scaled), (len(every) + 1) // 2)
        for k in (0, len(scaled) // 3, len(scaled) // 2, len(scaled) - 1):
            big = scaled[k]
            self.assertEqual(differing(big.resize((640, 480), Image.NEAREST), every[2 * k]), 0, "frame %d" % k)
            # Each 2 x 2 block is one screen pixel.
            self.assertEqual(differing(big, big.resize((640, 480), Image.NEAREST).resize((1280, 960),
                                                                                        Image.NEAREST)), 0)

    def test_a_fade_takes_a_frame_for_each_of_its_steps(self):
        made = self.show.video("fade.mkv", "--scale", "1")
        self.assertEqual(made.returncode, 0, made.stderr)
        frames = [f.tobytes() for f in decode(self.show.path("fade.mkv"), 640, 480)]
        # The first slide is drawn at once (draw 1); its erase effect 2 fades
        # it in 128 steps of 2 per component, one a retrace: the screen is
        # black once the brightest component m is below 4, at step
        # ceil((m - 3) / 2), and each step is one frame.
        rendered = run([MRQTOOL, "render", "HILLS.BMP", "hills.png"], self.show.folder)
        self.assertEqual(rendered.returncode, 0, rendered.stderr)
        picture = Image.open(self.show.path("hills.png"))
        palette = picture.getpalette()
        brightest = max(palette[3 * i + c] for i in set(picture.getdata()) for c in range(3))
        shown = next(i for i, frame in enumerate(frames) if any(frame))
        while frames[shown + 1] == frames[shown]:
            shown += 1
        dark = next(i for i in range(shown, len(frames)) if not any(frames[i]))
        self.assertEqual(dark - shown, (brightest - 3 + 1) // 2, (shown, dark, brightest))
        # The player's own record of the same fade (named by emulated ms)
        # gives the same length, within the one frame of the grid's sampling.
        record = self.show.path("record")
        os.mkdir(record)
        played = run([MRQ, "SHOW.MRQ"], self.show.folder, dict(self.show.env, MRQ_RECORD=record))
        self.assertEqual(played.returncode, 0, played.stderr)
        shots = [(int(n[:-4]), Image.open(os.path.join(record, n)).convert("RGB").tobytes())
                 for n in sorted(os.listdir(record))]
        full = next(i for i, (_, image) in enumerate(shots) if any(image))
        while shots[full + 1][1] == shots[full][1]:
            full += 1
        first_darker = shots[full + 1][0]
        black = next(ms for ms, image in shots[full + 1:] if not any(image))
        self.assertLessEqual(abs((dark - shown - 1) - (black - first_darker) * 60 / 1000), 1.0)

    def test_keys_typed_in_the_terminal_change_nothing(self):
        # Keys come from MRQ_SCRIPT only: a Space typed in a terminal on stdin
        # would cut the first slide's wait short.
        import pty
        plain = self.show.video("plain.mkv", "--scale", "1")
        self.assertEqual(plain.returncode, 0, plain.stderr)
        leader, follower = pty.openpty()
        try:
            os.write(leader, b"    ")
            typed = subprocess.run([MRQTOOL, "video", "SHOW.MRQ", "typed.mkv", "--scale", "1", "--cfr"], cwd=self.show.folder,
                                   env=self.show.env, stdin=follower, capture_output=True, text=True, timeout=600)
        finally:
            os.close(follower)
            os.close(leader)
        self.assertEqual(typed.returncode, 0, typed.stderr)
        self.assertEqual([f.tobytes() for f in decode(self.show.path("typed.mkv"), 640, 480)],
                         [f.tobytes() for f in decode(self.show.path("plain.mkv"), 640, 480)])

    def test_passes_repeat_the_show(self):
        one = self.show.video("one.mkv", "--scale", "1")
        two = self.show.video("two.mkv", "--scale", "1", "--passes", "2")
        self.assertEqual(one.returncode, 0, one.stderr)
        self.assertEqual(two.returncode, 0, two.stderr)
        first = decode(self.show.path("one.mkv"), 640, 480)
        both = decode(self.show.path("two.mkv"), 640, 480)
        self.assertAlmostEqual(len(both), 2 * len(first), delta=10)
        # The second pass starts as the first did: its slides' screens come again.
        self.assertEqual(differing(both[len(first) + 60], first[60]), 0)

    def test_from_a_slide_plays_from_there(self):
        made = self.show.video("from.mkv", "--scale", "1", "--from", "3")
        self.assertEqual(made.returncode, 0, made.stderr)
        frames = decode(self.show.path("from.mkv"), 640, 480)
        self.assertEqual(self.show.video("whole.mkv", "--scale", "1").returncode, 0)
        whole = decode(self.show.path("whole.mkv"), 640, 480)
        # The last slide, drawn at once in both, ends the same way.
        self.assertLess(len(frames), len(whole) // 2)
        self.assertEqual(differing(frames[-1], whole[-1]), 0)
        self.assertFalse([n for n in os.listdir(self.show.folder) if n.startswith("MRQV")])


class VideoEga(unittest.TestCase):
    def test_the_ega_screen_is_stretched_to_4_by_3(self):
        show = Show("ega")
        try:
            made = show.video("ega.mkv", "--scale", "1")
            self.assertEqual(made.returncode, 0, made.stderr)
            frames = decode(show.path("ega.mkv"), 640, 480)
            for frame, snapshot in sorted(show.snapshots.items())[::4]:
                self.assertEqual(snapshot.size, (640, 350))
                rows = [snapshot.crop((0, y * 350 // 480, 640, y * 350 // 480 + 1)) for y in range(480)]
                expected = Image.new("RGB", (640, 480))
                for y, row in enumerate(rows):
                    expected.paste(row, (0, y))
                self.assertEqual(differing(frames[frame], expected), 0, "frame %d" % frame)
        finally:
            show.remove()


class VideoFailures(unittest.TestCase):
    def setUp(self):
        self.show = Show.__new__(Show)
        self.show.folder = tempfile.mkdtemp(prefix="mrq-video-fail-")
        for name in ("HILLS.BMP", "EVENING.TIF"):
            shutil.copy(os.path.join(DEMO, name), os.path.join(self.show.folder, name))
        self.show.env = ENV
        made = run([MRQTOOL, "make", "SHOW.MRQ", "--no-prepare", "HILLS.BMP:time=2", "EVENING.TIF:time=1"], self.show.folder)
        self.assertEqual(made.returncode, 0, made.stderr)

    def tearDown(self):
        self.show.remove()
        self.assertEqual(os.listdir(TMPDIR), [], "a private temporary folder was left")

    def files(self):
        return sorted(n for n in os.listdir(self.show.folder) if not n.isupper())

    def test_bad_arguments_give_usage_and_exit_2(self):
        for args in (["x.avi"], ["x"], ["x.mp4", "--scale", "0"], ["x.mp4", "--scale", "9"],
                     ["x.mp4", "--fps", "25"], ["x.mp4", "--passes", "0"], ["x.webm", "--lossless"],
                     ["x.mp4", "--frobnicate"], []):
            with self.subTest(args=args):
                made = self.show.video(*args) if args else run([MRQTOOL, "video", "SHOW.MRQ"], self.show.folder)
                self.assertEqual(made.returncode, 2, made.stderr)
                self.assertIn("usage: mrqtool video", made.stderr)
                self.assertEqual(self.files(), [])

    def test_failed_writes_remove_the_partial_file(self):
        cases = (("disk full", "full.mkv", 300000), ("no folder", "missing/x.mp4", None))
        for what, name, limit in cases:
            with self.subTest(what):
                made = self.show.video(name, "--scale", "1", limit=limit)
                self.assertEqual(made.returncode, 1, made.stderr)
                self.assertIn(name, made.stderr)
                self.assertEqual(len(made.stderr.strip().splitlines()), 1, made.stderr)
                self.assertEqual(self.files(), [])

    def test_a_cyclic_show_whose_pictures_never_show_ends(self):
        made = run([MRQTOOL, "make", "NONE.MRQ", "--no-prepare", "MISSING.BMP:time=3"], self.show.folder)
        self.assertEqual(made.returncode, 0, made.stderr)
        made = run([MRQTOOL, "video", "NONE.MRQ", "none.mkv", "--scale", "1", "--passes", "3"], self.show.folder)
        self.assertEqual(made.returncode, 0, made.stderr)
        self.assertIn("has not changed", made.stderr)
        # The still screen outlasts the show's longest wait (3 s) by a second.
        self.assertLess(len(decode(os.path.join(self.show.folder, "none.mkv"), 640, 480)), 60 * 10)

    def test_an_interrupted_video_is_removed(self):
        # A big animated PNG is slow enough to be stopped halfway.
        for signal_number in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=signal_number):
                process = subprocess.Popen([MRQTOOL, "video", "SHOW.MRQ", "big.apng", "--scale", "8", "--cfr"],
                                           cwd=self.show.folder, env=ENV, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.PIPE, text=True)
                __import__("time").sleep(1.5)
                process.send_signal(signal_number)
                err = process.communicate(timeout=60)[1]
                self.assertEqual(process.returncode, 255, err)
                self.assertIn("interrupted", err)
                self.assertEqual(self.files(), [])

    def test_a_missing_presentation_is_named(self):
        made = run([MRQTOOL, "video", "NONE.MRQ", "x.mp4"], self.show.folder)
        self.assertEqual(made.returncode, 1)
        self.assertIn("NONE.MRQ", made.stderr)
        self.assertEqual(self.files(), [])

    def test_an_endless_wait_without_a_script_ends_a_second_in(self):
        made = run([MRQTOOL, "make", "WAIT.MRQ", "--no-prepare", "HILLS.BMP:time=255", "EVENING.TIF"], self.show.folder)
        self.assertEqual(made.returncode, 0, made.stderr)
        made = run([MRQTOOL, "video", "WAIT.MRQ", "wait.mkv", "--scale", "1", "--cfr"], self.show.folder)
        self.assertEqual(made.returncode, 0, made.stderr)
        self.assertIn("waits for a key forever", made.stderr)
        frames = decode(os.path.join(self.show.folder, "wait.mkv"), 640, 480)
        # The picture is drawn within the first second; the wait's first
        # second follows, with the picture unchanged.
        self.assertGreater(len(frames), 60)
        self.assertLess(len(frames), 60 + 60 + 10)
        self.assertEqual(frames[-1], frames[-59])
        # A script's key ends the same wait and the show goes on.
        with open(os.path.join(self.show.folder, "key.script"), "w") as script:
            script.write("3.0 key Space\n")
        made = run([MRQTOOL, "video", "WAIT.MRQ", "key.mkv", "--scale", "1", "--cfr"], self.show.folder,
                   dict(ENV, MRQ_SCRIPT=os.path.join(self.show.folder, "key.script")))
        self.assertEqual(made.returncode, 0, made.stderr)
        self.assertNotIn("forever", made.stderr)
        self.assertGreater(len(decode(os.path.join(self.show.folder, "key.mkv"), 640, 480)), 180)


def frame_times(path):
    """(start, duration) in seconds of every frame, in presentation order."""
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                          "frame=best_effort_timestamp_time,pkt_duration_time", "-of", "csv=p=0", path],
                         capture_output=True, text=True, check=True).stdout.split()
    return [(float(start), float(duration) if duration not in ("", "N/A") else None)
            for start, duration in (line.split(",")[:2] for line in out)]


def video_length(path):
    """The container's length, or where it has none (an animated PNG) the end
    of its last frame."""
    length = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path],
                            capture_output=True, text=True, check=True).stdout.strip()
    if length != "N/A":
        return float(length)
    start, duration = frame_times(path)[-1]
    return start + duration


def each_frame(path, width, height):
    """The frames of a video one by one as RGB bytes, without holding them all."""
    process = subprocess.Popen(["ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24",
                                "-fps_mode", "passthrough", "-"], stdout=subprocess.PIPE)
    size = width * height * 3
    while True:
        raw = process.stdout.read(size)
        if len(raw) < size:
            break
        yield raw
    process.stdout.close()
    assert process.wait() == 0, path


def demo_folder(prefix, names):
    folder = tempfile.mkdtemp(prefix=prefix)
    for name in names:
        shutil.copy(os.path.join(DEMO, name), os.path.join(folder, name))
    return folder


class VideoFrameTimes(unittest.TestCase):
    """Without --cfr a frame starts at each change of the screen and lasts until
    the next: its time is the grid moment of the change (a GIF's the next
    1/50 s), its picture the player's screen at that moment."""

    GRID = 60 * 15  # grid frames of snapshots, past the show's end

    @classmethod
    def setUpClass(cls):
        # A fade (erase 3), a draw of strips, an instant draw and a slide of
        # time 0: changes a frame apart, long still screens between.
        cls.folder = demo_folder("mrq-video-times-", ("RAINBOW.PCX", "BANDS.GIF", "TILES.BMP"))
        made = run([MRQTOOL, "make", "SHOW.MRQ", "--no-prepare", "RAINBOW.PCX:draw=2:time=1:erase=3",
                    "BANDS.GIF:draw=10:time=0:erase=11", "TILES.BMP:draw=1:time=1:erase=2"], cls.folder)
        assert made.returncode == 0, made.stderr
        # The player's screen at every moment n/60 s of the grid (the first
        # millisecond at or after it, as the grid takes it).
        with open(os.path.join(cls.folder, "grid.script"), "w") as script:
            for n in range(cls.GRID):
                script.write("%d.%03d snapshot g%04d.png\n" % (divmod(-(-n * 1000 // 60), 1000) + (n,)))
        played = run([MRQ, "SHOW.MRQ"], cls.folder, dict(ENV, MRQ_SCRIPT=os.path.join(cls.folder, "grid.script")))
        assert played.returncode == 0, played.stderr
        cls.screens = []
        for n in range(cls.GRID):
            path = os.path.join(cls.folder, "g%04d.png" % n)
            if not os.path.exists(path):
                break
            cls.screens.append(Image.open(path).convert("RGB"))
        cls.digests = [hashlib.md5(image.tobytes()).digest() for image in cls.screens]
        assert 200 < len(cls.screens) < cls.GRID, len(cls.screens)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def changes(self, rate):
        """Ticks of a video at rate ticks a second where the screen changes, and
        the grid frame each tick shows."""
        ticks = -(-len(self.screens) * rate // 60)
        shown = [k * 60 // rate for k in range(ticks)]
        starts = [k for k in range(ticks) if k == 0 or self.digests[shown[k]] != self.digests[shown[k - 1]]]
        return starts, shown, ticks

    def test_a_frame_for_each_change_at_its_moment_in_every_container(self):
        # The lossless ones show the screens exactly; a lossy frame is nearer
        # to the screen it starts with than to the one before, where the two
        # differ by more than the codec's loss (4:2:0 at scale 1 keeps the
        # single-pixel colour detail of these pictures poorly).
        for name, rate, lossless in (("t.mkv", 60, True), ("t.apng", 60, True), ("t.gif", 50, True),
                                     ("lossless.mp4", 60, True), ("t.mp4", 60, False), ("t.webm", 60, False)):
            with self.subTest(video=name):
                options = ["--lossless"] if name == "lossless.mp4" else []
                made = run([MRQTOOL, "video", "SHOW.MRQ", name, "--scale", "1"] + options, self.folder)
                self.assertEqual(made.returncode, 0, made.stderr)
                path = os.path.join(self.folder, name)
                starts, shown, ticks = self.changes(rate)
                times = frame_times(path)
                self.assertEqual([round(start * rate) for start, _ in times], starts)
                # The last frame lasts to the show's end.
                self.assertAlmostEqual(video_length(path), ticks / rate, delta=0.0021)
                count = 0
                for k, (frame, start) in enumerate(zip(each_frame(path, 640, 480), starts)):
                    count += 1
                    if lossless:
                        self.assertEqual(hashlib.md5(frame).digest(), self.digests[shown[start]], "frame %d" % k)
                    elif k > 0:
                        now, before = self.screens[shown[start]], self.screens[shown[starts[k - 1]]]
                        if psnr(now, before) < 30:
                            image = Image.frombytes("RGB", (640, 480), frame)
                            self.assertGreater(psnr(image, now), psnr(image, before), "frame %d" % k)
                self.assertEqual(count, len(starts))

    def test_gif_frames_last_two_hundredths_or_more(self):
        made = run([MRQTOOL, "video", "SHOW.MRQ", "short.gif", "--scale", "1"], self.folder)
        self.assertEqual(made.returncode, 0, made.stderr)
        durations = [duration for _, duration in frame_times(os.path.join(self.folder, "short.gif"))]
        self.assertGreater(len(durations), 20)
        self.assertGreaterEqual(min(durations), 0.02)
        # The fade's steps come a grid frame apart: some are not shown at all.
        self.assertLess(len(durations), len(self.changes(60)[0]))

    def test_cfr_gives_a_frame_every_grid_step(self):
        made = run([MRQTOOL, "video", "SHOW.MRQ", "cfr.mkv", "--scale", "1", "--cfr"], self.folder)
        self.assertEqual(made.returncode, 0, made.stderr)
        times = frame_times(os.path.join(self.folder, "cfr.mkv"))
        self.assertEqual([round(start * 60) for start, _ in times], list(range(len(self.screens))))


class VideoDemo(unittest.TestCase):
    """The demo presentation as a GIF: its length and size."""

    def test_the_demo_gif_lasts_the_show_and_is_a_fraction_of_a_frame_a_step(self):
        folder = demo_folder("mrq-video-demo-", os.listdir(DEMO))
        try:
            sizes = {}
            for name, options in (("demo.gif", []), ("cfr.gif", ["--cfr"])):
                made = run([MRQTOOL, "video", "demo.mrq", name, "--scale", "1"] + options, folder)
                self.assertEqual(made.returncode, 0, made.stderr)
                self.assertEqual(made.stdout, "")
                sizes[name] = os.path.getsize(os.path.join(folder, name))
            # The show lasts 43.2 s of emulated time.
            self.assertAlmostEqual(video_length(os.path.join(folder, "demo.gif")), 43.2, delta=0.02)
            self.assertLess(sizes["demo.gif"] * 3, sizes["cfr.gif"], sizes)
        finally:
            shutil.rmtree(folder)


class VideoOutputFiles(unittest.TestCase):
    """What an output does to the files that are there: the mode, the links,
    read-only files, and the show's own files."""

    def setUp(self):
        self.folder = demo_folder("mrq-video-out-", ("TILES.BMP", "BANDS.GIF"))
        made = run([MRQTOOL, "make", "SHOW.MRQ", "--no-prepare", "TILES.BMP:time=0", "BANDS.GIF:time=0"], self.folder)
        self.assertEqual(made.returncode, 0, made.stderr)

    def tearDown(self):
        shutil.rmtree(self.folder)

    def path(self, name):
        return os.path.join(self.folder, name)

    def video(self, name, *options):
        return run([MRQTOOL, "video", "SHOW.MRQ", name, "--scale", "1"] + list(options), self.folder)

    def old(self, name, mode):
        with open(self.path(name), "wb") as file:
            file.write(b"old content")
        os.chmod(self.path(name), mode)

    def content(self, name):
        with open(self.path(name), "rb") as file:
            return file.read()

    def is_video(self, name):
        return probe_frames(self.path(name))[1:] == (640, 480)

    def test_a_replaced_file_keeps_its_mode_and_a_new_one_gets_the_umask(self):
        self.old("kept.mkv", 0o640)
        made = self.video("kept.mkv")
        self.assertEqual(made.returncode, 0, made.stderr)
        self.assertEqual(made.stdout, "")
        self.assertTrue(self.is_video("kept.mkv"))
        self.assertEqual(os.stat(self.path("kept.mkv")).st_mode & 0o7777, 0o640)
        mask = os.umask(0)
        os.umask(mask)
        self.assertEqual(self.video("new.mkv").returncode, 0)
        self.assertEqual(os.stat(self.path("new.mkv")).st_mode & 0o7777, 0o666 & ~mask)
        self.assertEqual(sorted(n for n in os.listdir(self.folder) if n.startswith(".")), [])

    def test_a_link_is_followed_and_stays_a_link(self):
        os.mkdir(self.path("real"))
        self.old("real/target.mkv", 0o600)
        os.symlink("real/target.mkv", self.path("link.mkv"))
        made = self.video("link.mkv")
        self.assertEqual(made.returncode, 0, made.stderr)
        self.assertTrue(os.path.islink(self.path("link.mkv")))
        self.assertTrue(self.is_video("real/target.mkv"))
        self.assertEqual(os.stat(self.path("real/target.mkv")).st_mode & 0o7777, 0o600)

    def test_every_hard_link_sees_the_video(self):
        self.old("one.mkv", 0o644)
        os.link(self.path("one.mkv"), self.path("two.mkv"))
        made = self.video("one.mkv")
        self.assertEqual(made.returncode, 0, made.stderr)
        self.assertTrue(os.path.samefile(self.path("one.mkv"), self.path("two.mkv")))
        self.assertTrue(self.is_video("two.mkv"))

    def test_a_read_only_file_is_replaced_only_with_force(self):
        self.old("locked.mkv", 0o444)
        made = self.video("locked.mkv")
        self.assertEqual(made.returncode, 1, made.stderr)
        self.assertEqual(len(made.stderr.strip().splitlines()), 1, made.stderr)
        self.assertIn("--force", made.stderr)
        self.assertEqual(self.content("locked.mkv"), b"old content")
        made = self.video("locked.mkv", "--force")
        self.assertEqual(made.returncode, 0, made.stderr)
        self.assertTrue(self.is_video("locked.mkv"))
        self.assertEqual(os.stat(self.path("locked.mkv")).st_mode & 0o7777, 0o444)

    def test_the_show_s_own_files_and_names_of_another_format_are_refused(self):
        os.symlink("SHOW.MRQ", self.path("show.mkv"))
        os.symlink("elsewhere.gif", self.path("other.mp4"))
        self.old("elsewhere.gif", 0o644)
        before = {n: self.content(n) for n in ("SHOW.MRQ", "BANDS.GIF", "elsewhere.gif")}
        for name, said in (("show.mkv", "presentation"), ("BANDS.GIF", "slide 2"), ("other.mp4", "another format")):
            with self.subTest(output=name):
                made = self.video(name)
                self.assertEqual(made.returncode, 1, made.stderr)
                self.assertEqual(len(made.stderr.strip().splitlines()), 1, made.stderr)
                self.assertIn(said, made.stderr)
        self.assertEqual({n: self.content(n) for n in before}, before)
        made = self.video("x.avi")
        self.assertEqual(made.returncode, 2)
        self.assertIn(".mp4, .webm, .gif, .apng, .mkv", made.stderr)

    def test_options_take_a_value_either_way(self):
        for options in (["--scale=1", "--fps=30"], ["--scale", "1", "--fps", "30"]):
            with self.subTest(options=options):
                made = run([MRQTOOL, "video", "SHOW.MRQ", "o.mkv"] + options, self.folder)
                self.assertEqual(made.returncode, 0, made.stderr)
                self.assertTrue(self.is_video("o.mkv"))
        made = run([MRQTOOL, "video", "SHOW.MRQ", "o.mkv", "--cfr=yes"], self.folder)
        self.assertEqual(made.returncode, 2)
        self.assertIn("--cfr takes no value", made.stderr)

    def test_pictures_outside_the_presentation_s_folder_are_named(self):
        os.mkdir(self.path("show"))
        shutil.copy(self.path("TILES.BMP"), self.path("show/TILES.BMP"))
        # Slides 2 and 3 name pictures by their whole path; slide 3 is not shown.
        made = run([MRQTOOL, "make", "OUT.MRQ", "--no-prepare", "TILES.BMP:time=0", self.path("BANDS.GIF") + ":time=0",
                    self.path("TILES.BMP") + ":unmarked"], self.path("show"))
        self.assertEqual(made.returncode, 0, made.stderr)
        made = run([MRQTOOL, "video", "OUT.MRQ", "o.mkv", "--scale", "1"], self.path("show"))
        self.assertEqual(made.returncode, 0, made.stderr)
        warnings = [line for line in made.stderr.splitlines() if "warning" in line]
        self.assertEqual(len(warnings), 1, made.stderr)
        self.assertIn("slide 2", warnings[0])
        self.assertIn(os.path.realpath(self.path("BANDS.GIF")), warnings[0])


class VideoPresentationReads(unittest.TestCase):
    """A presentation that is no regular file, or larger than the player can
    hold, is refused at once."""

    def test_devices_fifos_folders_and_huge_files_are_refused(self):
        folder = tempfile.mkdtemp(prefix="mrq-video-reads-")
        try:
            os.mkfifo(os.path.join(folder, "FIFO.MRQ"))
            os.mkdir(os.path.join(folder, "DIR.MRQ"))
            with open(os.path.join(folder, "HUGE.MRQ"), "wb") as huge:
                huge.truncate(32767 * 89)
            for name in ("/dev/zero", "FIFO.MRQ", "DIR.MRQ", "HUGE.MRQ"):
                with self.subTest(presentation=name):
                    made = subprocess.run([MRQTOOL, "video", name, "z.mp4"], cwd=folder, env=ENV,
                                          capture_output=True, text=True, timeout=20)
                    self.assertEqual(made.returncode, 2, made.stderr)
                    self.assertEqual(len(made.stderr.strip().splitlines()), 1, made.stderr)
                    self.assertFalse(os.path.exists(os.path.join(folder, "z.mp4")))
        finally:
            shutil.rmtree(folder)


def load_tests(loader, tests, pattern):
    """With MRQ_TEST_SHARD=K/N (ctest runs this file as N tests side by
    side) only the K-th of every N test cases runs."""
    shard = os.environ.get("MRQ_TEST_SHARD")
    if not shard:
        return tests
    k, n = (int(part) for part in shard.split("/"))

    def cases(suite):
        for test in suite:
            yield from cases(test) if isinstance(test, unittest.TestSuite) else [test]
    return unittest.TestSuite(case for i, case in enumerate(cases(tests)) if i % n == k - 1)


if __name__ == "__main__":
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    try:
        unittest.main(verbosity=2)
    finally:
        shutil.rmtree(TMPDIR, ignore_errors=True)
        shutil.rmtree(PLAYER_TEMP, ignore_errors=True)
