#!/usr/bin/env python3
"""A second stop signal, a stop signal while the save cannot be made, and outputs into broken
pipes or past a file-size limit: one table, each case in a real window (run under xvfb-run) and
headless where it has a headless form.

Every game starts from a score file of the player's and resets the scores with r on the menu, so
that the session has something to lose. A signal comes only once the game shows it is there: a
screenshot due after the reset has been written, or the save has kept its scores beside the file.
Checks for every case: the exit code, what standard error says, the score file, what is kept
beside it, and in the window the run's end line; and where scores were kept beside the file, that
the next game's save takes them in. A case must end in its time: a save waits for no key, and a
second signal waits for no lock.
"""

import fcntl
import os
import resource
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time

from player_files import OLD, ZEROS, PlayerFiles, outcome
from window_start import start_problem

TO_THE_MENU = "1200 n\n+50 Enter\n2600 Enter\n3000 r\n"
STAY = TO_THE_MENU + "6000000 Esc\n"
QUIT = TO_THE_MENU + "3300 Esc\n"
AFTER_THE_RESET_MS = 3100
KEPT_MARK = ".SPSav.dat.skordavane-unsaved-"
# What a session that reset the scores keeps beside the file: the table it loaded, then its own.
KEPT = b"1,2,3,4,5,6,7,8\r\n" + ZEROS
WAV_HEADER = 44
SIZE_LIMIT = 100 * 1024


class Case:
    """A way to end a game: what is done before it starts (`prepare`) and while it runs (`act`),
    and what must come of it, within `within` seconds of its start: the exit code, the score
    file, a message, the scores kept beside the file, and in the window the run's end line
    (None: the case records the run elsewhere). The code and the score file may differ between
    the window and headless: {True: window, False: headless}."""

    def __init__(self, name, keys, act, code, scores, told=None, kept=False, within=15,
                 extra=(), windowed=(True, False), prepare=None, ending="closed"):
        self.name, self.keys, self.act, self.code, self.scores = name, keys, act, code, scores
        self.told, self.kept, self.within, self.extra = told, kept, within, list(extra)
        self.windowed, self.prepare, self.ending = windowed, prepare, ending


class Game:
    """One game of a case: its files, and the program once started."""

    def __init__(self, binary, workdir, case, windowed):
        self.binary, self.workdir, self.case, self.windowed = binary, workdir, case, windowed
        self.files = PlayerFiles(workdir, case.keys)
        self.folder = os.path.dirname(self.files.scores)
        self.run = os.path.join(workdir, "run.keys")
        self.sign = os.path.join(workdir, "after-the-reset.png")
        self.helpers = []
        self.fds = []
        self.stdout = subprocess.DEVNULL
        self.stderr = subprocess.PIPE
        self.limit = None
        self.extra = [arg.replace("{W}", workdir) for arg in case.extra]
        self.program = None
        self.errors = ""

    def start(self):
        arguments = [self.binary, "--keys", self.files.keys, "--score-file", self.files.scores,
                     "--screenshot", "%d:%s" % (AFTER_THE_RESET_MS, self.sign), *self.extra]
        if not self.windowed:
            arguments.append("--headless")
        elif self.case.ending:
            arguments += ["--record", self.run]
        limit = self.limit
        self.started = time.monotonic()
        self.program = subprocess.Popen(
            arguments, cwd=self.workdir, env=self.files.environment, stdout=self.stdout,
            stderr=self.stderr,
            preexec_fn=(lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit)))
            if limit else None)
        if self.stderr == subprocess.PIPE:
            self.reader = threading.Thread(target=self.read_errors)
            self.reader.start()
        else:
            os.close(self.stderr)

    def read_errors(self):
        self.errors = self.program.stderr.read().decode(errors="replace")

    def signal(self, *signums, apart=0.0):
        for n, signum in enumerate(signums):
            if n:
                time.sleep(apart)
            if self.program.poll() is None:
                self.program.send_signal(signum)

    def end(self):
        """Waits for the program until the case's time is up; returns its exit code and how many
        seconds it ran."""
        try:
            self.program.wait(timeout=max(0.0, self.started + self.case.within - time.monotonic()))
        except subprocess.TimeoutExpired:
            self.program.kill()
            self.program.wait()
        if self.stderr == subprocess.PIPE:
            self.reader.join()
        # The other programs end, with what they started (flock's sleep holds the lock too).
        for helper in self.helpers:
            if helper.poll() is None:
                os.killpg(helper.pid, signal.SIGKILL)
            helper.wait()
        for fd in self.fds:
            os.close(fd)
        return self.program.returncode, time.monotonic() - self.started

    def kept(self):
        names = [name for name in os.listdir(self.folder) if name.startswith(KEPT_MARK)]
        return [read(os.path.join(self.folder, name)) for name in names]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def wait_for(condition, seconds):
    deadline = time.monotonic() + seconds
    while not condition() and time.monotonic() < deadline:
        time.sleep(0.005)


