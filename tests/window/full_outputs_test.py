#!/usr/bin/env python3
"""Outputs beside the game that cannot be written, in a real window (run under xvfb-run): the
recording, the sound and a screenshot to /dev/full, where the first write finds no space.

The keys answer the prompt, open the menu, reset the scores with r and quit with Esc. Checks for
each output: exit code 1, the system's reason said once, and the game played on to its quit:
the score file holds the reset, the settings file is as it was, nothing else is left behind.
"""

import sys
import tempfile

from player_files import ZEROS, PlayerFiles, outcome, problems_with_files
from window_start import start_problem

KEYS = "1200 n\n+50 Enter\n2600 Enter\n3000 r\n3300 Esc\n"
MESSAGE = "skordavane: cannot write /dev/full: No space left on device\n"
OUTPUTS = [["--record", "/dev/full"], ["--audio-out", "/dev/full"],
           ["--screenshot", "500:/dev/full"]]


def main():
    problem = start_problem("xwininfo")
    if problem is not None:
        return problem
    failures = []
    for output in OUTPUTS:
        name = " ".join(output)
        with tempfile.TemporaryDirectory() as workdir:
            files = PlayerFiles(workdir, KEYS)
            game, _ = files.start(sys.argv[1], extra=output)
            code, errors, content, kept, left = files.ended(game)
        print("%s: exit %d, file %r, standard error %r" % (name, code, content, errors))
        if code != 1:
            failures.append("%s: exit code %d, not 1" % (name, code))
        if errors.count(MESSAGE) != 1:
            failures.append("%s: standard error %r" % (name, errors))
        failures += problems_with_files(name, content, ZEROS, kept, left)
    return outcome(failures)


if __name__ == "__main__":
    sys.exit(main())
