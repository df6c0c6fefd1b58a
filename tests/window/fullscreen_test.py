#!/usr/bin/env python3
"""Fullscreen on a bare X server: no window manager (run under xvfb-run with a 1280x720 screen).

The game starts with --fullscreen; F11 then takes it back to a window and F11 again to
fullscreen. Both times fullscreen shows the title screen 4:3 over the whole height, 960 x 720,
centred with black bars of 160 pixels each side, nothing cropped: every pixel of the game's own
screenshot of it (--screenshot) is found at its place in the picture, and the bars are black.
In between, the window is smaller than the display. The window carries the figure as its icon,
and Pause puts "(paused)" in its title until the next key.

Then the settings: a run started in a window, switched to fullscreen with F11 and quit with Esc
writes fullscreen = yes to the settings file, and the next run starts fullscreen from it.
"""

import os
import subprocess
import sys
import tempfile
import time

from window_settings import SETTINGS, player_environment
from window_start import start_problem
from window_test import capture_root, parse_ppm

SCREEN_W, SCREEN_H = 1280, 720
PICTURE_X, PICTURE_W = 160, 960
STOP_AT_MS = 12000
SHOT_AT_MS = 2500  # the title screen, waiting for Enter


def read_png(path):
    ppm = subprocess.run(["convert", path, "ppm:-"], check=True, capture_output=True).stdout
    return parse_ppm(ppm)


def mismatches(capture, screen):
    """Why the capture is not the screen 4:3 in the middle of the display, or None."""
    width, height, rgb = capture
    if (width, height) != (SCREEN_W, SCREEN_H):
        return ["the display is %dx%d" % (width, height)]
    sw, sh, pixels = screen
    wrong = 0
    for sy in range(sh):
        y = int((sy + 0.5) * SCREEN_H / sh)
        for sx in range(sw):
            x = PICTURE_X + int((sx + 0.5) * PICTURE_W / sw)
            if rgb[(y * width + x) * 3:(y * width + x) * 3 + 3] != \
                    pixels[(sy * sw + sx) * 3:(sy * sw + sx) * 3 + 3]:
                wrong += 1
    problems = []
    # The text cursor may blink on the title screen: a few pixels of it may differ.
    if wrong > sw * sh // 100:
        problems.append("%d of the screen's %d pixels are not where 4:3 puts them" % (
            wrong, sw * sh))
    for y in range(0, height, 8):
        row = rgb[y * width * 3:(y + 1) * width * 3]
        if row[:PICTURE_X * 3].strip(b"\x00") or row[(PICTURE_X + PICTURE_W) * 3:].strip(b"\x00"):
            problems.append("row %d: the bars are not black" % y)
            break
    return problems


def game_window(title='"Skordavane"'):
    """The game's window as (id, geometry), or None."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    for line in tree.splitlines():
        if title in line:
            return line.split()[0], line.split(")")[-1].split()[0]
    return None


def window_geometry():
    window = game_window()
    return window[1] if window else None


def icon_side(window_id):
    """The side of the window's icon in pixels, or 0 for none."""
    prop = subprocess.run(["xprop", "-id", window_id, "-notype", "32c", "_NET_WM_ICON"],
                          capture_output=True, text=True).stdout
    values = prop.split("=", 1)[1].replace(",", " ").split() if "=" in prop else []
    return int(values[0]) if len(values) > 2 and values[0] == values[1] else 0


def check_fullscreen(label, screen, failures):
    geometry = window_geometry()
    problems = mismatches(capture_root(), screen)
    print("%s: window %s, %s" % (label, geometry, "; ".join(problems) or "the picture is right"))
    if geometry != "%dx%d+0+0" % (SCREEN_W, SCREEN_H):
        failures.append("%s: the window is %s, not the whole display" % (label, geometry))
    failures.extend("%s: %s" % (label, problem) for problem in problems)


