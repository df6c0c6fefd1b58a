"""What the board's tests share: the board on a free loopback port, a PostgreSQL cluster of the
test's own, HTTP requests, and real runs recorded by the game.

Every server started here is stopped on every way out of the test (its end, an exception, a
signal), and only servers started here are ever stopped.
"""
import atexit
import http.client
import json
import os
import pathlib
import pwd
import re
import secrets
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

POSTGRES_BIN = pathlib.Path("/usr/lib/postgresql")
_cleanups = []


def _clean_up():
    while _cleanups:
        try:
            _cleanups.pop()()
        except Exception as error:  # one failed clean-up must not keep the others from running
            print(f"clean-up: {error}", file=sys.stderr)


atexit.register(_clean_up)
for _signal in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
    signal.signal(_signal, lambda number, frame: sys.exit(128 + number))


def on_exit(cleanup):
    """Runs `cleanup` when the test ends, however it ends."""
    _cleanups.append(cleanup)


def scratch_folder(name):
    folder = tempfile.mkdtemp(prefix=f"board-{name}-")
    on_exit(lambda: shutil.rmtree(folder, ignore_errors=True))
    return pathlib.Path(folder)


_client_addresses, _client_addresses_lock = {}, threading.Lock()


def client_address():
    """The loopback address the calling thread sends from: 127.0.0.1 for the test's main thread,
    one of 127.2.0.0/16 of its own for each other, so that a test's threads are the several
    clients they stand for (the board caps the connections of one address)."""
    thread = threading.current_thread()
    if thread is threading.main_thread():
        return "127.0.0.1"
    with _client_addresses_lock:
        number = _client_addresses.setdefault(thread.ident, len(_client_addresses))
    return f"127.2.{number // 250}.{number % 250 + 1}"


def reported(failures, passed):
    """Prints each failure, or what passed when none did; the test's exit code."""
    for failure in failures:
        print(failure)
    if not failures:
        print(passed)
    return 1 if failures else 0


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


# The user that a board started as root runs as (it must be told one), and its replays with it.
BOARD_USER = "nobody"


def as_board_user():
    """The options that a board started by this test needs to run: as root, --user."""
    return ["--user", BOARD_USER] if os.geteuid() == 0 else []


def as_board_user_process():
    """What subprocess.run needs to run a program as the board's user (when the test is root)."""
    if os.geteuid() != 0:
        return {}
    return {"user": BOARD_USER, "group": pwd.getpwnam(BOARD_USER).pw_gid, "extra_groups": []}


def give_to_board_user(path):
    """Makes `path` the board's user's (when the test is root), as its own files are."""
    if os.geteuid() == 0:
        shutil.chown(path, BOARD_USER)


