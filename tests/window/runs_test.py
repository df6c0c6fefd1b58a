#!/usr/bin/env python3
"""The runs the window keeps (run under xvfb-run, the keys sent with xdotool).

A game played in the window leaves one run in $XDG_DATA_HOME/skordavane/runs: --verify proves
it, and the best scores after its last round are those the game saved in its score file; its
--watch replay, headless with a screenshot, ends on the screen the window showed (taken with
F12). Watched in the window, the game's keys do nothing, Space pauses, Esc stops and Right
skips a round; held, Right skips round after round until it is let go. A game killed with
SIGKILL leaves a run that --verify replays up to the kill: it prints the rounds played and says
it is unfinished (exit 3). --from-round starts a watch at a round's start.

The test waits for signs of where the game is, never for a fixed time: the game writes its
screen every quarter of a machine second (--screenshot), and a screen that stands still for half
a machine second is one waiting for a key (the sound prompt, the title, the menu, the round's
end); a watch is where its screenshots say. Each wait gives up after a generous deadline.
"""

import glob
import json
import os
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
# The stored best of a round: minigames 2 and 7 store their score rounded, halves to even.
ROUNDED = {2, 7}
TOUR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "eight-games.keys")
# The game's screen is written every SIGN_EVERY_MS of machine time up to SIGNS_UNTIL_MS; so many
# screens the same in a row stand still: the game waits for a key.
SIGN_EVERY_MS = 250
SIGNS_UNTIL_MS = 120000
STILL = 3
# Wall seconds to wait for any one sign, for a loaded computer.
DEADLINE = 60


