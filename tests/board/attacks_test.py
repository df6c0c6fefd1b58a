#!/usr/bin/env python3
"""Attacks on the board, each on a fresh board with the stand-in verifier: every attack gets its
answer, the board's peak memory (VmHWM) stays under 64 MB, and reads of the board from another
address stay answered within 20 times an unloaded read's median plus a second.

The attacker is 127.0.0.2 (the 70 submitters 127.0.1.x), the reader 127.0.0.3: the whole of
127.0.0.0/8 is the loopback.
Usage: attacks_test.py BOARD_PROGRAM FAKE_VERIFIER
"""
import json
import select
import socket
import statistics
import sys
import threading
import time

import board_harness as harness

ATTACKER = "127.0.0.2"
READER = "127.0.0.3"
PEAK_MB = 64
READ = "/api/board?minigame=1&level=1"
# The board's own bounds, as its manual page gives them.
PER_ADDRESS = 8
CONNECTIONS = 64
WAITING_AT_ONCE = CONNECTIONS - CONNECTIONS // 4


def connect(board, source=ATTACKER, timeout=30):
    return socket.create_connection(("127.0.0.1", board.port), timeout=timeout,
                                    source_address=(source, 0))


def read_answer(connection):
    """(status, decoded JSON error or body text, headers) of one answer on a raw socket; status
    None when the board closed without answering."""
    data = b""
    try:
        while b"\r\n\r\n" not in data:
            chunk = connection.recv(65536)
            if not chunk:
                return None, "", {}
            data += chunk
        head, body = data.split(b"\r\n\r\n", 1)
        lines = head.decode(errors="replace").split("\r\n")
        headers = dict(line.split(": ", 1) for line in lines[1:] if ": " in line)
        length = int(headers.get("Content-Length", "0"))
        while len(body) < length:
            chunk = connection.recv(65536)
            if not chunk:
                break
            body += chunk
    except (ConnectionResetError, socket.timeout):
        return None, "", {}
    text = body[:length].decode(errors="replace")
    if headers.get("Content-Type", "").startswith("application/json"):
        text = json.loads(text).get("error", text) if text.startswith("{") else text
    return int(lines[0].split()[1]), text, headers


def send_until_answered(connection, head, pieces, total):
    """Sends `head`, then pieces as they come until `total` bytes are sent or the board answers;
    returns the answer."""
    connection.sendall(head)
    sent = 0
    try:
        for piece in pieces:
            if sent >= total or select.select([connection], [], [], 0)[0]:
                break
            connection.sendall(piece)
            sent += len(piece)
    except (BrokenPipeError, ConnectionResetError):
        pass
    return read_answer(connection)


def repeated(piece):
    while True:
        yield piece


class Reader:
    """Reads the board from another address, again and again, for as long as an attack lasts."""

    def __init__(self, board, bound):
        self.board, self.bound = board, bound
        self.latencies, self.failures = [], []
        self.running = True
        self.thread = threading.Thread(target=self.run, daemon=True)

    def run(self):
        while self.running:
            started = time.monotonic()
            try:
                status, _, _ = self.board.request("GET", READ, timeout=self.bound, source=READER)
            except OSError as error:
                status = error
            took = time.monotonic() - started
            self.latencies.append(took)
            if status != 200:
                self.failures.append(f"a read answered {status} after {took:.1f} s")
            elif took > self.bound:
                self.failures.append(f"a read took {took:.1f} s, past {self.bound:.1f} s")
            time.sleep(0.2)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *error):
        self.running = False
        self.thread.join()


def unloaded_read_bound(board):
    """20 times the median of unloaded reads, plus a second."""
    times = []
    for _ in range(9):
        started = time.monotonic()
        board.request("GET", READ, source=READER)
        times.append(time.monotonic() - started)
    return 20 * statistics.median(times) + 1


def count(statuses, status):
    return sum(1 for got in statuses if got == status)