class Board:
    """skordavane-board on a free loopback port, as its own user when the test is root: its
    SQLite file's folder is given to that user."""

    def __init__(self, program, database, game, *options):
        self.command = [str(program), "--listen", "127.0.0.1:0", "--database", str(database),
                        "--game", str(game), *as_board_user(), *map(str, options)]
        if not str(database).startswith("postgresql://"):
            give_to_board_user(pathlib.Path(database).parent)
        self.process = None
        self.port = None

    def start(self):
        self.process = subprocess.Popen(self.command, stdout=subprocess.PIPE, text=True)
        process = self.process
        on_exit(lambda: process.poll() is None and (process.kill(), process.wait()))
        line = process.stdout.readline()
        if "listening on http://127.0.0.1:" not in line:
            raise RuntimeError(f"the board did not start: {line!r}, exit {process.wait()}")
        self.port = int(line.split("127.0.0.1:")[1].split("/")[0])
        return self

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        return self.process.wait(timeout=30)

    def kill(self):
        self.process.kill()
        self.process.wait()

    def file_size_limit(self, soft=None):
        """The board's soft limit on the size of the files it writes ("unlimited" or bytes),
        first set to `soft` when given: by its own user, since root may lack the right to see or
        change another user's limits."""
        command = ["prlimit", "--pid", str(self.process.pid)]
        if soft is not None:
            subprocess.run([*command, f"--fsize={soft}:"], check=True, **as_board_user_process())
        return subprocess.run([*command, "--fsize", "--raw", "--noheadings", "--output=SOFT"],
                              check=True, capture_output=True, text=True,
                              **as_board_user_process()).stdout.strip()

    def connection(self, timeout=60, source=None):
        """A connection from the loopback address `source`, by default the calling thread's
        (see client_address)."""
        return http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout,
                                          source_address=(source or client_address(), 0))

    def request(self, method, path, body=None, headers=None, timeout=60, source=None):
        """(status, decoded JSON or text, headers) of one request on a connection of its own."""
        connection = self.connection(timeout, source)
        try:
            data = body.encode() if isinstance(body, str) else body
            connection.request(method, path, body=data, headers=headers or {})
            answer = connection.getresponse()
            raw = answer.read()
            kind = answer.getheader("Content-Type", "")
            content = json.loads(raw) if kind.startswith("application/json") else raw.decode()
            return answer.status, content, dict(answer.getheaders())
        finally:
            connection.close()

    def submit(self, name, run, timeout=120, source=None):
        return self.request("POST", "/api/runs", json.dumps({"name": name, "run": run}),
                            {"Content-Type": "application/json"}, timeout, source)

    def peak_memory_mb(self):
        """The most memory the board has held at once (VmHWM), in MB."""
        with open(f"/proc/{self.process.pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024
        raise RuntimeError("no VmHWM in the board's /proc status")

    def boards(self):
        """Every board of the eight minigames and three levels, as the API shows them."""
        shown = {}
        for minigame in range(1, 9):
            for level in range(1, 4):
                status, content, _ = self.request(
                    "GET", f"/api/board?minigame={minigame}&level={level}&limit=100")
                assert status == 200, (status, content)
                shown[(minigame, level)] = content["entries"]
        return shown


class PostgresCluster:
    """A PostgreSQL cluster of the test's own: in a scratch folder owned by the postgres user, on
    a free loopback port, with its socket in that folder; Debian's own cluster is left alone."""

    def __init__(self):
        versions = sorted(POSTGRES_BIN.glob("*/bin/pg_ctl"))
        if not versions:
            print("skipped: PostgreSQL's pg_ctl is not installed (tools/install-deps installs it)")
            sys.exit(77)
        self.bin = versions[-1].parent
        self.folder = scratch_folder("postgresql")
        shutil.chown(self.folder, "postgres", "postgres")
        self.data = self.folder / "data"
        self.port = free_port()
        self.running = False
        self.paused = []

    def _as_postgres(self, *command, check=True):
        return subprocess.run(["runuser", "-u", "postgres", "--", *map(str, command)],
                              check=check, capture_output=True, text=True)

    def create(self):
        # Only the socket, in a folder that only postgres can enter, logs in without a password;
        # the boards, as their own user, log in over TCP with the password that PGPASSFILE keeps,
        # as the manual says.
        self._as_postgres(self.bin / "initdb", "-D", self.data, "-U", "postgres",
                          "--auth-local=trust", "--auth-host=scram-sha-256", "-E", "UTF8")
        self.start()
        on_exit(self.stop)
        self._as_postgres(self.bin / "createdb", "-h", self.folder, "-p", self.port, "board")
        password = secrets.token_hex(16)
        self._as_postgres(self.bin / "psql", "-h", self.folder, "-p", self.port, "-d", "board",
                          "-c", f"ALTER ROLE postgres PASSWORD '{password}'")
        keeper = scratch_folder("pgpass")
        give_to_board_user(keeper)
        pgpass = keeper / "pgpass"
        pgpass.write_text(f"127.0.0.1:{self.port}:*:postgres:{password}\n")
        pgpass.chmod(0o600)
        give_to_board_user(pgpass)
        os.environ["PGPASSFILE"] = str(pgpass)
        return self

    def start(self):
        options = f"-p {self.port} -k {self.folder} -c listen_addresses=127.0.0.1 -c fsync=on"
        self._as_postgres(self.bin / "pg_ctl", "-D", self.data, "-l", self.folder / "log",
                          "-o", options, "-w", "start")
        self.running = True

    def stop(self, mode="fast"):
        if self.running:
            self._as_postgres(self.bin / "pg_ctl", "-D", self.data, "-m", mode, "-w", "stop",
                              check=False)
            self.running = False

    def url(self, database="board"):
        return f"postgresql://postgres@127.0.0.1:{self.port}/{database}"

    def another_database(self, name):
        """The URL of a new, empty database on the same server."""
        self._as_postgres(self.bin / "createdb", "-h", self.folder, "-p", self.port, name)
        return self.url(name)

    def _processes(self):
        """The server's processes: the postmaster and every process it started."""
        postmaster = int((self.data / "postmaster.pid").read_text().split()[0])
        children = []
        for stat in pathlib.Path("/proc").glob("[0-9]*/stat"):
            try:
                # The parent's id follows the command's name, which may hold spaces.
                fields = stat.read_text().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[1]) == postmaster:
                children.append(int(stat.parent.name))
        return [postmaster, *children]

    def pause(self):
        """Stops every process of the server (SIGSTOP), as a server that hangs: connections
        are taken and statements are sent, and nothing is answered."""
        self.paused = self._processes()
        on_exit(self.resume)
        for pid in self.paused:
            os.kill(pid, signal.SIGSTOP)

    def resume(self):
        for pid in self.paused:
            try:
                os.kill(pid, signal.SIGCONT)
            except ProcessLookupError:
                pass
        self.paused = []

    def wait_for_no_clients(self, seconds=30):
        """Waits until the server has no client but this one: a killed board's last commit,
        already sent, is then done or undone."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            answer = self._as_postgres(
                self.bin / "psql", "-h", self.folder, "-p", self.port, "-d", "board", "-tA", "-c",
                "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = 'board' "
                "AND pid <> pg_backend_pid()")
            if int(answer.stdout) == 0:
                return
            time.sleep(0.05)
        raise RuntimeError("the killed board's connections did not end")

    def count(self, table):
        return int(self.execute(f"SELECT COUNT(*) FROM {table}"))

    def execute(self, statement):
        """What one SQL statement on the board's database answers, as psql prints it bare."""
        answer = self._as_postgres(self.bin / "psql", "-h", self.folder, "-p", self.port,
                                   "-d", "board", "-tA", "-v", "ON_ERROR_STOP=1", "-c", statement)
        return answer.stdout.strip()