def shows_life(game):
    """Waits until the game has written the screenshot due after the reset."""
    wait_for(lambda: os.path.exists(game.sign) or game.program.poll() is not None, 20)


def folder_locked(folder):
    fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        return False
    except BlockingIOError:
        return True
    finally:
        os.close(fd)


def hold_lock(game, seconds):
    """Another program holds the score file's folder locked for `seconds`."""
    game.helpers.append(subprocess.Popen(["flock", game.folder, "sleep", str(seconds)],
                                         start_new_session=True))
    wait_for(lambda: folder_locked(game.folder), 10)


# What each case does once the game is running.
def two_signals(signum, apart, lock_for=None):
    def act(game):
        shows_life(game)
        if lock_for:
            hold_lock(game, lock_for)
        game.signal(signum, signum, apart=apart)
    return act


def one_signal(signum, lock_for):
    def act(game):
        shows_life(game)
        hold_lock(game, lock_for)
        game.signal(signum)
    return act


def read_only(signum):
    def act(game):
        shows_life(game)
        os.chmod(game.files.scores, 0o444)
        game.signal(signum)
    return act


def locked_from_the_start(game):
    hold_lock(game, 30)


def signals_while_the_quit_waits(game):
    """Two SIGTERMs once the quit's save, which finds the folder locked, waits."""
    wait_for(lambda: game.kept() or game.program.poll() is not None, 15)
    game.signal(signal.SIGTERM, signal.SIGTERM)


def writing_to_a_pipe(game):
    try:
        with open("/proc/%d/wchan" % game.program.pid) as f:
            return "pipe_write" in f.read()
    except OSError:
        return False


def stuck_in_a_write(game):
    """A second SIGTERM, more than a second after a first that the game, stuck writing to a FIFO
    nobody reads, never answered."""
    wait_for(lambda: writing_to_a_pipe(game) or game.program.poll() is not None, 20)
    game.signal(signal.SIGTERM, signal.SIGTERM, apart=1.5)


def just_play(game):
    pass


def fifo_read_by(game, command):
    """--audio-out into a FIFO, read by `command` as its standard input from the start."""
    fifo = os.path.join(game.workdir, "sound.fifo")
    os.mkfifo(fifo)
    # Opened for reading without waiting for the game, which finds a reader there; then read
    # as any pipe is, waiting for what comes.
    fd = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    os.set_blocking(fd, True)
    # A writer of the test's own, which writes nothing, so that the reader finds no end of the
    # file before the game comes.
    game.fds.append(os.open(fifo, os.O_WRONLY | os.O_NONBLOCK))
    game.helpers.append(subprocess.Popen(command, stdin=fd, stdout=subprocess.DEVNULL,
                                         start_new_session=True))
    os.close(fd)


def fifo_reader_quits(game):
    """A reader that quits after 1,000 bytes."""
    fifo_read_by(game, ["head", "-c", "1000"])


def fifo_never_read(game):
    """A reader that is there but never reads: the game's write waits for ever."""
    fifo_read_by(game, ["sleep", "30"])


def record_into_a_pipe(game):
    """--record /dev/stdout into a reader that quits after 100 bytes (| head -c 100)."""
    game.stdout = subprocess.PIPE


def after_record_into_a_pipe(game):
    game.program.stdout.read(100)
    game.program.stdout.close()


def errors_into_a_closed_pipe(game):
    read_end, write_end = os.pipe()
    os.close(read_end)
    game.stderr = write_end


def size_limit(game):
    game.limit = SIZE_LIMIT