def wait_for(ready, seconds=DEADLINE):
    """What `ready()` gives once it gives something, or None when `seconds` pass first."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = ready()
        if found:
            return found
        time.sleep(0.05)
    return None


def appears(path):
    """Whether the game has written `path` (a screenshot, taken when machine time reaches it)."""
    return wait_for(lambda: os.path.exists(path)) is not None


def wait_for_window(game, environment):
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline and game.poll() is None:
        found = subprocess.run(["xdotool", "search", "--name", "^Skordavane$"],
                               capture_output=True, text=True, env=environment)
        if found.stdout.strip():
            return found.stdout.split()[0]
        time.sleep(0.05)
    return None


def keys(window, environment, *names):
    subprocess.run(["xdotool", "windowfocus", "--sync", window], env=environment, check=False)
    for name in names:
        subprocess.run(["xdotool", "key", "--clearmodifiers", name], env=environment, check=True)
        time.sleep(0.15)


class Player:
    def __init__(self, binary, workdir):
        self.binary = binary
        self.workdir = workdir
        self.scores = os.path.join(workdir, "SPSav.dat")
        self.runs = os.path.join(workdir, "data", "skordavane", "runs")
        self.environment = dict(os.environ, HOME=workdir,
                                XDG_CONFIG_HOME=os.path.join(workdir, "config"),
                                XDG_DATA_HOME=os.path.join(workdir, "data"))

    def start(self):
        """The game, writing its screen as signs; and its window, None if none came."""
        self.signs = os.path.join(self.workdir, "signs")
        os.makedirs(self.signs)
        self.screens = {}
        shots = [item for ms in range(SIGN_EVERY_MS, SIGNS_UNTIL_MS, SIGN_EVERY_MS)
                 for item in ("--screenshot", "%d:%s" % (ms, self.sign(ms)))]
        game = subprocess.Popen([self.binary, "--clock", "12:00:00", "--score-file", self.scores,
                                 *shots],
                                cwd=self.workdir, stderr=subprocess.PIPE, env=self.environment)
        return game, wait_for_window(game, self.environment)

    def sign(self, ms):
        return os.path.join(self.signs, "at-%06d.png" % ms)

    def reached(self):
        """The screens written so far, by machine time; the last one written may be unfinished
        and is left out until the next one comes."""
        ms = max(self.screens, default=0) + SIGN_EVERY_MS
        while os.path.exists(self.sign(ms + SIGN_EVERY_MS)):
            with open(self.sign(ms), "rb") as f:
                self.screens[ms] = f.read()
            ms += SIGN_EVERY_MS
        return self.screens

    def still_screen(self, unlike=None):
        """Waits until the screen, written after every key sent so far, stands still, and is not
        `unlike`: returns it, or None after the deadline."""
        after = max(self.reached(), default=0)

        def still():
            shown = [screen for ms, screen in sorted(self.reached().items()) if ms > after]
            for at in range(len(shown) - STILL + 1):
                if shown[at] != unlike and shown[at:at + STILL].count(shown[at]) == STILL:
                    return shown[at]
            return None
        return wait_for(still)

    def kept_runs(self):
        return sorted(glob.glob(os.path.join(self.runs, "*.keys")))

    def watch(self, run, *arguments):
        """--watch in the window: the program, and its window (None if none came)."""
        watching = subprocess.Popen([self.binary, "--watch", run, *arguments],
                                    env=self.environment, cwd=self.workdir,
                                    stderr=subprocess.PIPE)
        return watching, wait_for_window(watching, self.environment)

    def program(self, *arguments):
        return subprocess.run([self.binary, *arguments], capture_output=True, text=True,
                              env=self.environment, cwd=self.workdir, timeout=60)


def play_a_round(player, name, failures):
    """Starts the game, answers the prompt, waits for the title, opens the menu and plays
    minigame 2 until its bullets end the round, then Enter at the round end, each key once the
    screen waits for it: the game, its window and the menu it went back to, or (None, None,
    None) when no window or no screen came."""
    game, window = player.start()
    if not window:
        failures.append("%s: no window" % name)
        game.kill()
        game.communicate()
        return None, None, None
    shown = None
    for waiting, answer in (("the sound prompt", ["n", "Return"]), ("the title", ["Return"]),
                            ("the menu", ["Down", "Return"]), ("the round's end", ["Return"]),
                            ("the menu after the round", [])):
        shown = player.still_screen(unlike=shown)
        if shown is None:
            failures.append("%s: %s never came" % (name, waiting))
            game.kill()
            game.communicate()
            return None, None, None
        keys(window, player.environment, *answer)
    return game, window, shown


def best_scores_after(run_text, verify_lines):
    header = [line for line in run_text.splitlines() if line.startswith("# best-scores ")][0]
    best = [float(value) for value in header.split()[2:]]
    for line in verify_lines:
        entry = json.loads(line)
        if entry.get("best"):
            score = entry["score"]
            best[entry["minigame"] - 1] = round(score) if entry["minigame"] in ROUNDED else score
    return best


def played_and_quit(binary, failures):
    with tempfile.TemporaryDirectory() as workdir:
        player = Player(binary, workdir)
        game, window, _ = play_a_round(player, "played", failures)
        if not game:
            return
        keys(window, player.environment, "F12")
        if not wait_for(lambda: glob.glob(os.path.join(workdir, "**", "skordavane-0001*.png"),
                                          recursive=True)):
            failures.append("played: F12 kept no picture on the menu")
        keys(window, player.environment, "Escape")
        _, errors = game.communicate(timeout=30)
        runs = player.kept_runs()
        if game.returncode != 0 or len(runs) != 1:
            failures.append("played: exit %d, runs %r, %s" % (game.returncode, runs, errors))
            return
        verify = player.program("--verify", runs[0])
        lines = verify.stdout.splitlines()
        print("played: --verify exit %d\n%s" % (verify.returncode, verify.stdout))
        if verify.returncode != 0 or not lines or '"verified":true' not in lines[-1]:
            failures.append("played: --verify exit %d: %s %s" % (verify.returncode, verify.stdout,
                                                               verify.stderr))
            return
        with open(runs[0]) as f:
            run_text = f.read()
        with open(player.scores) as f:
            saved = [float(value) for value in f.read().strip().split(",")]
        expected = best_scores_after(run_text, lines[:-1])
        if saved != expected:
            failures.append("played: the score file holds %r, the run's rounds give %r" %
                            (saved, expected))
        if not any(json.loads(line).get("best") for line in lines[:-1]):
            failures.append("played: no round set a best: %s" % verify.stdout)
        # F12's picture at the screen's own size (beside it, one shaped as the window shows it).
        pictures = glob.glob(os.path.join(workdir, "**", "skordavane-[0-9][0-9][0-9][0-9].png"),
                             recursive=True)
        end_ms = json.loads(lines[-1])["machine_ms"]
        watched = os.path.join(workdir, "watched.png")
        watch = player.program("--headless", "--watch", runs[0], "--screenshot",
                               "%d:%s" % (end_ms - 1, watched))
        if watch.returncode != 0 or len(pictures) != 1:
            failures.append("played: --watch exit %d (%s), pictures %r" %
                            (watch.returncode, watch.stderr, pictures))
            return
        with open(pictures[0], "rb") as f, open(watched, "rb") as g:
            if f.read() != g.read():
                failures.append("played: the watched run ends on another screen than the window")
        watched_in_window(player, runs[0], json.loads(lines[-2])["start_ms"], end_ms, watched,
                          failures)


def watched_in_window(player, run, last_start_ms, end_ms, watched_headless, failures):
    """The run watched in the window: the game's keys do nothing, F12 keeps a picture as in a
    game, the screen at the end is the headless one; then Esc stops a second watch at once.
    Nothing of the player's changes."""
    with open(player.scores, "rb") as f:
        scores_before = f.read()
    shot = os.path.join(player.workdir, "watched-in-window.png")
    mid_run = os.path.join(player.workdir, "watched-at-5-s.png")
    watch, window = player.watch(run, "--screenshot", "%d:%s" % (end_ms - 1, shot),
                                 "--screenshot", "5000:" + mid_run)
    began = time.monotonic()
    if window and appears(mid_run):
        keys(window, player.environment, "Up", "Left", "k", "s")
        keys(window, player.environment, "space")  # a pause of three seconds
        keys(window, player.environment, "F12")  # a screenshot of the watched game, paused
        time.sleep(3)
        keys(window, player.environment, "space")
    _, errors = watch.communicate(timeout=60)
    pictures = glob.glob(os.path.join(player.workdir, "**", "skordavane-0002.png"),
                         recursive=True)
    if window and len(pictures) != 1:
        failures.append("watched: F12 kept no picture (%r): %s" % (pictures, errors.decode()))
    took = time.monotonic() - began
    if took < end_ms / 1000 + 2.5:
        failures.append("watched: Space did not pause (%.1f s for a run of %.1f s)" %
                        (took, end_ms / 1000))
    with open(watched_headless, "rb") as f:
        headless = f.read()
    shown = open(shot, "rb").read() if os.path.exists(shot) else b""
    if watch.returncode != 0 or shown != headless:
        failures.append("watched: exit %d, the same end screen: %s; %s" %
                        (watch.returncode, shown == headless, errors.decode()))
    under_way = os.path.join(player.workdir, "stopped-at-1-s.png")
    stopped, window = player.watch(run, "--screenshot", "1000:" + under_way)
    began = time.monotonic()
    if window and appears(under_way):
        keys(window, player.environment, "Escape")
    _, stop_errors = stopped.communicate(timeout=60)
    if stopped.returncode != 0 or time.monotonic() - began > end_ms / 2000:
        failures.append("watched: Esc did not stop watching (exit %d after %.1f s): %s" %
                        (stopped.returncode, time.monotonic() - began, stop_errors.decode()))
    last_round_skipped(player, run, last_start_ms, end_ms, watched_headless, failures)
    with open(player.scores, "rb") as f:
        if f.read() != scores_before:
            failures.append("watched: the player's score file changed")
    if len(player.kept_runs()) != 1:
        failures.append("watched: the runs folder holds %r" % player.kept_runs())


