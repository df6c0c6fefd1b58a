#!/usr/bin/env python3
"""Every kind of bad request to a board on the given storage, with runs proved by the real
`skordavane --verify`: each gets its status and message, and none changes what is stored.
Usage: bad_requests_test.py BOARD_PROGRAM GAME_PROGRAM TOUR_KEYS sqlite|postgresql
"""
import json
import re
import socket
import sys
import time
import zlib

import board_harness as harness


def last_key_a_millisecond_later(run):
    """The run's last key (the Esc that ended it) moved by one millisecond."""
    lines = run.splitlines(keepends=True)
    last = max(i for i, line in enumerate(lines) if line[:1].isdigit())
    time_text, key = lines[last].split(maxsplit=1)
    lines[last] = f"{int(time_text) + 1} {key}"
    return "".join(lines)


def header_changed(run, name, value):
    return re.sub(rf"^# {name} .*$", f"# {name} {value}", run, count=1, flags=re.M)


def raw_exchange(port, data, wait_for_close=10):
    """Sends `data` as it is on a socket of its own; returns what the board answered and how long
    it took to start answering."""
    started = time.monotonic()
    answered = None
    with socket.create_connection(("127.0.0.1", port), timeout=wait_for_close) as connection:
        connection.sendall(data)
        answer = b""
        try:
            while chunk := connection.recv(65536):
                answered = answered or time.monotonic()
                answer += chunk
        except (socket.timeout, ConnectionResetError):
            pass
    return answer.decode(errors="replace"), (answered or time.monotonic()) - started