# Each attack runs on its board, with the bound of a read there, and returns what went wrong.

def chunked_body(board, bound):
    with connect(board) as connection:
        status, message, _ = send_until_answered(
            connection, b"POST /api/runs HTTP/1.1\r\nHost: board\r\nContent-Type: application/json"
            b"\r\nTransfer-Encoding: chunked\r\n\r\n",
            repeated(b"10000\r\n" + b"a" * 0x10000 + b"\r\n"), 100 << 20)
    if status != 413 or "larger than 4 MB" not in message:
        return [f"answered {status} {message!r}, expected 413 larger than 4 MB"]
    return []


def long_header_line(board, bound):
    with connect(board) as connection:
        status, message, _ = send_until_answered(
            connection, f"GET {READ} HTTP/1.1\r\nHost: board\r\nX-Long: ".encode(),
            repeated(b"a" * 65536), 50 << 20)
    if status != 431 or "headers are larger than 32 KB" not in message:
        return [f"answered {status} {message!r}, expected 431"]
    return []


def many_header_lines(board, bound):
    with connect(board) as connection:
        lines = (f"X-Line-{i:07}: {'a' * 8000}\r\n".encode() for i in range(1 << 30))
        status, message, _ = send_until_answered(
            connection, f"GET {READ} HTTP/1.1\r\nHost: board\r\n".encode(), lines, 200 << 20)
    if status != 431 or "more than 100 lines" not in message:
        return [f"answered {status} {message!r}, expected 431"]
    return []


def many_connections(board, slow, within):
    """200 connections from one address that send a byte a second (slow) or nothing; returns
    their answers (None: closed without one), waiting at most `within` seconds."""
    request = f"GET {READ} HTTP/1.1\r\nHost: board\r\n\r\n".encode()
    open_ones, unconnected = {}, 0
    for _ in range(200):
        try:
            open_ones[connect(board, timeout=5)] = 0
        except OSError:
            unconnected += 1
    answers = []
    deadline = time.monotonic() + within
    while open_ones and time.monotonic() < deadline:
        for connection, sent in list(open_ones.items()):
            if select.select([connection], [], [], 0)[0]:
                answers.append(read_answer(connection)[0])
                connection.close()
                del open_ones[connection]
            elif slow and sent < len(request):
                try:
                    connection.send(request[sent:sent + 1])
                    open_ones[connection] = sent + 1
                except OSError:
                    pass
        time.sleep(1 if slow else 0.1)
    for connection in open_ones:
        connection.close()
    failures = [f"{unconnected} of 200 connections were never accepted"] if unconnected else []
    if open_ones:
        failures.append(f"{len(open_ones)} of 200 connections still open after {within} s")
    return answers, failures


def slow_connections(board, bound):
    answers, failures = many_connections(board, slow=True, within=15)
    if count(answers, 429) < 200 - PER_ADDRESS or count(answers, 429) + count(answers, 408) != 200:
        failures.append(f"answers {sorted(answers, key=str)}: expected 429 past {PER_ADDRESS} "
                        "connections and 408 at the request's deadline")
    return failures


def idle_connections(board, bound):
    answers, failures = many_connections(board, slow=False, within=10)
    if count(answers, 429) < 200 - PER_ADDRESS or count(answers, 429) + count(answers, None) != 200:
        failures.append(f"answers {sorted(answers, key=str)}: expected 429 past {PER_ADDRESS} "
                        "connections, the rest closed once idle")
    return failures