def last_round_skipped(player, run, last_start_ms, end_ms, watched_headless, failures):
    """Right in the run's last round: the rest of the run goes by unshown and the watch ends at
    once, on the headless screen."""
    shot = os.path.join(player.workdir, "skipped-to-the-end.png")
    into_the_round = os.path.join(player.workdir, "into-the-last-round.png")
    skipped, window = player.watch(run, "--screenshot", "%d:%s" % (end_ms - 1, shot),
                                   "--screenshot", "%d:%s" % (last_start_ms + 1500,
                                                              into_the_round))
    began = time.monotonic()
    if window and appears(into_the_round):
        keys(window, player.environment, "Right")
    _, errors = skipped.communicate(timeout=60)
    took = time.monotonic() - began
    print("watched: Right 1.5 s into the last round (from %.1f s of a run of %.1f s) ended the "
          "watch after %.1f s" % (last_start_ms / 1000, end_ms / 1000, took))
    shown = open(shot, "rb").read() if os.path.exists(shot) else b""
    with open(watched_headless, "rb") as f:
        same = shown == f.read()
    if skipped.returncode != 0 or took > last_start_ms / 1000 + 4.5 or not same:
        failures.append("watched: Right in the last round: exit %d after %.1f s, the same end "
                        "screen: %s; %s" % (skipped.returncode, took, same, errors.decode()))


