#!/usr/bin/env python3
"""Stop signals to the game in a real window (run under xvfb-run): SIGTERM or SIGINT at seeded
random moments, during the sound prompt, in a round and around the save at quit.

Each run starts from a score file written in another form than the game writes it. The keys
answer the prompt, open the menu, reset the scores with r, start a round and quit with Esc.
Checks for every run: exit code 0, nothing about terminate or an abort on standard error, and
the score file: untouched when the signal came before the scores were loaded, eight zeros (the
reset, saved once) when it came after the reset, and nothing else left in its folder.
"""

import os
import random
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
SEED = 20261223
TITLE = '"Skordavane"'
KEYS = "1200 n\n+50 Enter\n2600 Enter\n3000 r\n3300 Enter\n4600 Esc\n"
OLD = b"1 2 3 4 5 6 7 8\n"
ZEROS = b"0,0,0,0,0,0,0,0\r\n"
# Where the signal falls, in seconds after the window appears, and what the file must hold.
PHASES = {
    "prompt": ((0.3, 1.0), OLD),
    "round": ((3.6, 4.4), ZEROS),
    "save": ((4.55, 4.75), ZEROS),
}
RUNS_PER_PHASE = 3


def window_shown():
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True)
    return TITLE in tree.stdout


def run_case(binary, workdir, delay, signum):
    keys = os.path.join(workdir, "keys.txt")
    scores = os.path.join(workdir, "scores", "SPSav.dat")
    os.makedirs(os.path.dirname(scores))
    with open(keys, "w") as f:
        f.write(KEYS)
    with open(scores, "wb") as f:
        f.write(OLD)
    # The player's settings stay the player's: the run keeps its own.
    environment = dict(os.environ, HOME=workdir, XDG_CONFIG_HOME=os.path.join(workdir, "config"),
                       XDG_DATA_HOME=os.path.join(workdir, "data"))
    game = subprocess.Popen([binary, "--keys", keys, "--score-file", scores],
                            cwd=workdir, stderr=subprocess.PIPE, env=environment)
    deadline = time.monotonic() + 20
    while not window_shown():
        if game.poll() is not None or time.monotonic() > deadline:
            break
        time.sleep(0.01)
    shown = time.monotonic()
    time.sleep(max(0.0, shown + delay - time.monotonic()))
    if game.poll() is None:
        game.send_signal(signum)
    try:
        _, errors = game.communicate(timeout=30)
    except subprocess.TimeoutExpired:
        game.kill()
        _, errors = game.communicate()
    with open(scores, "rb") as f:
        content = f.read()
    left = sorted(os.listdir(os.path.dirname(scores)))
    return game.returncode, errors.decode(errors="replace"), content, left


def main():
    if len(sys.argv) != 2:
        print("usage: stop_signal_test.py SKORDAVANE_BINARY", file=sys.stderr)
        return 2
    if subprocess.run(["which", "xwininfo"], capture_output=True).returncode != 0:
        print("skipped: xwininfo is not installed")
        return SKIP
    rng = random.Random(SEED)
    failures = []
    for phase, ((low, high), expected) in PHASES.items():
        for _ in range(RUNS_PER_PHASE):
            delay = rng.uniform(low, high)
            signum = rng.choice([signal.SIGTERM, signal.SIGINT])
            with tempfile.TemporaryDirectory() as workdir:
                code, errors, content, left = run_case(sys.argv[1], workdir, delay, signum)
            name = "%s at %.3f s, %s" % (phase, delay, signal.Signals(signum).name)
            print("%s: exit %d, file %r" % (name, code, content))
            if code != 0:
                failures.append("%s: exit code %d, standard error: %s" % (name, code, errors.strip()))
            if "terminate" in errors or "Abort" in errors:
                failures.append("%s: %s" % (name, errors.strip()))
            if content != expected:
                failures.append("%s: the score file holds %r, not %r" % (name, content, expected))
            if left != ["SPSav.dat"]:
                failures.append("%s: the folder holds %r" % (name, left))
    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
