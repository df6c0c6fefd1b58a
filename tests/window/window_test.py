#!/usr/bin/env python3
"""The game in a real window on a virtual X display (run under xvfb-run with a 960x720 screen).

It answers the sound prompt, lets the speed measurement run and switches off at machine time
4000 ms. Checks: the run takes about four seconds of wall time (machine time is paced to the
wall clock), the window has the game's title, a capture of the screen during the measurement
shows the green counts of the 320 x 200 screen enlarged to the whole 960 x 720 window (pixels
3 wide and 3.6 tall: a 4:3 picture), and the game ends with exit code 0.
"""

import os
import subprocess
import sys
import tempfile
import time

from window_settings import player_environment
from window_start import start_problem

STOP_AT_MS = 4000
# Four seconds of machine time, plus the start and the end: with OpenGL's libraries to load,
# those alone have taken more than half a second on a busy machine.
WALL_RANGE = (3.6, 5.0)
TITLE = "Skordavane"
WIDTH, HEIGHT = 960, 720          # the --scale 3 window, filling the virtual screen
SOURCE_WIDTH, SOURCE_HEIGHT = 320, 200
BLACK = b"\x00\x00\x00"
GREEN = b"\x00\xaa\x00"           # colour 2 of the VGA palette
CAPTURE_UNTIL_S = 2.0             # the measurement is over by then
CAPTURE_EVERY_S = 0.15


def parse_ppm(ppm):
    """A binary PPM as (width, height, rgb bytes)."""
    fields, position = [], 0
    while len(fields) < 4:
        while ppm[position:position + 1].isspace():
            position += 1
        if ppm[position:position + 1] == b"#":
            position = ppm.index(b"\n", position)
            continue
        end = position
        while not ppm[end:end + 1].isspace():
            end += 1
        fields.append(ppm[position:end])
        position = end
    assert fields[0] == b"P6" and fields[3] == b"255", fields
    return int(fields[1]), int(fields[2]), ppm[position + 1:]


def capture_root():
    """The root window as (width, height, rgb bytes)."""
    xwd = subprocess.run(["xwd", "-root", "-silent"], check=True, capture_output=True).stdout
    ppm = subprocess.run(["convert", "xwd:-", "ppm:-"], input=xwd, check=True,
                         capture_output=True).stdout
    return parse_ppm(ppm)


def window_names():
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True)
    return tree.stdout


def source_row(y):
    """Where window row y samples the 320 x 200 screen, in screen rows."""
    return (y + 0.5) * SOURCE_HEIGHT / HEIGHT


def clean(y):
    """A window row well inside one screen row, untouched by the smooth reduction's blend."""
    fraction = source_row(y) % 1.0
    return 0.3 <= fraction <= 0.7


def pixel(rgb, x, y):
    offset = (y * WIDTH + x) * 3
    return rgb[offset:offset + 3]


def screen_from_window(rgb):
    """The 320 x 200 screen read back from the centres of its pixels in the window."""
    rows = []
    for s in range(SOURCE_HEIGHT):
        y = int((s + 0.5) * HEIGHT / SOURCE_HEIGHT)
        rows.append([pixel(rgb, 3 * x + 1, y) for x in range(SOURCE_WIDTH)])
    return rows


def shows_green_counts_at_four_by_three(capture):
    """Why the capture is not the counts screen enlarged 3 x 3.6, or None when it is."""
    width, height, rgb = capture
    if (width, height) != (WIDTH, HEIGHT):
        return "the screen is %dx%d" % (width, height)
    screen = screen_from_window(rgb)
    colours = {c for row in screen for c in row}
    if not colours <= {BLACK, GREEN}:
        return "colours other than black and green: %r" % sorted(colours)[:4]
    text_rows = {s // 8 for s, row in enumerate(screen) if GREEN in row}
    if len(text_rows) < 20:
        return "green counts in only %d of 25 text rows" % len(text_rows)
    for y in range(HEIGHT):
        if not clean(y):
            continue
        expected = b"".join(c * 3 for c in screen[int(source_row(y))])
        if rgb[y * WIDTH * 3:(y + 1) * WIDTH * 3] != expected:
            return "window row %d is not screen row %d three times as wide" % (
                y, int(source_row(y)))
    return None


def run_game(binary, workdir):
    keys = os.path.join(workdir, "keys.txt")
    with open(keys, "w") as f:
        f.write("100 n\n200 Enter\n")
    command = [binary, "--keys", keys, "--stop-at", str(STOP_AT_MS),
               "--score-file", os.path.join(workdir, "scores.dat"), "--scale", "3"]
    start = time.monotonic()
    # The player's settings and files stay the player's: the run keeps its own.
    environment = player_environment(workdir)
    game = subprocess.Popen(command, cwd=workdir, env=environment)
    captures, names = [], ""
    while game.poll() is None and time.monotonic() - start < CAPTURE_UNTIL_S:
        time.sleep(CAPTURE_EVERY_S)
        captures.append(capture_root())
        if '"%s"' % TITLE not in names:
            names = window_names()
    code = game.wait(timeout=30)
    return code, time.monotonic() - start, captures, names


def main():
    problem = start_problem("xwd", "convert", "xwininfo")
    if problem is not None:
        return problem
    with tempfile.TemporaryDirectory() as workdir:
        code, wall, captures, names = run_game(sys.argv[1], workdir)
    failures = []
    if code != 0:
        failures.append("exit code %d" % code)
    if not WALL_RANGE[0] <= wall <= WALL_RANGE[1]:
        failures.append("machine time %d ms took %.2f s of wall time" % (STOP_AT_MS, wall))
    if '"%s"' % TITLE not in names:
        failures.append("no window titled %r" % TITLE)
    reasons = [shows_green_counts_at_four_by_three(c) for c in captures]
    if None not in reasons:
        failures.append("no capture shows the counts at 4:3: " + "; ".join(set(reasons)))
    print("wall time %.2f s, exit code %d, %d captures, %d showing the counts" % (
        wall, code, len(captures), reasons.count(None)))
    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