def cpu_seconds(pid):
    """(the processor time of process `pid` itself, that of its finished children), in seconds."""
    fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    tick = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / tick, (int(fields[13]) + int(fields[14])) / tick


def sqlite_count(path, table):
    import sqlite3
    with sqlite3.connect(path) as database:
        return database.execute(f"SELECT COUNT(*) FROM {table}").fetchone()[0]


def storage(kind):
    """(the board's --database, a function counting a table's rows) for 'sqlite' or 'postgresql'."""
    if kind == "postgresql":
        if os.geteuid() != 0:
            print("skipped: a PostgreSQL cluster of the test's own needs runuser, as root")
            sys.exit(77)
        cluster = PostgresCluster().create()
        return cluster.url(), cluster.count, cluster
    path = scratch_folder("sqlite") / "board.sqlite"
    return path, lambda table: sqlite_count(path, table), None


def record_run(game, keys_text, folder, name="run"):
    """A real run: the game played headless from a key script, kept by --record."""
    folder = pathlib.Path(folder)
    keys = folder / f"{name}.script"
    keys.write_text(keys_text)
    run = folder / f"{name}.keys"
    subprocess.run([str(game), "--headless", "--keys", str(keys), "--record", str(run),
                    "--score-file", str(folder / f"{name}.dat")], check=True,
                   capture_output=True)
    return run.read_text()


def tour_with_clock(tour_text, clock):
    """The tour played at another time of day: another random sequence, another run."""
    lines = [f"clock {clock}" if line.startswith("clock ") else line
             for line in tour_text.splitlines()]
    return "\n".join(lines) + "\n"


