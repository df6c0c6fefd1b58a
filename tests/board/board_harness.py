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
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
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


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Board:
    """skordavane-board on a free loopback port."""

    def __init__(self, program, database, game, *options):
        self.command = [str(program), "--listen", "127.0.0.1:0", "--database", str(database),
                        "--game", str(game), *map(str, options)]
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

    def connection(self, timeout=60):
        return http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)

    def request(self, method, path, body=None, headers=None, timeout=60):
        """(status, decoded JSON or text, headers) of one request on a connection of its own."""
        connection = self.connection(timeout)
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

    def submit(self, name, run, timeout=120):
        return self.request("POST", "/api/runs", json.dumps({"name": name, "run": run}),
                            {"Content-Type": "application/json"}, timeout)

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
            raise RuntimeError("PostgreSQL's pg_ctl not found (tools/install-deps installs it)")
        self.bin = versions[-1].parent
        self.folder = scratch_folder("postgresql")
        shutil.chown(self.folder, "postgres", "postgres")
        self.data = self.folder / "data"
        self.port = free_port()
        self.running = False

    def _as_postgres(self, *command, check=True):
        return subprocess.run(["runuser", "-u", "postgres", "--", *map(str, command)],
                              check=check, capture_output=True, text=True)

    def create(self):
        # Only the socket, in a folder that only postgres can enter, logs in without a password.
        self._as_postgres(self.bin / "initdb", "-D", self.data, "-U", "postgres",
                          "--auth-local=trust", "--auth-host=scram-sha-256", "-E", "UTF8")
        self.start()
        on_exit(self.stop)
        self._as_postgres(self.bin / "createdb", "-h", self.folder, "-p", self.port, "board")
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

    def url(self):
        return f"postgresql://postgres@/board?host={self.folder}&port={self.port}"

    def count(self, table):
        answer = self._as_postgres(self.bin / "psql", "-h", self.folder, "-p", self.port,
                                   "-d", "board", "-tA", "-c", f"SELECT COUNT(*) FROM {table}")
        return int(answer.stdout)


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
