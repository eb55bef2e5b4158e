#!/usr/bin/env python3
"""Speed and memory of mrqtool video, measured (not a test).

usage: video_speed.py MRQTOOL MRQ [--scale N] [--demo DIR]

Exports the demo presentation (build/demo, made by `ninja -C build demo`) to
every format and prints for each the frames, the show's length, the wall
time, the processor time (user + system, all threads), the peak memory and
how much faster than the show's own length it ran; MP4 and WebM once more on
two processors (taskset -c 0,1). Beside each it prints FFmpeg's own encoder
on the same frames: the frames of the lossless export decoded to raw frames
in one ffmpeg process and piped into another that encodes them with the same
settings (a GIF is re-encoded from its own frames, decoder included). Then
it plays a short show under the real clock with and without MRQ_RECORD and
prints how much the record stretched it.

The machine's load is printed first: on a shared machine compare processor
times rather than wall times.
"""
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import time

MRQTOOL, MRQ = (os.path.abspath(p) for p in sys.argv[1:3])
SCALE = sys.argv[sys.argv.index("--scale") + 1] if "--scale" in sys.argv else "2"
DEMO = (sys.argv[sys.argv.index("--demo") + 1] if "--demo" in sys.argv
        else os.path.join(os.path.dirname(os.path.dirname(MRQTOOL)), "demo"))

# The encoder settings mrqtool video uses, for FFmpeg's own run.
FFMPEG_SETTINGS = {
    "show.mp4": ["-c:v", "libx264", "-preset", "superfast", "-crf", "16", "-threads", "4", "-pix_fmt", "yuv420p"],
    "lossless.mp4": ["-c:v", "libx264rgb", "-preset", "veryfast", "-qp", "0", "-pix_fmt", "rgb24"],
    "show.webm": ["-c:v", "libvpx-vp9", "-b:v", "0", "-crf", "24", "-deadline", "realtime", "-cpu-used", "8",
                  "-row-mt", "1", "-tile-columns", "2", "-lag-in-frames", "0", "-pix_fmt", "yuv420p"],
    "show.gif": ["-c:v", "gif", "-gifflags", "+offsetting-transdiff"],
    "show.apng": ["-c:v", "apng", "-compression_level", "2", "-pix_fmt", "rgb24", "-plays", "1"],
    "show.mkv": ["-c:v", "ffv1", "-level", "3", "-slices", "12", "-slicecrc", "1", "-pix_fmt", "bgr0"],
}
RAW_FORMAT = {"show.mp4": "yuv420p", "show.webm": "yuv420p", "show.mkv": "bgr0"}


