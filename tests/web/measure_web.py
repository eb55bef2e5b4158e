#!/usr/bin/env python3
"""Measures the web player against the native one, on the real clock.

Run by hand, after scripts/test-web:  tests/web/measure_web.py [BUILD_FOLDER] [RUNS]

- Size: the demo's page against the size of its pictures.
- Start: when the page drew its first frame after loading from disk
  (performance.now() from the start of the navigation), median of RUNS loads.
- Effect durations: each erase effect is played as the erase of a one-slide
  show of time 0; the same show with erase effect 13, which does nothing, is
  the baseline, so that start-up, loading and the draw cancel out. A draw
  effect has no such baseline (none does nothing): its figure is the whole
  one-slide show with erase effect 13, loading included.
  Natively the figure is the program's run time; in the page it is the time
  its graphics mode was open (performance.now() at the mode's opening and
  closing). Medians of RUNS runs; the ratio page / native is printed.
- Frames: the gaps between animation frames of the page while the demo
  plays, counted when one is longer than 1.5 frame periods (a dropped frame).
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import devtools  # noqa: E402

BUILD = Path(sys.argv[1] if len(sys.argv) > 1 else "build-web").resolve()
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 3
MRQ, MRQTOOL, DEMO = BUILD / "bin/mrq", BUILD / "bin/mrqtool", BUILD / "demo"
PICTURE = "RAINBOW.PCX"


def tool(*arguments, cwd):
    subprocess.run([str(MRQTOOL)] + [str(a) for a in arguments], cwd=cwd, check=True, stdout=subprocess.DEVNULL)


def native_ms(folder):
    env = dict(os.environ, MRQ_VIDEO="headless", MRQ_QUIET="1", TEMP="C:" + str(folder).replace("/", "\\"))
    start = time.monotonic()
    subprocess.run([str(MRQ), "SHOW.MRQ"], cwd=folder, env=env, check=True, stdout=subprocess.DEVNULL)
    return (time.monotonic() - start) * 1000


def page_ms(browser, page):
    browser.open(page.as_uri())
    browser.wait_for("window.mrqExitCode !== undefined", 60)
    return browser.evaluate("mrqTiming.closed[0] - mrqTiming.opened[0]")


def medians(browser, folder, slide):
    tool("make", folder / "SHOW.MRQ", slide, cwd=folder)
    tool("web", "SHOW.MRQ", folder / "show.html", cwd=folder)
    native = statistics.median(native_ms(folder) for _ in range(RUNS))
    web = statistics.median(page_ms(browser, folder / "show.html") for _ in range(RUNS))
    return native, web


def main():
    work = Path(tempfile.mkdtemp(prefix="mrq-web-measure-"))
    try:
        with devtools.Browser() as browser:
            pictures = [p for p in DEMO.iterdir() if p.suffix.upper() in (".PCX", ".GIF", ".BMP", ".TIF")]
            size = sum(p.stat().st_size for p in pictures)
            tool("web", "demo.mrq", work / "demo.html", cwd=DEMO)
            page = (work / "demo.html").stat().st_size
            print(f"size: demo page {page} bytes, its pictures {size} bytes: {page - size:+} bytes")

            starts = []
            for _ in range(RUNS):
                browser.open((work / "demo.html").as_uri())
                starts.append(browser.wait_for("window.mrqFirstFrame", 30))
            print(f"start: first frame {statistics.median(starts):.0f} ms after loading (median of {RUNS})")

            browser.open((work / "demo.html").as_uri())
            browser.evaluate("""window.gaps = []; (() => { let last = 0;
                const step = (now) => { if (last) gaps.push(now - last); last = now;
                  if (window.mrqExitCode === undefined) requestAnimationFrame(step); };
                requestAnimationFrame(step); })()""")
            browser.wait_for("window.mrqExitCode !== undefined", 120)
            gaps = browser.evaluate("gaps")
            period = statistics.median(gaps)
            dropped = sum(1 for g in gaps if g > 1.5 * period)
            print(f"frames: {len(gaps)} animation frames of {period:.1f} ms during the demo, {dropped} dropped")

            for name in pictures:
                shutil.copy(name, work / name.name)
            print("effect durations, ms (native, page, page / native):")
            worst = 0.0
            base_native, base_web = medians(browser, work, f"{PICTURE}:time=0:erase=13")
            for kind in ("erase", "draw"):
                for effect in range(1, 13):
                    native, web = medians(browser, work, f"{PICTURE}:time=0:{kind}={effect}" +
                                          (":erase=13" if kind == "draw" else ""))
                    if kind == "erase":
                        native -= base_native
                        web -= base_web
                    ratio = web / native if native > 0 else float("nan")
                    worst = max(worst, abs(ratio - 1))
                    print(f"  {kind} {effect:2}: {native:7.0f} {web:7.0f}  {ratio:.3f}")
            print(f"largest difference of an effect's duration: {worst * 100:.1f} %")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
