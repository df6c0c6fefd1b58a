#!/usr/bin/env python3
"""PAUSED and the volume over the picture, fullscreen on a bare X server (run under xvfb-run with
a 1280x720 screen).

During the speed measurement (green counts on black: no white on the screen) Pause is pressed,
then F9, then F12, then a letter. Checks: while paused, "PAUSED" is written white in the top
right corner of the picture, with the volume below it for a moment after F9; F9 leaves the game
paused (machine time stands still: the screenshot due at 1100 ms is not written meanwhile); the
letter ends the pause and the notes are gone; neither the F12 screenshots taken while paused (the
screen and its 4:3 picture) nor the --screenshot hold any of it; the game ends with exit code 0.
The window's title says the same as the corner at each moment: "(paused)" while paused, the
volume after it while the corner shows it, and neither once the pause is over.
"""

import os
import subprocess
import sys
import tempfile
import time

from fullscreen_test import game_window, read_png, start_fullscreen
from window_start import start_problem
from window_test import capture_root

SCREEN_W, SCREEN_H = 1280, 720
PICTURE_X, PICTURE_W = 160, 960
SHOT_AT_MS = 1100  # the counts, which end at about 1300 ms
STOP_AT_MS = 3000
WHITE = b"\xff\xff\xff"
# One line of 8 screen rows is about 29 display rows; two lines about 58.
ONE_LINE_AT_MOST = 40


def white_rows(capture):
    """The first and last display rows holding white, and whether all of it lies in the top right
    of the picture; None when there is no white."""
    width, height, rgb = capture
    rows, in_corner = [], True
    for y in range(height):
        row = rgb[y * width * 3:(y + 1) * width * 3]
        x = row.find(WHITE)
        while x >= 0 and x % 3:
            x = row.find(WHITE, x + 1)
        if x < 0:
            continue
        rows.append(y)
        in_corner &= x // 3 >= PICTURE_X + PICTURE_W // 2 and y < height // 4
    return (rows[0], rows[-1], in_corner) if rows else None


def has_white(png):
    return WHITE in [png[2][i:i + 3] for i in range(0, len(png[2]), 3)]


def lines_shown(capture):
    """How many lines of notes the capture shows (0, 1 or 2), or a reason it shows none right."""
    white = white_rows(capture)
    if white is None:
        return 0
    first, last, in_corner = white
    if not in_corner:
        return "white outside the top right corner"
    return 1 if last - first < ONE_LINE_AT_MOST else 2


def key(name):
    subprocess.run(["xdotool", "key", name], check=True)


def title(window_id):
    """The window's title, as the window system has it."""
    prop = subprocess.run(["xprop", "-id", window_id, "-notype", "_NET_WM_NAME"],
                          capture_output=True, text=True).stdout
    return prop.split("=", 1)[1].strip().strip('"') if "=" in prop else None


def main():
    problem = start_problem("xwd", "convert", "xwininfo", "xdotool", "xprop")
    if problem is not None:
        return problem
    failures = []
    with tempfile.TemporaryDirectory() as workdir:
        shot = os.path.join(workdir, "counts.png")
        game, _ = start_fullscreen(sys.argv[1], workdir, STOP_AT_MS, SHOT_AT_MS, shot)
        deadline = time.monotonic() + 20
        window = game_window()
        while window is None and time.monotonic() < deadline:
            time.sleep(0.02)
            window = game_window()
        shown = time.monotonic()

        def at(seconds):
            time.sleep(max(0.0, shown + seconds - time.monotonic()))

        seen, titled = {}, {}

        def look(moment):
            seen[moment] = lines_shown(capture_root())
            titled[moment] = title(window[0]) if window else None

        at(0.5)
        key("Pause")
        at(0.9)
        look("paused")
        key("F9")
        at(1.2)
        look("paused, just after F9")
        key("F12")
        at(2.8)
        look("paused, the volume's moment over")
        written_while_paused = os.path.exists(shot)
        key("a")
        at(3.2)
        look("going on")
        code = game.wait(timeout=30)
        folder = os.path.join(workdir, "data", "skordavane")
        f12 = [os.path.join(folder, name) for name in sorted(os.listdir(folder))
               if name.startswith("skordavane-")] if os.path.isdir(folder) else []
        if len(f12) != 2:
            failures.append("F12 wrote %r, not the screen and its 4:3 picture" % f12)
        pictures = {"the F12 screenshot " + os.path.basename(path): path for path in f12}
        pictures["--screenshot"] = shot
        for what, path in pictures.items():
            if not path or not os.path.exists(path):
                failures.append("no %s" % what)
            elif has_white(read_png(path)):
                failures.append("%s holds the notes" % what)
    expected = {"paused": 1, "paused, just after F9": 2, "paused, the volume's moment over": 1,
                "going on": 0}
    titles = {"paused": "Skordavane (paused)",
              "paused, just after F9": "Skordavane (paused) - volume 90%",
              "paused, the volume's moment over": "Skordavane (paused)",
              "going on": "Skordavane"}
    for moment, lines in seen.items():
        print("%s: %s, titled %r" % (moment, lines, titled[moment]))
        if lines != expected[moment]:
            failures.append("%s: %s lines of notes shown, not %d" % (
                moment, lines, expected[moment]))
        if titled[moment] != titles[moment]:
            failures.append("%s: the title is %r, not %r" % (moment, titled[moment],
                                                            titles[moment]))
    if written_while_paused:
        failures.append("machine time went on while paused: the screenshot at %d ms came" %
                        SHOT_AT_MS)
    if code != 0:
        failures.append("exit code %d" % code)
    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
