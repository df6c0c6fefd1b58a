#!/usr/bin/env python3
"""`skordavane --submit` against a stand-in board on a free loopback port that records what it
is sent and answers as told: the body it sends, the board's path kept, what it shows of each
answer (a board's words printable, never terminal controls), what it says when it cannot reach
the board, and its exit codes.
Usage: submit_test.py GAME_PROGRAM
"""
import http.server
import json
import socket
import subprocess
import sys
import threading

import board_harness as harness

received = []
answer = {}


class StandInBoard(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers["Content-Length"]))
        received.append((self.path, self.headers.get("Content-Type"), json.loads(body)))
        data = json.dumps(answer["body"]).encode()
        self.send_response(answer["status"])
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, *args):
        pass


def hanging_up_board():
    """A loopback port that reads what each connection sends and closes it without an answer."""
    listener = socket.create_server(("127.0.0.1", 0))

    def serve():
        while True:
            try:
                connection, _ = listener.accept()
            except OSError:
                return
            with connection:
                connection.recv(1 << 16)
    threading.Thread(target=serve, daemon=True).start()
    harness.on_exit(listener.close)
    return f"http://127.0.0.1:{listener.getsockname()[1]}"


def main(game):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), StandInBoard)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    harness.on_exit(server.shutdown)
    url = f"http://127.0.0.1:{server.server_address[1]}"
    folder = harness.scratch_folder("submit")
    run = folder / "run.keys"
    run.write_text("# a run\n100 y\n")
    huge = folder / "huge.keys"
    huge.write_text("#" * (4 << 20))
    hanging_up, secure = hanging_up_board(), url.replace("http:", "https:")
    entries = [{"round": 3, "minigame": 2, "level": 3, "score": 42.239967, "best": True,
                "rank": 7}]
    rows = [
        ("taken", url + "/", {"status": 201, "body": {"run": "a" * 24, "name": "Ann",
                                                       "entries": entries}},
         0, "The board took the run under the name Ann:\n  round 3: minigame 2 at level 3, "
            "score 42.239967, rank 7\n", ""),
        ("taken before, behind a path", url + "/board/",
         {"status": 200, "body": {"run": "a" * 24, "name": "Ann", "entries": entries}},
         0, "The board had the run already", ""),
        ("refused", url, {"status": 400, "body": {"error": "the run does not verify: x"}},
         1, "", "the board refused the run (400): the run does not verify: x"),
        ("refused with terminal controls", url,
         {"status": 409, "body": {"error": "\u001b[2Jgone"}}, 1, "",
         "the board refused the run (409): \\x1B[2Jgone"),
        ("taken under a name with controls", url,
         {"status": 201, "body": {"run": "a" * 24, "name": "\u001b]0;x\u0007", "entries": []}},
         0, "under the name \\x1B]0;x\\x07:\n  (no round of it decided a score)", ""),
        ("an answer that is not the board's", url, {"status": 201, "body": ["x"]}, 1, "",
         "the board's answer is not understood"),
        ("no board there", "http://127.0.0.1:1", None, 1, "",
         "cannot reach the board at http://127.0.0.1:1: nothing answers there"),
        ("a board that hangs up", hanging_up, None, 1, "",
         f"cannot reach the board at {hanging_up}: the board hung up"),
        ("https to a board without it", secure, None, 1, "",
         f"cannot reach the board at {secure}: no secure connection could be made"),
        ("not an http address", "ftp://127.0.0.1/", None, 2, "",
         "--board must be an http:// or https:// address"),
    ]
    failures = []
    for what, board, reply, code, out, err in rows:
        answer.update(reply or {})
        before = len(received)
        result = subprocess.run([game, "--submit", str(run), "--board", board, "--name", "Ann"],
                                capture_output=True, text=True, timeout=60)
        if result.returncode != code or out not in result.stdout or err not in result.stderr:
            failures.append(f"{what}: exit {result.returncode}, {result.stdout!r} "
                            f"{result.stderr!r}")
        if reply and len(received) == before + 1:
            path, kind, body = received[-1]
            expected_path = "/board/api/runs" if "/board/" in board else "/api/runs"
            if (path, kind, body) != (expected_path, "application/json",
                                      {"name": "Ann", "run": run.read_text()}):
                failures.append(f"{what}: sent {path} {kind} {body}")
        elif reply:
            failures.append(f"{what}: nothing reached the board")
    result = subprocess.run([game, "--submit", str(huge), "--board", url, "--name", "Ann"],
                            capture_output=True, text=True, timeout=60)
    if result.returncode != 2 or "larger than a board takes" not in result.stderr:
        failures.append(f"a run over 4 MB: exit {result.returncode} {result.stderr!r}")
    for failure in failures:
        print("FAILED:", failure)
    print(f"{len(rows) + 1 - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
