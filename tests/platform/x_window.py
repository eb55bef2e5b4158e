"""What the tests that drive a program's window on an X server share: xdotool,
the wait for the program's window to show, and the wait for it to stop
changing."""
import subprocess
import time


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout.strip()


def find_window(child, seconds):
    """The id of the visible window named "MRQ"; None when none shows within
    seconds or the child ends first."""
    deadline = time.time() + seconds
    while time.time() < deadline and child.poll() is None:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^MRQ$"],
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[0]
        time.sleep(0.2)
    return None


def wait_until_still(window, still=1.0, seconds=30):
    """Waits until the window's picture has not changed for still seconds, so
    that the program has done what the last input asked even on a busy
    machine; at most seconds. Needs PIL with X support (python3-pil)."""
    from PIL import ImageGrab
    geometry = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", window).splitlines())
    x, y = int(geometry["X"]), int(geometry["Y"])
    box = (x, y, x + int(geometry["WIDTH"]), y + int(geometry["HEIGHT"]))
    deadline = time.time() + seconds
    last, since = None, time.time()
    while time.time() < deadline:
        picture = ImageGrab.grab(bbox=box).tobytes()
        if picture != last:
            last, since = picture, time.time()
        elif time.time() - since >= still:
            return
        time.sleep(0.1)