def remembers_fullscreen(binary, workdir, environment, failures):
    settings = os.path.join(environment["XDG_CONFIG_HOME"], "skordavane", "skordavane.conf")
    if open(settings).read() != SETTINGS:
        failures.append("a run switched off by --stop-at wrote the settings")
    keys = os.path.join(workdir, "quit.keys")
    with open(keys, "w") as f:
        f.write("100 n\n+50 Enter\n3000 Enter\n5000 Esc\n")
    scores = os.path.join(workdir, "scores.dat")
    game = subprocess.Popen([binary, "--keys", keys, "--score-file", scores], cwd=workdir,
                            env=environment)
    time.sleep(2.0)
    subprocess.run(["xdotool", "key", "F11"], check=True)
    code = game.wait(timeout=60)
    text = open(settings).read() if os.path.exists(settings) else ""
    remembered = "\nfullscreen = yes\n" in text
    print("F11 and Esc: exit code %d, settings say fullscreen: %s" % (code, remembered))
    if code != 0 or not remembered:
        failures.append("fullscreen set while playing was not remembered")
        return
    game = subprocess.Popen([binary, "--keys", keys, "--stop-at", "2500", "--score-file", scores],
                            cwd=workdir, env=environment)
    time.sleep(2.0)
    geometry = window_geometry()
    game.wait(timeout=60)
    print("the next run: window %s" % geometry)
    if geometry != "%dx%d+0+0" % (SCREEN_W, SCREEN_H):
        failures.append("the next run did not start fullscreen: %s" % geometry)


def start_fullscreen(binary, workdir, stop_at_ms, shot_at_ms, shot):
    """The game started fullscreen on the speed measurement's keys, in `workdir` with files and
    settings of its own, to write the screen to `shot` at machine time `shot_at_ms`. Returns the
    game and its environment."""
    keys = os.path.join(workdir, "keys.txt")
    with open(keys, "w") as f:
        f.write("100 n\n200 Enter\n")
    environment = player_environment(workdir)
    game = subprocess.Popen([binary, "--fullscreen", "--keys", keys, "--stop-at", str(stop_at_ms),
                             "--screenshot", "%d:%s" % (shot_at_ms, shot),
                             "--score-file", os.path.join(workdir, "scores.dat")],
                            cwd=workdir, env=environment)
    return game, environment


def main():
    problem = start_problem("xwd", "convert", "xwininfo", "xdotool", "xprop")
    if problem is not None:
        return problem
    failures = []
    with tempfile.TemporaryDirectory() as workdir:
        shot = os.path.join(workdir, "title.png")
        game, environment = start_fullscreen(sys.argv[1], workdir, STOP_AT_MS, SHOT_AT_MS, shot)
        time.sleep(SHOT_AT_MS / 1000 + 0.8)
        screen = read_png(shot)
        check_fullscreen("at the start", screen, failures)
        subprocess.run(["xdotool", "key", "F11"], check=True)
        time.sleep(1.0)
        windowed = window_geometry()
        print("after F11: window %s" % windowed)
        if windowed is None or windowed.startswith("%dx%d" % (SCREEN_W, SCREEN_H)):
            failures.append("F11 did not leave fullscreen: %s" % windowed)
        subprocess.run(["xdotool", "key", "F11"], check=True)
        time.sleep(1.0)
        check_fullscreen("after a second F11", screen, failures)
        window = game_window()
        side = icon_side(window[0]) if window else 0
        print("icon: %d x %d pixels" % (side, side))
        if side == 0:
            failures.append("the window has no icon")
        subprocess.run(["xdotool", "key", "Pause"], check=True)
        time.sleep(0.5)
        paused = game_window('"Skordavane (paused)"') is not None
        subprocess.run(["xdotool", "key", "space"], check=True)
        time.sleep(0.5)
        resumed = game_window() is not None
        print("title while paused: %s; after a key: %s" % (paused, resumed))
        if not paused or not resumed:
            failures.append("the title does not follow the pause")
        code = game.wait(timeout=60)
        if code != 0:
            failures.append("exit code %d" % code)
        remembers_fullscreen(sys.argv[1], workdir, environment, failures)
    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