def long_runs(board, bound):
    """70 clients of their own addresses send runs that take half a minute to verify."""
    answers = []

    def send(i):
        started = time.monotonic()
        try:
            status, _, headers = board.submit(f"Long {i}", f"fake-sleep 30\nfake-round 1 1 {i}\n",
                                              timeout=90, source=f"127.0.1.{i + 1}")
            answers.append((status, headers.get("Retry-After"), time.monotonic() - started))
        except OSError:
            pass  # still waiting when the board was stopped

    for i in range(70):
        threading.Thread(target=send, args=(i,), daemon=True).start()
    turned_away = 70 - WAITING_AT_ONCE
    deadline = time.monotonic() + 10
    while len(answers) < turned_away and time.monotonic() < deadline:
        time.sleep(0.1)
    time.sleep(1)  # none other comes
    failures = []
    if sorted(status for status, _, _ in answers) != [503] * turned_away:
        failures.append(f"answers {answers}: expected {turned_away} of 503, the rest waiting")
    if any(not retry or took > bound for _, retry, took in answers):
        failures.append(f"a 503 without Retry-After or not at once: {answers}")
    started = time.monotonic()
    try:
        status, _, headers = board.submit("Honest", "fake-round 1 1 3\n", timeout=bound + 5,
                                          source=READER)
    except OSError as error:
        status, headers = error, {}
    if status != 503 or "Retry-After" not in headers or time.monotonic() - started > bound:
        failures.append(f"an honest run meanwhile: {status} after "
                        f"{time.monotonic() - started:.1f} s, expected 503 at once")
    return failures


def half_a_run_a_minute(board, bound):
    failures = []
    for source, run, status in [(ATTACKER, "fake-round 1 1 1\n", 201),
                                (ATTACKER, "fake-round 1 1 2\n", 429),
                                (READER, "fake-round 1 1 3\n", 201)]:
        got, content, headers = board.submit("Ann", run, source=source)
        if got != status:
            failures.append(f"from {source}: {got} {content}, expected {status}")
        if got == 429 and headers.get("Retry-After") != "120":
            failures.append(f"Retry-After {headers.get('Retry-After')}, expected 120")
    return failures


def form_encoded_body(board, bound):
    status, content, _ = board.request(
        "POST", "/api/runs", "name=Eve&run=" + "a" * 10000,
        {"Content-Type": "application/x-www-form-urlencoded"}, source=ATTACKER)
    if status != 400 or "the body is not JSON" not in str(content):
        return [f"answered {status} {content}, expected 400 the body is not JSON"]
    return []


def main(program, fake):
    # (attack, the board's options)
    attacks = [
        ("a chunked body of 100 MB", chunked_body, []),
        ("a header line of 50 MB", long_header_line, []),
        ("200 MB of 8 KB header lines", many_header_lines, []),
        ("200 connections sending a byte a second", slow_connections,
         ["--request-timeout", "4"]),
        ("200 idle connections", idle_connections, ["--read-timeout", "2"]),
        ("70 clients sending runs half a minute long", long_runs, ["--workers", "2"]),
        ("--rate 0.5", half_a_run_a_minute, ["--rate", "0.5"]),
        ("a form-encoded body over 8 KB", form_encoded_body, []),
    ]
    failures = []
    for what, attack, options in attacks:
        database = harness.scratch_folder("attack") / "board.sqlite"
        options = (["--rate", "0"] if "--rate" not in options else []) + options
        board = harness.Board(program, database, fake, *options).start()
        bound = unloaded_read_bound(board)
        started = time.monotonic()
        with Reader(board, bound) as reader:
            problems = attack(board, bound)
        took = time.monotonic() - started
        problems += reader.failures
        if not reader.latencies:
            problems.append("no read was made during the attack")
        peak = board.peak_memory_mb()
        if peak >= PEAK_MB:
            problems.append(f"the board's memory reached {peak:.0f} MB")
        board.kill()
        slowest = max(reader.latencies, default=0)
        print(f"{what}: {took:.1f} s, peak {peak:.0f} MB, {len(reader.latencies)} reads, "
              f"slowest {slowest * 1000:.0f} ms (bound {bound * 1000:.0f} ms)")
        failures += [f"{what}: {problem}" for problem in problems]
    for failure in failures:
        print("FAILED:", failure)
    print(f"{len(attacks)} attacks, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
