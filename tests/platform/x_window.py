"""What the tests that drive a program's window on an X server share: xdotool,
and the wait for the program's window to show."""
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
