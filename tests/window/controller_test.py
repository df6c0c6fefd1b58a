#!/usr/bin/env python3
"""A game controller end to end (run under xvfb-run with a 960x720 screen): SDL's virtual
controller, preloaded into the game (SKORDAVANE_TEST_PAD_LIBRARY, sdl_virtual_pad.cpp), is
plugged in as the game starts, and its buttons alone take the title and the menu to a round of
minigame 1 and fire twice in it. Between the two shots the keyboard's Pause pauses the game and
the controller's south button ends the pause; then the d-pad's left is held and the controller
unplugged. A screenshot in the round shows the round's screen, and the run's key recording
shows what reached the game: the controller's keys in order,
the button that ended the pause not among them, no machine time passing while paused, the held
arrow repeating until the controller went and not after.
"""

import os
import subprocess
import sys
import tempfile
import time

from player_files import window_shown
from window_settings import player_environment

SKIP = 77
STOP_AT_MS = 12000
# The keyboard answers the sound prompt; everything after is the controller's.
KEYS = "100 n\n+20 Enter\n"
# Milliseconds after the controller is plugged in: the title's Enter, the menu's Enter twice,
# k, Right twice to level 3, Enter for the round, a shot; the pause ended by a press of the south
# button; a second shot; the left arrow held, and the controller unplugged while it is.
TAPS = [(3000, "start"), (3500, "start"), (3800, "start"), (4100, "rightshoulder"),
        (4400, "dpright"), (4600, "dpright"), (4800, "start"), (5300, "a"), (6800, "a"),
        (7500, "a")]
PAUSE_AT_S = 5.8  # the keyboard's Pause, between the first shot and the press that ends it
HOLD_LEFT_MS, UNPLUG_MS = 8000, 9000
PAD_KEYS = ["Enter", "Enter", "Enter", "k", "Right", "Right", "Enter", "Space", "Space"]
ROUND_SHOT_MS = 5600  # in the round, before the pause: minigame 1 draws on the 320 x 200 screen


def pad_script():
    lines = []
    for ms, button in TAPS:
        lines += ["%d press %s" % (ms, button), "%d release %s" % (ms + 50, button)]
    lines += ["%d press dpleft" % HOLD_LEFT_MS, "%d unplug" % UNPLUG_MS]
    return "\n".join(lines) + "\n"


def recorded(path):
    """The recording's keys as (machine ms, key), the keyboard's first two left out."""
    keys = []
    with open(path) as f:
        for line in f:
            fields = line.split()
            if len(fields) == 2 and fields[0].isdigit():
                keys.append((int(fields[0]), fields[1]))
    return keys[2:]


def png_size(path):
    with open(path, "rb") as f:
        header = f.read(24)
    return int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")


def play(binary, library, workdir):
    keys = os.path.join(workdir, "keys.txt")
    with open(keys, "w") as f:
        f.write(KEYS)
    log = os.path.join(workdir, "pad.log")
    record = os.path.join(workdir, "run.keys")
    shot = os.path.join(workdir, "round.png")
    environment = dict(player_environment(workdir), LD_PRELOAD=library,
                       SKORDAVANE_TEST_PAD=pad_script(), SKORDAVANE_TEST_PAD_LOG=log)
    game = subprocess.Popen([binary, "--keys", keys, "--record", record, "--stop-at",
                             str(STOP_AT_MS), "--screenshot", "%d:%s" % (ROUND_SHOT_MS, shot),
                             "--score-file", os.path.join(workdir, "SPSav.dat")],
                            cwd=workdir, env=environment)
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline and game.poll() is None:
        if os.path.exists(log) and "plugged in" in open(log).read():
            break
        time.sleep(0.005)
    plugged = time.monotonic()
    while not window_shown(environment) and time.monotonic() < deadline:
        time.sleep(0.01)
    time.sleep(max(0.0, plugged + PAUSE_AT_S - time.monotonic()))
    subprocess.run(["xdotool", "key", "Pause"], check=True, env=environment)
    code = game.wait(timeout=40)
    pad_log = open(log).read() if os.path.exists(log) else ""
    size = png_size(shot) if os.path.exists(shot) else None
    return code, pad_log, size, recorded(record) if os.path.exists(record) else []


def problems(code, pad_log, size, keys):
    found = []
    if size != (320, 200):
        found.append("the screen at %d ms is %r, not a round's 320 x 200" % (ROUND_SHOT_MS, size))
    if code != 0:
        found.append("exit code %d" % code)
    if "unplugged" not in pad_log:
        found.append("the controller was never unplugged: %r" % pad_log)
    names = [key for _, key in keys]
    taps = names[:len(PAD_KEYS)]
    if taps != PAD_KEYS:
        return found + ["the controller's keys reached the game as %r, not %r" % (names, PAD_KEYS)]
    lefts = keys[len(PAD_KEYS):]
    if not lefts or any(key != "Left" for _, key in lefts):
        found.append("after the shots came %r, not the held left arrow" % lefts)
        return found
    (first_shot, _), (second_shot, _) = keys[7], keys[8]
    paused_ms = (TAPS[-1][0] - TAPS[-3][0]) - (second_shot - first_shot)
    # The pause lasted from PAUSE_AT_S to the press 1000 ms later; machine time stood still.
    if not 700 <= paused_ms <= 1300:
        found.append("the shots are %d machine ms apart: the pause held %d ms of %d" % (
            second_shot - first_shot, paused_ms, TAPS[-2][0] - PAUSE_AT_S * 1000))
    held = lefts[-1][0] - lefts[0][0]
    expected = UNPLUG_MS - HOLD_LEFT_MS
    # A held key repeats from half a second on, about thirty times a second, until let go.
    if not expected - 150 <= held <= expected + 100 or len(lefts) < 10:
        found.append("the left arrow came %d times over %d ms: held about %d ms until unplugged"
                     % (len(lefts), held, expected))
    print("pause: %d machine ms stood still; left arrow: %d keys over %d ms" % (
        paused_ms, len(lefts), held))
    return found


def main():
    library = os.environ.get("SKORDAVANE_TEST_PAD_LIBRARY")
    if len(sys.argv) != 2 or not library:
        print("usage: SKORDAVANE_TEST_PAD_LIBRARY=LIB controller_test.py SKORDAVANE_BINARY",
              file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory() as workdir:
        code, pad_log, size, keys = play(sys.argv[1], library, workdir)
    failures = problems(code, pad_log, size, keys)
    print("recorded: " + " ".join("%d:%s" % key for key in keys))
    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
