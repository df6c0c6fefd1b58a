"""What a window test plays with: a folder holding a key script, a score file and a settings
file in known states, the game started on them, and what they hold when it has ended."""

import os
import subprocess
import time

TITLE = '"Skordavane"'
OLD = b"1 2 3 4 5 6 7 8\n"
ZEROS = b"0,0,0,0,0,0,0,0\r\n"
SETTINGS = b"# the player's own\nvolume = 40\npause_on_focus_loss = no\n"


def window_shown(environment):
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True,
                          env=environment)
    return TITLE in tree.stdout


class PlayerFiles:
    def __init__(self, workdir, keys, display=None):
        self.workdir = workdir
        self.keys = os.path.join(workdir, "keys.txt")
        self.scores = os.path.join(workdir, "scores", "SPSav.dat")
        self.config = os.path.join(workdir, "config", "skordavane")
        self.settings = os.path.join(self.config, "skordavane.conf")
        os.makedirs(os.path.dirname(self.scores))
        os.makedirs(self.config)
        for path, content in ((self.keys, keys.encode()), (self.scores, OLD),
                              (self.settings, SETTINGS)):
            with open(path, "wb") as f:
                f.write(content)
        # The player's settings stay the player's: the run keeps its own.
        self.environment = dict(os.environ, HOME=workdir,
                                XDG_CONFIG_HOME=os.path.join(workdir, "config"),
                                XDG_DATA_HOME=os.path.join(workdir, "data"))
        if display:
            self.environment["DISPLAY"] = display

    def start(self, binary, extra=(), **popen):
        """Starts the game, with `extra` arguments, and returns it with the moment its window
        appeared."""
        game = subprocess.Popen([binary, "--keys", self.keys, "--score-file", self.scores,
                                 *extra],
                                cwd=self.workdir, stderr=subprocess.PIPE, env=self.environment,
                                **popen)
        deadline = time.monotonic() + 20
        while not window_shown(self.environment):
            if game.poll() is not None or time.monotonic() > deadline:
                break
            time.sleep(0.01)
        return game, time.monotonic()

    def ended(self, game):
        """Waits for the game; returns its exit code, standard error, the score file, the
        settings file and what both folders hold."""
        try:
            _, errors = game.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            game.kill()
            _, errors = game.communicate()
        with open(self.scores, "rb") as f:
            content = f.read()
        with open(self.settings, "rb") as f:
            kept = f.read()
        left = sorted(os.listdir(os.path.dirname(self.scores))) + sorted(os.listdir(self.config))
        return game.returncode, errors.decode(errors="replace"), content, kept, left


def problems_with_files(name, content, expected, kept, left):
    """What is wrong with the files after a run: the score file not `expected`, the settings
    file changed, or anything else left in the folders."""
    problems = []
    if content != expected:
        problems.append("%s: the score file holds %r, not %r" % (name, content, expected))
    if kept != SETTINGS:
        problems.append("%s: the settings file holds %r" % (name, kept))
    if left != ["SPSav.dat", "skordavane.conf"]:
        problems.append("%s: the folders hold %r" % (name, left))
    return problems


def outcome(failures):
    """Prints the failures and returns the test's exit code."""
    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0
