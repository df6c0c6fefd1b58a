#!/usr/bin/env python3
"""Stop signals to the game in a real window (run under xvfb-run): SIGTERM, SIGINT or SIGHUP at
seeded random moments, during the sound prompt, in a round and around the save at quit; and a
SIGHUP that was ignored when the game started, which the game goes on ignoring.

Each run starts from a score file written in another form than the game writes it, and from a
settings file of the player's. The keys answer the prompt, open the menu, reset the scores with
r, start a round and quit with Esc. Checks for every run: exit code 0, nothing about terminate
or an abort on standard error, the score file (untouched when the signal came before the scores
were loaded, eight zeros, the reset saved once, when it came after the reset), the settings file
as it was (nothing changed while playing), and nothing else left in either folder.
"""

import random
import signal
import sys
import tempfile
import time

from player_files import OLD, ZEROS, PlayerFiles, outcome, problems_with_files
from window_start import start_problem

SEED = 20261223
KEYS = "1200 n\n+50 Enter\n2600 Enter\n3000 r\n3300 Enter\n4600 Esc\n"
# Where the signal falls, in seconds after the window appears, and what the file must hold.
PHASES = {
    "prompt": ((0.3, 1.0), OLD),
    "round": ((3.6, 4.4), ZEROS),
    "save": ((4.55, 4.75), ZEROS),
}
SIGNALS = [signal.SIGTERM, signal.SIGINT, signal.SIGHUP]


def ignore_hang_ups():
    signal.signal(signal.SIGHUP, signal.SIG_IGN)


def run_case(binary, workdir, delay, signum, hang_ups_ignored=False):
    files = PlayerFiles(workdir, KEYS)
    game, shown = files.start(binary, preexec_fn=ignore_hang_ups if hang_ups_ignored else None)
    time.sleep(max(0.0, shown + delay - time.monotonic()))
    if game.poll() is None:
        game.send_signal(signum)
    return files.ended(game)


def check(name, result, expected, failures):
    code, errors, content, kept, left = result
    print("%s: exit %d, file %r" % (name, code, content))
    if code != 0:
        failures.append("%s: exit code %d, standard error: %s" % (name, code, errors.strip()))
    if "terminate" in errors or "Abort" in errors:
        failures.append("%s: %s" % (name, errors.strip()))
    failures += problems_with_files(name, content, expected, kept, left)


def main():
    problem = start_problem("xwininfo")
    if problem is not None:
        return problem
    rng = random.Random(SEED)
    failures = []
    for phase, ((low, high), expected) in PHASES.items():
        # Each signal once in each phase, at a seeded moment.
        for signum in SIGNALS:
            delay = rng.uniform(low, high)
            with tempfile.TemporaryDirectory() as workdir:
                result = run_case(sys.argv[1], workdir, delay, signum)
            name = "%s at %.3f s, %s" % (phase, delay, signal.Signals(signum).name)
            check(name, result, expected, failures)
    # Ignored from the start (nohup): the hang-up at the prompt changes nothing; the game goes
    # on to the reset and the quit.
    with tempfile.TemporaryDirectory() as workdir:
        result = run_case(sys.argv[1], workdir, 0.5, signal.SIGHUP, hang_ups_ignored=True)
    check("SIGHUP ignored at start, sent at the prompt", result, ZEROS, failures)
    return outcome(failures)


if __name__ == "__main__":
    sys.exit(main())
