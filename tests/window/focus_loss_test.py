#!/usr/bin/env python3
"""Losing the keyboard, in a real window (run under xvfb-run), with the settings file's default
that losing it pauses the game: a game typed from a key script (--keys) goes on, since its keys
come from the script; a watched run pauses, and a key lets it go on.

The window is given the keyboard, then the keyboard goes to the root window. Whether machine
time goes on is read from a screenshot due a few machine seconds later: written, or not.
"""

import os
import subprocess
import sys
import tempfile
import time

from player_files import outcome
from runs_test import wait_for_window
from window_start import start_problem

SHOT_AT_MS = 5000
# Long enough for the screenshot at a pace near the wall clock's, with room for a slow start.
GOES_ON_WITHIN = 12
KEYS = "1200 n\n+50 Enter\n2600 Enter\n"
RUN_KEYS = "100 n\n+50 Enter\n3000 Enter\n20000 Esc\n"


def environment(workdir):
    config = os.path.join(workdir, "config")
    os.makedirs(os.path.join(config, "skordavane"))
    with open(os.path.join(config, "skordavane", "skordavane.conf"), "w") as f:
        f.write("# losing the keyboard pauses the game, as by default\n")
    return dict(os.environ, HOME=workdir, XDG_CONFIG_HOME=config,
                XDG_DATA_HOME=os.path.join(workdir, "data"))


def root_window(env):
    info = subprocess.run(["xwininfo", "-root"], capture_output=True, text=True, env=env).stdout
    return next(line.split()[3] for line in info.splitlines() if "Window id:" in line)


def lose_the_keyboard(window, env):
    subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, check=True)
    time.sleep(0.5)
    subprocess.run(["xdotool", "windowfocus", root_window(env)], env=env, check=True)


def written_within(path, seconds):
    deadline = time.monotonic() + seconds
    while not os.path.exists(path) and time.monotonic() < deadline:
        time.sleep(0.05)
    return os.path.exists(path)


def play(binary, workdir, env, arguments, shot):
    game = subprocess.Popen([binary, *arguments, "--screenshot", "%d:%s" % (SHOT_AT_MS, shot)],
                            cwd=workdir, env=env, stderr=subprocess.PIPE)
    window = wait_for_window(game, env)
    return game, window


def stop(game):
    if game.poll() is None:
        game.terminate()
    _, errors = game.communicate(timeout=30)
    return game.returncode, errors.decode(errors="replace")


def typed_game(binary, workdir, env, failures):
    keys, scores = os.path.join(workdir, "keys.txt"), os.path.join(workdir, "SPSav.dat")
    with open(keys, "w") as f:
        f.write(KEYS)
    shot = os.path.join(workdir, "typed.png")
    game, window = play(binary, workdir, env, ["--keys", keys, "--score-file", scores], shot)
    if not window:
        failures.append("--keys: no window: %s" % stop(game)[1])
        return
    lose_the_keyboard(window, env)
    goes_on = written_within(shot, GOES_ON_WITHIN)
    code, errors = stop(game)
    print("--keys: the keyboard lost, machine time %s; exit %d" %
          ("goes on" if goes_on else "stands still", code))
    if not goes_on:
        failures.append("--keys: the game paused when the window lost the keyboard")
    if code != 0:
        failures.append("--keys: exit code %d: %s" % (code, errors))


def watched_run(binary, workdir, env, failures):
    keys, run = os.path.join(workdir, "run.txt"), os.path.join(workdir, "run.keys")
    with open(keys, "w") as f:
        f.write(RUN_KEYS)
    subprocess.run([binary, "--headless", "--keys", keys, "--record", run, "--score-file",
                    os.path.join(workdir, "recorded.dat")], env=env, check=True)
    shot = os.path.join(workdir, "watched.png")
    game, window = play(binary, workdir, env, ["--watch", run], shot)
    if not window:
        failures.append("--watch: no window: %s" % stop(game)[1])
        return
    lose_the_keyboard(window, env)
    paused = not written_within(shot, GOES_ON_WITHIN)
    subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, check=True)
    subprocess.run(["xdotool", "key", "a"], env=env, check=True)
    goes_on = written_within(shot, GOES_ON_WITHIN)
    code, errors = stop(game)
    print("--watch: the keyboard lost, %s; after a key, %s; exit %d" %
          ("paused" if paused else "not paused", "goes on" if goes_on else "still paused", code))
    if not paused:
        failures.append("--watch: the watch did not pause when the window lost the keyboard")
    if not goes_on:
        failures.append("--watch: a key did not end the pause")
    if code != 0:
        failures.append("--watch: exit code %d: %s" % (code, errors))


def main():
    problem = start_problem("xwininfo", "xdotool")
    if problem is not None:
        return problem
    failures = []
    for case in (typed_game, watched_run):
        with tempfile.TemporaryDirectory() as workdir:
            case(sys.argv[1], workdir, environment(workdir), failures)
    return outcome(failures)


if __name__ == "__main__":
    sys.exit(main())