def timed(args, folder, pipe_from=None):
    """Wall seconds, processor seconds and peak kB of a command (the last of a
    pipe), and its stderr."""
    start = time.monotonic()
    source = None
    if pipe_from is not None:
        source = subprocess.Popen(pipe_from, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    process = subprocess.Popen(args, cwd=folder, stdin=source.stdout if source else subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if source is not None:
        source.stdout.close()
    err = process.stderr.read()
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    if source is not None:
        source.wait()
    wall = time.monotonic() - start
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss, process.returncode, err


def export(folder, name, options, processors=None):
    args = [MRQTOOL, "video", "demo.mrq", name, "--scale", SCALE] + options
    if processors is not None:
        args = ["taskset", "-c", processors] + args
    wall, cpu, peak, code, err = timed(args, folder)
    found = re.search(r": (\d+) frames.*?, ([\d.]+) s[^,]*, \d+ x \d+, ([^,]+),", err)
    if code != 0 or not found:
        return None, err.strip()
    return (found.group(3), int(found.group(1)), float(found.group(2)), wall, cpu, peak), ""


def ffmpeg_alone(folder, name):
    """FFmpeg's encoder on the frames of the export, from raw frames."""
    settings = FFMPEG_SETTINGS[name]
    out = "ffmpeg-" + name
    if name == "show.gif":
        source = ["ffmpeg", "-v", "error", "-i", "show.gif", "-f", "nut", "-c:v", "rawvideo", "-fps_mode",
                  "passthrough", "-"]
    else:
        raw = RAW_FORMAT.get(name, "rgb24")
        source = ["ffmpeg", "-v", "error", "-i", "reference.mkv", "-f", "nut", "-c:v", "rawvideo", "-pix_fmt", raw,
                  "-fps_mode", "passthrough", "-"]
    wall, cpu, peak, code, err = timed(["ffmpeg", "-v", "error", "-f", "nut", "-i", "-", "-fps_mode", "passthrough"]
                                       + settings + ["-y", out], folder, pipe_from=source)
    return (wall, cpu, peak) if code == 0 else None


def main():
    if not os.path.exists(os.path.join(DEMO, "demo.mrq")):
        sys.exit("video_speed.py: no demo in %s (ninja -C build demo)" % DEMO)
    folder = tempfile.mkdtemp(prefix="mrq-video-bench-")
    for name in os.listdir(DEMO):
        shutil.copy(os.path.join(DEMO, name), folder)
    os.environ["MRQ_VIDEO"] = "headless"
    load = os.getloadavg()
    print("mrqtool video of the demo, scale %s, %d processors, load %.1f %.1f %.1f:" %
          ((SCALE, os.cpu_count()) + load))
    # The frames FFmpeg's own encoders get: the lossless export's.
    subprocess.run([MRQTOOL, "video", "demo.mrq", "reference.mkv", "--scale", SCALE], cwd=folder, check=True,
                   capture_output=True)
    print("  %-28s %6s %6s %7s %7s %7s %8s | %-25s" % ("format", "frames", "show s", "wall s", "cpu s", "peak MB",
                                                      "x real", "FFmpeg alone: wall, cpu, MB"))
    runs = [(name, options, None) for name, options in (
        ("show.mp4", []), ("lossless.mp4", ["--lossless"]), ("show.webm", []), ("show.gif", []), ("show.apng", []),
        ("show.mkv", []))]
    runs += [("show.mp4", [], "0,1"), ("show.webm", [], "0,1")]
    for name, options, processors in runs:
        result, problem = export(folder, name, options, processors)
        label = name if processors is None else name + " on 2 processors"
        if result is None:
            print("  %-28s failed: %s" % (label, problem))
            continue
        title, frames, seconds, wall, cpu, peak = result
        alone = ffmpeg_alone(folder, name) if processors is None else None
        beside = "%6.2f %6.2f %6.0f" % (alone[0], alone[1], alone[2] / 1024) if alone else ""
        print("  %-28s %6d %6.1f %7.2f %7.2f %7.0f %8.1f | %s" % (label, frames, seconds, wall, cpu, peak / 1024,
                                                                   seconds / wall, beside))
    shutil.rmtree(folder)

    # MRQ_RECORD under the real clock: the show's length with and without it.
    short = tempfile.mkdtemp(prefix="mrq-record-bench-")
    for name in ("RAINBOW.PCX", "BANDS.GIF", "TILES.BMP"):
        shutil.copy(os.path.join(DEMO, name), short)
    subprocess.run([MRQTOOL, "make", "SHOW.MRQ", "--no-prepare", "RAINBOW.PCX:draw=2:time=1:erase=3", "BANDS.GIF:draw=10:time=1",
                    "TILES.BMP:draw=1:time=1:erase=2"], cwd=short, check=True, capture_output=True)
    record = os.path.join(short, "record")
    os.mkdir(record)
    lengths = {}
    for label, extra in (("without MRQ_RECORD", {}), ("with MRQ_RECORD", {"MRQ_RECORD": record})):
        start = time.monotonic()
        subprocess.run([MRQ, "SHOW.MRQ"], cwd=short, env=dict(os.environ, MRQ_CLOCK="real", **extra), check=True,
                       capture_output=True)
        lengths[label] = time.monotonic() - start
    plain, recorded = lengths["without MRQ_RECORD"], lengths["with MRQ_RECORD"]
    print("real-clock show: %.2f s without MRQ_RECORD, %.2f s with it (%+.1f %%, %d frames written)" %
          (plain, recorded, (recorded - plain) / plain * 100, len(os.listdir(record))))
    shutil.rmtree(short)


if __name__ == "__main__":
    main()
