#!/usr/bin/env python3
"""The display lost in the middle of a round: the test starts an X server of its own, starts the
game on it, and kills the server while a round runs.

The keys answer the prompt, open the menu, reset the scores with r and start a round; the server
dies before the quit. Each case checks the exit code, the message, the score file (eight zeros:
the reset, saved once, or as it was when the save cannot be made), the settings file (as it
was: nothing changed while playing) and that nothing else is left in either folder.
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

from player_files import OLD, ZEROS, PlayerFiles, outcome, problems_with_files
from window_start import start_problem

KEYS = "1200 n\n+50 Enter\n2600 Enter\n3000 r\n3300 Enter\n9000 Esc\n"
# Seconds after the window appears: in the round, after the reset.
KILL_AT = 4.0
LOST = "the connection to the display is lost"
# (name, score file marked read-only, exit code, message, score file afterwards)
CASES = [
    ("saved", False, 0, LOST, ZEROS),
    ("save refused", True, 1, "is read-only; it is left as it is", OLD),
]


def free_display():
    for number in range(90, 200):
        if not os.path.exists("/tmp/.X11-unix/X%d" % number) and not os.path.exists(
                "/tmp/.X%d-lock" % number):
            return ":%d" % number
    raise RuntimeError("no free display number")


def start_server(display):
    server = subprocess.Popen(["Xvfb", display, "-screen", "0", "960x720x24", "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        if subprocess.run(["xdpyinfo", "-display", display], capture_output=True).returncode == 0:
            return server
        time.sleep(0.05)
    server.kill()
    raise RuntimeError("Xvfb did not start on " + display)


def run_case(binary, workdir, read_only):
    display = free_display()
    server = start_server(display)
    files = PlayerFiles(workdir, KEYS, display)
    if read_only:
        os.chmod(files.scores, 0o444)
    game, _ = files.start(binary)
    time.sleep(KILL_AT)
    server.send_signal(signal.SIGKILL)
    server.wait()
    return files.ended(game)


def main():
    problem = start_problem("Xvfb", "xwininfo", "xdpyinfo")
    if problem is not None:
        return problem
    failures = []
    for name, read_only, code_expected, message, expected in CASES:
        with tempfile.TemporaryDirectory() as workdir:
            code, errors, content, kept, left = run_case(sys.argv[1], workdir, read_only)
        print("%s: exit %d, file %r, standard error %r" % (name, code, content, errors))
        if code != code_expected:
            failures.append("%s: exit code %d, not %d" % (name, code, code_expected))
        if message not in errors:
            failures.append("%s: no %r on standard error" % (name, message))
        if "X connection" in errors or "terminate" in errors:
            failures.append("%s: the display library ended the game: %s" % (name, errors.strip()))
        failures += problems_with_files(name, content, expected, kept, left)
    return outcome(failures)


if __name__ == "__main__":
    sys.exit(main())