def tour_runs(game, tour_path, count, folder, first_clock=12 * 3600):
    """`count` different real runs: the tour played at successive seconds of the day."""
    from concurrent.futures import ThreadPoolExecutor
    tour = pathlib.Path(tour_path).read_text()

    def one(index):
        seconds = first_clock + index
        clock = f"{seconds // 3600 % 24:02}:{seconds // 60 % 60:02}:{seconds % 60:02}"
        return record_run(game, tour_with_clock(tour, clock), folder, f"run{index}")

    with ThreadPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
        return list(pool.map(one, range(count)))


def forged_score(run):
    """The run with the score of its summary's first round that has one raised by one."""
    return re.sub(r"^(# round \d+ .* score )([\d.]+)", lambda m: m[1] + str(float(m[2]) + 1),
                  run, count=1, flags=re.M)


def end_moved_to(run, ms):
    """The run's end line moved to machine millisecond `ms`."""
    return re.sub(r"^# end \d+ ", f"# end {ms} ", run, count=1, flags=re.M)


def run_header(run):
    """The header of a run, the lines before its clock line."""
    return run[:run.index("clock ")]


def lying_run(run):
    """A run of a few bytes that says it ends after five seconds, with a key three years on: a
    replay that went to its last key would take the board's whole time."""
    return (run_header(run) + "clock 12:00:00\n100 y\n120 Enter\n3000 Enter\n99999999000 Esc\n"
            "# end 5000 quit\n")


def endless_run(run, hours=5.7):
    """The run's keys played again and again for `hours` of machine time, without its summary or
    end line: unfinished, and seconds of processor time to replay to its last key."""
    keys = [line.split(maxsplit=1) for line in run.splitlines() if line[:1].isdigit()]
    last = int(keys[-1][0])
    played = [(int(ms), key) for ms, key in keys if int(ms) < last]  # not the Esc that quits
    again = [(ms, key) for ms, key in played if ms >= 3000]  # not the sound prompt
    lines = [f"{ms} {key}" for ms, key in played]
    period, at = last - 3000, last
    while at + period < hours * 3600 * 1000:
        lines += [f"{ms - 3000 + at} {key}" for ms, key in again]
        at += period
    return run_header(run) + "clock 12:00:00\n" + "\n".join(lines) + "\n"


def summary_rounds(run):
    """(minigame, level, score) of each round of a run's summary that decided a score."""
    rounds = []
    for line in run.splitlines():
        words = line.split()
        if words[:2] == ["#", "round"] and "score" in words:
            rounds.append((int(words[words.index("minigame") + 1]),
                           int(words[words.index("level") + 1]),
                           float(words[words.index("score") + 1])))
    return rounds


def best_per_board(rounds):
    """The best score of a run on each board it played."""
    best = {}
    for minigame, level, score in rounds:
        best[(minigame, level)] = max(score, best.get((minigame, level), score))
    return best


def check_boards_show(boards, runs_by_name, shown_at_most=100):
    """Problems with `boards` (as Board.boards gives them) for runs sent under names of their
    own: each board shows its best names (as many as it shows) in order, each with its run's best
    score on that board, and no name that sent no run."""
    problems = []
    expected = {}
    for name, run in runs_by_name.items():
        for board, score in best_per_board(summary_rounds(run)).items():
            expected.setdefault(board, {})[name] = score
    for board, entries in boards.items():
        best = expected.get(board, {})
        scores = sorted(best.values(), reverse=True)[:shown_at_most]
        if [entry["score"] for entry in entries] != scores:
            problems.append(f"board {board}: shows scores {[e['score'] for e in entries][:5]}..., "
                            f"expected {scores[:5]}...")
        for entry in entries:
            if best.get(entry["name"]) != entry["score"]:
                problems.append(f"board {board}: {entry['name']} shows {entry['score']}, the "
                                f"run's best is {best.get(entry['name'])}")
    return problems