def killed(binary, failures):
    with tempfile.TemporaryDirectory() as workdir:
        player = Player(binary, workdir)
        game, window, menu = play_a_round(player, "killed", failures)
        if not game:
            return
        # One more round begun after the round end, and under way for a while.
        keys(window, player.environment, "Return")
        begun = max(player.reached(), default=0)
        if not wait_for(lambda: max(player.reached(), default=0) >= begun + 2000):
            failures.append("killed: the next round never went on")
        game.send_signal(signal.SIGKILL)
        game.communicate(timeout=30)
        runs = player.kept_runs()
        if len(runs) != 1:
            failures.append("killed: runs %r" % runs)
            return
        verify = player.program("--verify", runs[0])
        lines = verify.stdout.splitlines()
        print("killed: --verify exit %d\n%s" % (verify.returncode, verify.stdout))
        if verify.returncode != 3 or not lines or lines[-1] != '{"verified":false,"unfinished":true}':
            failures.append("killed: --verify exit %d: %s %s" % (verify.returncode, verify.stdout,
                                                               verify.stderr))
        elif '"score"' not in lines[0]:
            with open(runs[0]) as f:
                failures.append("killed: the round played before the kill is not replayed: "
                                "%s\n%s" % (verify.stdout, f.read()))
        watch = player.program("--headless", "--watch", runs[0])
        if watch.returncode != 0:
            failures.append("killed: --watch exit %d: %s" % (watch.returncode, watch.stderr))


def watched_from_a_round(binary, failures):
    """--from-round: the rounds before it run unpaced and unshown, then the window shows the
    run as the headless replay does, paced from there."""
    with tempfile.TemporaryDirectory() as workdir:
        player = Player(binary, workdir)
        run = os.path.join(workdir, "tour.keys")
        player.program("--headless", "--keys", TOUR, "--score-file", player.scores,
                       "--record", run)
        rounds = player.program("--verify", run).stdout.splitlines()
        start = json.loads(rounds[14])["start_ms"]  # round 15 begins two minutes in
        shots, took = {}, {}
        for where, extra in (("window", []), ("headless", ["--headless"])):
            shots[where] = os.path.join(workdir, where + ".png")
            began = time.monotonic()
            watch = player.program("--watch", run, "--from-round", "15", "--stop-at",
                                   str(start + 2000), "--screenshot",
                                   "%d:%s" % (start + 1500, shots[where]), *extra)
            took[where] = time.monotonic() - began
            if watch.returncode != 0:
                failures.append("from a round: %s exit %d: %s" % (where, watch.returncode,
                                                                 watch.stderr))
                return
        print("from a round: round 15 at %d ms, the window took %.1f s" % (start, took["window"]))
        if took["window"] > 30:
            failures.append("from a round: the window took %.1f s to reach round 15" %
                            took["window"])
        with open(shots["window"], "rb") as f, open(shots["headless"], "rb") as g:
            if f.read() != g.read():
                failures.append("from a round: the window shows another screen")
        skipped_a_round(player, run, rounds, failures)


def skipped_a_round(player, run, rounds, failures):
    """Right skips the rest of round 13 unshown: watched from its start to two seconds into round
    15, the watch is shorter by about what was left of round 13, and its screens are the same."""
    thirteen, fifteen = json.loads(rounds[12]), json.loads(rounds[14])
    stop = fifteen["start_ms"] + 2000
    took, shots = {}, {}
    for how in ("watched", "skipped"):
        shots[how] = os.path.join(player.workdir, how + "-round-15.png")
        into_thirteen = os.path.join(player.workdir, how + "-into-round-13.png")
        began = time.monotonic()
        watch, window = player.watch(run, "--from-round", "13", "--stop-at", str(stop),
                                     "--screenshot",
                                     "%d:%s" % (fifteen["start_ms"] + 1500, shots[how]),
                                     "--screenshot",
                                     "%d:%s" % (thirteen["start_ms"] + 1500, into_thirteen))
        if window and how == "skipped" and appears(into_thirteen):
            keys(window, player.environment, "Right")
        _, errors = watch.communicate(timeout=90)
        took[how] = time.monotonic() - began
        if watch.returncode != 0:
            failures.append("skipped a round: %s exit %d: %s" % (how, watch.returncode,
                                                                errors.decode()))
            return
    left = (thirteen["end_ms"] - thirteen["start_ms"]) / 1000 - 1.5
    saved = took["watched"] - took["skipped"]
    print("skipped a round: watched %.1f s, with Right %.1f s: %.1f s saved of the %.1f s left "
          "of round 13" % (took["watched"], took["skipped"], saved, left))
    if abs(saved - left) > 2.5:
        failures.append("skipped a round: Right saved %.1f s, %.1f s were left of the round" %
                        (saved, left))
    with open(shots["watched"], "rb") as f, open(shots["skipped"], "rb") as g:
        if f.read() != g.read():
            failures.append("skipped a round: the skipped watch shows another screen")


