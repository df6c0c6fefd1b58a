#!/usr/bin/env python3
"""The board's bounds on verification, with a stand-in verifier that can be slow or greedy: a
full queue answers 503 and recovers, a replay past its wall time or memory is stopped and
refused, a verifier that breaks is the board's failure (500), and none of them stores anything;
silent connections hold the board's threads only until their read time-out.
Usage: limits_test.py BOARD_PROGRAM FAKE_VERIFIER
"""
import socket
import sys
import threading
import time

import board_harness as harness


def main(program, fake):
    database, count, _ = harness.storage("sqlite")
    board = harness.Board(program, database, fake, "--rate", "0", "--workers", "1", "--queue",
                          "1", "--verify-seconds", "4", "--verify-memory", "100").start()
    failures = []

    def expect(what, answer, status, message):
        got_status, content, _ = answer
        if got_status != status or message not in str(content):
            failures.append(f"{what}: {got_status} {content}, expected {status} {message!r}")

    # One run verifying and one waiting fill the board; the third is turned away at once.
    slow = [None, None]
    threads = [threading.Thread(target=lambda i=i: slow.__setitem__(
        i, board.submit(f"Slow {i}", f"fake-sleep 1.5\nfake-round 1 1 {i + 1}\n")))
        for i in range(2)]
    for thread in threads:
        thread.start()
        time.sleep(0.3)
    started = time.monotonic()
    expect("a full queue", board.submit("Third", "fake-round 1 1 9\n"), 503,
           "the board is busy verifying runs")
    if time.monotonic() - started > 1:
        failures.append("a full queue made its caller wait")
    for thread in threads:
        thread.join()
    for i, answer in enumerate(slow):
        expect(f"slow run {i} once the queue had room", answer, 201, "entries")
    expect("room again", board.submit("Third", "fake-round 1 1 9\n"), 201, "entries")
    expect("six hours", board.submit("Long", "fake-round 1 1 5\nfake-machine-ms 21600000\n"), 201,
           "entries")
    stored = count("entries")

    started = time.monotonic()
    expect("past the wall time", board.submit("Sleepy", "fake-sleep 30\nfake-round 1 1 5\n"),
           400, "more than the board's limits")
    if time.monotonic() - started > 15:
        failures.append("a replay past its wall time was not stopped in time")
    expect("past the memory", board.submit("Greedy", "fake-memory 400\nfake-round 1 1 5\n"),
           400, "more than the board's limits")
    expect("a verifier that fails", board.submit("Broken", "fake-exit 70 broken\n"), 500,
           "could not verify")
    expect("a verifier that crashes", board.submit("Broken", "fake-crash\n"), 500,
           "could not verify")
    expect("longer than six hours", board.submit(
        "Long", "fake-round 1 1 5\nfake-machine-ms 21600001\n"), 400, "longer than the board takes")
    if count("entries") != stored:
        failures.append(f"refused runs changed the board: {stored} entries, now {count('entries')}")
    status, health, _ = board.request("GET", "/healthz")
    if status != 200:
        failures.append(f"/healthz after all that: {status} {health}")
    if board.stop() != 0:
        failures.append("the board did not end cleanly on SIGTERM")

    # Silent connections hold the board's few threads only until their read time-out.
    few = harness.Board(program, database, fake, "--connections", "2", "--read-timeout",
                        "1").start()
    silent = [socket.create_connection(("127.0.0.1", few.port)) for _ in range(4)]
    started = time.monotonic()
    status, _, _ = few.request("GET", "/healthz", timeout=30)
    waited = time.monotonic() - started
    if status != 200 or not 0.5 < waited < 10:
        failures.append(f"behind silent connections: {status} after {waited:.1f} s")
    for connection in silent:
        connection.close()
    few.stop()
    for failure in failures:
        print("FAILED:", failure)
    print(f"{12 - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