def main(program, game, tour, kind):
    database, count, _ = harness.storage(kind)
    folder = harness.scratch_folder("runs")
    run = harness.record_run(game, open(tour).read(), folder)
    board = harness.Board(program, database, game, "--rate", "0", "--read-timeout", "2").start()
    failures = []

    def check(what, answer, status, message):
        got, content, _ = answer
        text = content.get("error", json.dumps(content)) if isinstance(content, dict) else content
        if got != status or message not in text:
            failures.append(f"{what}: {got} {text[:200]!r}, expected {status} {message!r}")

    status, accepted, headers = board.submit("Ann", run)
    if status != 201 or not accepted["entries"]:
        print(f"FAILED: the tour's run was not taken: {status} {accepted}")
        return 1
    # The tour's round 13 ends at minigame 7's GAME-OVER, which decided a score.
    if not any(entry["minigame"] == 7 for entry in accepted["entries"]):
        failures.append(f"minigame 7's round is no entry: {accepted['entries']}")
    if headers.get("Access-Control-Allow-Origin") != "*":
        failures.append("POST /api/runs answers without CORS")
    stored = {table: count(table) for table in ("runs", "entries")}
    boards = board.boards()

    def post(body, headers=None):
        return board.request("POST", "/api/runs", body,
                             {"Content-Type": "application/json", **(headers or {})})

    def submission(name, run_text):
        return json.dumps({"name": name, "run": run_text})

    rows = [
        ("a forged score", board.submit("Eve", harness.forged_score(run)), 400,
         "the run does not verify: the file says round 3"),
        ("a run edited by a millisecond",
         board.submit("Eve", last_key_a_millisecond_later(run)), 400,
         "the run does not verify"),
        ("another rules version", board.submit("Eve", header_changed(run, "rules", "999")), 409,
         "played under rules 999"),
        ("a newer format", board.submit("Eve", header_changed(run, "skordavane run", "999")), 409,
         "newer than this program reads"),
        ("an unfinished run", board.submit("Eve", run[: run.index("# round 1")]), 400,
         "unfinished"),
        ("a run that says it ends after six hours",
         board.submit("Eve", harness.end_moved_to(run, 21600001)), 400,
         "the run is longer than the board takes (6 hours of machine time)"),
        ("a damaged run", board.submit("Eve", "this is no run\n"), 400, "cannot be read"),
        ("an empty run", board.submit("Eve", ""), 400, "cannot be read"),
        ("the same run under another name", board.submit("Eve", run), 409, "another name"),
        ("a name with markup", board.submit("<script>alert(1)</script>", run), 400,
         "only letters, digits, punctuation and spaces"),
        ("a name with a control character", board.submit("Ann\u0007", run), 400,
         "only letters, digits, punctuation and spaces"),
        ("a name with a direction override", board.submit("Ann\u202e", run), 400,
         "only letters, digits, punctuation and spaces"),
        ("a name of 10,000 characters", board.submit("A" * 10000, run), 400,
         "longer than 16 characters"),
        ("a name of spaces", board.submit("   ", run), 400, "the name is empty"),
        ("a truncated body", post(submission("Eve", run)[:500]), 400, "the body is not JSON"),
        ("malformed JSON", post("{\"name\": \"Eve\", \"run\": }"), 400, "the body is not JSON"),
        ("a JSON array", post("[\"Eve\"]"), 400, "must be a JSON object"),
        ("a number for the run", post("{\"name\": \"Eve\", \"run\": 5}"), 400, "must be strings"),
        ("no run", post("{\"name\": \"Eve\"}"), 400, "no \"run\""),
        ("a name given twice", post("{\"name\": \"Eve\", \"name\": \"Ann\", \"run\": \"\"}"), 400,
         "twice"),
        ("a body over 4 MB", post(submission("Eve", run + "#" * (4 << 20))), 413,
         "larger than 4 MB"),
        ("a deflate bomb", post(zlib.compress(submission("Eve", run + " " * (64 << 20)).encode()),
                                {"Content-Encoding": "deflate"}), 415,
         "compressed bodies are not taken"),
        ("a run id that is a path", board.request("GET", "/api/runs/..%2F..%2Fetc%2Fpasswd"), 404,
         "nothing here"),
        ("a run id of dots", board.request("GET", "/api/runs/.."), 404, "no such run"),
        ("a run id in capitals", board.request("GET", "/api/runs/" + accepted["run"].upper()),
         404, "no such run"),
        ("a run that is not there", board.request("GET", "/api/runs/" + "0" * 24), 404,
         "no such run"),
        ("a board of minigame 9", board.request("GET", "/api/board?minigame=9&level=1"), 400,
         "minigame must be 1 to 8"),
        ("a board of level 0", board.request("GET", "/api/board?minigame=1&level=0"), 400,
         "level 1 to 3"),
        ("a board without its level", board.request("GET", "/api/board?minigame=1"), 400,
         "level 1 to 3"),
        ("a board of 1e1", board.request("GET", "/api/board?minigame=1e1&level=1"), 400,
         "minigame must be 1 to 8"),
        ("a limit of 1000", board.request("GET", "/api/board?minigame=1&level=1&limit=1000"), 400,
         "limit must be 1 to 100"),
    ]
    for what, answer, status, message in rows:
        check(what, answer, status, message)

    # A body announced larger than 4 MB is refused before it is read.
    answer, _ = raw_exchange(board.port, b"POST /api/runs HTTP/1.1\r\nHost: board\r\n"
                             b"Content-Length: 100000000\r\n\r\n")
    if not answer.startswith("HTTP/1.1 413"):
        failures.append(f"a body announced as 100 MB: {answer[:80]!r}")
    # A slow client: half its body, then silence; the board gives up after its read timeout.
    body = submission("Slow", run).encode()
    answer, took = raw_exchange(board.port, b"POST /api/runs HTTP/1.1\r\nHost: board\r\n"
                                b"Content-Type: application/json\r\nContent-Length: "
                                + str(len(body)).encode() + b"\r\n\r\n" + body[:len(body) // 2])
    if (not answer.startswith("HTTP/1.1 400") or "came too slowly" not in answer
            or not 1.5 < took < 8):
        failures.append(f"a slow client: {answer[:80]!r} after {took:.1f} s")

    # The rate of one address, on a second board over the same database.
    limited = harness.Board(program, database, game, "--rate", "2").start()
    for attempt in range(2):
        check(f"a bad name, attempt {attempt + 1}, within the rate", limited.submit("<>", run),
              400, "only letters")
    check("past the rate", limited.submit("Eve", run), 429, "too many runs from this address")
    limited.stop()

    # Again by the name that sent it: the same answer, nothing new.
    status, again, _ = board.submit("Ann", run)
    if status != 200 or again["entries"] != accepted["entries"]:
        failures.append(f"the same run again: {status} {again}")
    status, text, headers = board.request("GET", "/api/runs/" + accepted["run"])
    if status != 200 or text != run or headers.get("Access-Control-Allow-Origin") != "*":
        failures.append("the stored run is not the run sent, or has no CORS")
    status, _, headers = board.request("OPTIONS", "/api/runs",
                                       headers={"Origin": "http://game.example",
                                                "Access-Control-Request-Method": "POST"})
    if status != 204 or "POST" not in headers.get("Access-Control-Allow-Methods", ""):
        failures.append(f"the CORS preflight: {status} {headers}")

    now = {table: count(table) for table in ("runs", "entries")}
    if now != stored:
        failures.append(f"bad requests changed what is stored: {stored} before, {now} after")
    if board.boards() != boards:
        failures.append("bad requests changed a board")
    board.stop()
    checks = len(rows) + 12
    for failure in failures:
        print("FAILED:", failure)
    print(f"{checks - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