def tours_in_a_row(count):
    """The tour's key script played `count` times over: each tour after the first goes on from
    the menu, as the tour does between its rounds, and only the last one quits."""
    with open(TOUR) as f:
        lines = [line for line in f.read().splitlines() if line and not line.startswith("#")]
    quit_line = lines.pop()
    again = lines[lines.index("3500 Enter"):]
    length = int(quit_line.split()[0]) - 3500

    def later(line, by):
        at, key = line.split(" ", 1)
        return line if at.startswith("+") else "%d %s" % (int(at) + by, key)
    for tour in range(1, count):
        lines += [later(line, tour * length) for line in again]
    return "\n".join(lines + [later(quit_line, (count - 1) * length)]) + "\n"


def held_right_keeps_skipping(binary, failures):
    """Right held in the window skips round after round at the key-repeat pace, and once let go
    the watch goes on paced. When the watch reached each machine second is read from the times
    its screenshots were written."""
    with tempfile.TemporaryDirectory() as workdir:
        player = Player(binary, workdir)
        script, run = os.path.join(workdir, "tours.txt"), os.path.join(workdir, "tours.keys")
        with open(script, "w") as f:
            f.write(tours_in_a_row(3))
        player.program("--headless", "--keys", script, "--score-file", player.scores,
                       "--record", run)
        verified = player.program("--verify", run).stdout.splitlines()
        starts = [json.loads(line)["start_ms"] for line in verified[:-1]]
        end_ms = json.loads(verified[-1])["machine_ms"]
        shots = {ms: os.path.join(workdir, "at-%d.png" % ms)
                 for ms in range(starts[1], end_ms, 1000)}
        arguments = [item for ms, path in shots.items() for item in ("--screenshot",
                                                                        "%d:%s" % (ms, path))]
        watch, window = player.watch(run, "--from-round", "2", *arguments)
        if not window:
            failures.append("held Right: no window: %s" % watch.communicate()[1].decode())
            return
        # A second into round 2, the watch paced.
        if not appears(shots[starts[1] + 1000]):
            failures.append("held Right: the watch never reached round 2")
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=player.environment)
        down = time.time()
        subprocess.run(["xdotool", "keydown", "Right"], env=player.environment, check=True)
        time.sleep(1.0)
        subprocess.run(["xdotool", "keyup", "Right"], env=player.environment, check=True)
        up = time.time()
        time.sleep(2.5)
        esc = time.time()
        keys(window, player.environment, "Escape")
        _, errors = watch.communicate(timeout=60)
        written = {ms: os.stat(path).st_mtime for ms, path in shots.items()
                   if os.path.exists(path)}

        def reached_by(wall):
            return max([ms for ms, at in written.items() if at <= wall], default=starts[1])
        pressed_in = sum(1 for start in starts if start <= reached_by(down))
        at_release = sum(1 for start in starts if start <= reached_by(up + 0.15))
        after = reached_by(esc) - reached_by(up + 0.5)
        print("held Right: pressed in round %d of %d, let go in round %d; then %.1f machine s "
              "in %.1f s" % (pressed_in, len(starts), at_release, after / 1000, esc - up - 0.5))
        if watch.returncode != 0:
            failures.append("held Right: exit %d: %s" % (watch.returncode, errors.decode()))
        # One press goes on to the next round; held, the key repeats 30 times a second.
        if at_release < pressed_in + 4:
            failures.append("held Right: pressed in round %d, let go in round %d" %
                            (pressed_in, at_release))
        if at_release == len(starts) or after > (esc - up - 0.5) * 1000 + 2500:
            failures.append("held Right: let go in round %d of %d, the watch went on %.1f "
                            "machine s in %.1f s" % (at_release, len(starts), after / 1000,
                                                     esc - up - 0.5))


def main():
    if len(sys.argv) != 2:
        print("usage: runs_test.py SKORDAVANE_BINARY", file=sys.stderr)
        return 2
    if subprocess.run(["which", "xdotool"], capture_output=True).returncode != 0:
        print("skipped: xdotool is not installed")
        return SKIP
    failures = []
    played_and_quit(sys.argv[1], failures)
    killed(sys.argv[1], failures)
    watched_from_a_round(sys.argv[1], failures)
    held_right_keeps_skipping(sys.argv[1], failures)
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