CASES = [
    # Headless, a stop signal switches the machine off: nothing is saved.
    Case("two SIGTERMs at once", STAY, two_signals(signal.SIGTERM, 0.0),
         code=0, scores={True: ZEROS, False: OLD}),
    Case("two SIGINTs 5 ms apart", STAY, two_signals(signal.SIGINT, 0.005),
         code=0, scores={True: ZEROS, False: OLD}),
    Case("two SIGTERMs 1 s apart, the file locked", STAY,
         two_signals(signal.SIGTERM, 1.0, lock_for=4), code=1, scores=OLD, kept=True,
         told="the save was stopped while another program held the lock on", windowed=(True,)),
    Case("two SIGTERMs while the quit's save waits", QUIT, signals_while_the_quit_waits, code=1,
         scores=OLD, kept=True, within=8, prepare=locked_from_the_start,
         told="the save was stopped while another program held the lock on", windowed=(False,)),
    Case("SIGTERM, the file locked", STAY, one_signal(signal.SIGTERM, 40), code=1, scores=OLD,
         kept=True, within=22, told="for 10 s; the best scores are kept in", windowed=(True,)),
    Case("SIGHUP, the file locked", STAY, one_signal(signal.SIGHUP, 40), code=1, scores=OLD,
         kept=True, within=22, told="for 10 s; the best scores are kept in", windowed=(True,)),
    Case("SIGTERM, the file read-only", STAY, read_only(signal.SIGTERM), code=1, scores=OLD,
         told="is read-only; it is left as it is", windowed=(True,)),
    Case("SIGTERMs to a game stuck writing", STAY, stuck_in_a_write, code=-signal.SIGTERM,
         scores=OLD, extra=["--audio-out", "{W}/sound.fifo"], prepare=fifo_never_read,
         windowed=(False,)),
    Case("--audio-out into a FIFO whose reader quits", QUIT, just_play, code=1, scores=ZEROS,
         told="cannot write {W}/sound.fifo: Broken pipe\n", ending="quit",
         extra=["--audio-out", "{W}/sound.fifo"], prepare=fifo_reader_quits),
    Case("--record /dev/stdout | head -c 100", QUIT, after_record_into_a_pipe, code=1,
         scores=ZEROS, told="cannot write /dev/stdout: Broken pipe\n", ending=None,
         extra=["--record", "/dev/stdout"], prepare=record_into_a_pipe),
    Case("standard error into a closed pipe", QUIT, just_play, code=0, scores=ZEROS,
         ending="quit", extra=["--screenshot", "99999999:{W}/never.png"],
         prepare=errors_into_a_closed_pipe),
    Case("--audio-out past a file-size limit", QUIT, just_play, code=1, scores=ZEROS,
         told="cannot write {W}/sound.wav: File too large\n", ending="quit",
         extra=["--audio-out", "{W}/sound.wav"], prepare=size_limit),
]


def per_mode(value, windowed):
    return value[windowed] if isinstance(value, dict) else value


def wav_problem(path):
    """What is untrue in the WAV header of a file cut off by the size limit, or None."""
    data = read(path)
    riff, data_bytes = struct.unpack_from("<I", data, 4)[0], struct.unpack_from("<I", data, 40)[0]
    whole = (len(data) - WAV_HEADER) // 2 * 2
    if len(data) != SIZE_LIMIT or data_bytes != whole or riff != WAV_HEADER - 8 + whole:
        return "%d bytes, the header says %d of data (RIFF %d)" % (len(data), data_bytes, riff)
    return None


def next_save_takes_in(binary, game):
    """Once the other program is gone, the next game's save takes the kept scores in."""
    with open(game.files.keys, "w") as f:
        f.write("100 n\n+50 Enter\n3000 Enter\n3300 Esc\n")
    os.chmod(game.files.scores, 0o644)
    subprocess.run([binary, "--headless", "--keys", game.files.keys, "--score-file",
                    game.files.scores], env=game.files.environment, cwd=game.workdir,
                   stderr=subprocess.DEVNULL, timeout=60)
    return read(game.files.scores), sorted(os.listdir(game.folder))


def check(binary, case, windowed, failures):
    name = "%s (%s)" % (case.name, "window" if windowed else "headless")
    with tempfile.TemporaryDirectory() as workdir:
        game = Game(binary, workdir, case, windowed)
        if case.prepare:
            case.prepare(game)
        game.start()
        case.act(game)
        code, seconds = game.end()
        scores, kept = read(game.files.scores), game.kept()
        ending = (read(game.run).splitlines() or [b""])[-1] if os.path.exists(game.run) else b""
        told = case.told.replace("{W}", workdir) if case.told else None
        print("%s: exit %d after %.1f s, file %r, kept %r, end %r, standard error %r"
              % (name, code, seconds, scores, kept, ending, game.errors))
        problems = []
        if code != per_mode(case.code, windowed):
            problems.append("exit code %d" % code)
        if told and told not in game.errors:
            problems.append("standard error does not say %r" % told)
        if "terminate" in game.errors or "Abort" in game.errors:
            problems.append("standard error %r" % game.errors)
        if scores != per_mode(case.scores, windowed):
            problems.append("the score file holds %r" % scores)
        if kept != ([KEPT] if case.kept else []):
            problems.append("kept beside the file: %r" % kept)
        if windowed and case.ending and not (ending.startswith(b"# end ") and
                                             ending.endswith(b" " + case.ending.encode())):
            problems.append("the run ends %r" % ending)
        if case.prepare is size_limit and wav_problem(os.path.join(workdir, "sound.wav")):
            problems.append("the WAV file: " + wav_problem(os.path.join(workdir, "sound.wav")))
        if case.kept and kept:
            after = next_save_takes_in(binary, game)
            if after != (ZEROS, ["SPSav.dat"]):
                problems.append("the next save left %r" % (after,))
        failures += ["%s: %s" % (name, problem) for problem in problems]


def main():
    problem = start_problem("flock", "head")
    if problem is not None:
        return problem
    failures = []
    for case in CASES:
        for windowed in case.windowed:
            check(sys.argv[1], case, windowed, failures)
    return outcome(failures)


if __name__ == "__main__":
    sys.exit(main())
