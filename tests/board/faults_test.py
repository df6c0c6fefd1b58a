#!/usr/bin/env python3
"""The board under faults, with real runs proved by `skordavane --verify`:
- killed with SIGKILL while runs are being sent, it has lost no run it took (201) and holds no
  run without all its entries; restarted, it serves the boards those runs make, twice alike;
- (PostgreSQL) its database server stopped and started under load: 503 while it is gone, and
  the board recovers by itself, storing every run sent again.
Usage: faults_test.py BOARD_PROGRAM GAME_PROGRAM TOUR_KEYS sqlite|postgresql
"""
import sys
import threading
import time

import board_harness as harness

SENDERS = 8


def send_all(board, runs, names, taken, lock, stop, retry_unavailable):
    """Sends runs from the shared list until it is empty or `stop` is set; notes each taken."""
    while not stop.is_set():
        with lock:
            if not runs:
                return
            index = runs.pop()
        delay = 0.05
        while not stop.is_set():
            try:
                status, answer, _ = board.submit(names[index], all_runs[index], timeout=30)
            except OSError:
                return  # the board is gone
            if status in (200, 201):
                with lock:
                    taken[index] = answer
                break
            if status != 503 or not retry_unavailable:
                with lock:
                    taken.setdefault("unexpected", []).append((index, status, answer))
                break
            with lock:
                taken["unavailable"] = taken.get("unavailable", 0) + 1
            time.sleep(delay)
            delay = min(delay * 2, 1.0)


def unranked(answer):
    """A run's entries as stored, without their ranks, which later runs change."""
    return [{k: v for k, v in entry.items() if k != "rank"} for entry in answer["entries"]]


def main(program, game, tour, kind):
    global all_runs
    database, count, cluster = harness.storage(kind)
    folder = harness.scratch_folder("runs")
    all_runs = harness.tour_runs(game, tour, 48, folder)
    names = [f"Player {i}" for i in range(len(all_runs))]
    failures = []

    # Killed while runs are being sent.
    board = harness.Board(program, database, game, "--rate", "0", "--workers", "4").start()
    pending = list(range(len(all_runs)))
    taken, lock, stop = {}, threading.Lock(), threading.Event()
    senders = [threading.Thread(target=send_all, args=(board, pending, names, taken, lock, stop,
                                                       False)) for _ in range(SENDERS)]
    for sender in senders:
        sender.start()
    deadline = time.monotonic() + 120
    while (len([k for k in taken if isinstance(k, int)]) < len(all_runs) // 3
           and any(sender.is_alive() for sender in senders) and time.monotonic() < deadline):
        time.sleep(0.01)
    board.kill()
    stop.set()
    for sender in senders:
        sender.join()
    acknowledged = {k: v for k, v in taken.items() if isinstance(k, int)}
    print(f"killed after {len(acknowledged)} of {len(all_runs)} runs were taken")
    if len(acknowledged) < len(all_runs) // 3 or taken.get("unexpected"):
        print(f"FAILED: runs were not taken: {taken.get('unexpected', [])[:3]}")
        return 1

    if cluster:
        cluster.wait_for_no_clients()
    entries = count("entries")
    runs = count("runs")
    expected_entries = sum(len(answer["entries"]) for answer in acknowledged.values())
    if runs < len(acknowledged):
        failures.append(f"{len(acknowledged)} runs were taken, {runs} are stored")
    restarted = harness.Board(program, database, game, "--rate", "0").start()
    stored_names = {}
    for index in range(len(all_runs)):
        status, answer, _ = restarted.submit(names[index], all_runs[index])
        # Sent again: 200 for a run stored before the kill, 201 for one that was not.
        if status == 200:
            stored_names[index] = answer
        elif status != 201:
            failures.append(f"run {index} sent again: {status} {answer}")
        if index in acknowledged and status != 200:
            failures.append(f"run {index} was taken before the kill, and lost: {status}")
        elif index in acknowledged and unranked(answer) != unranked(acknowledged[index]):
            failures.append(f"run {index}: stored otherwise than it was taken")
    # Every run stored before the kill has all its entries: the count matches their summaries.
    full = sum(len(harness.summary_rounds(all_runs[i])) for i in stored_names)
    if entries != full:
        failures.append(f"{entries} entries stored at the kill; the {len(stored_names)} runs "
                        f"stored have {full}: a half-stored run")
    if expected_entries > entries:
        failures.append(f"{expected_entries} entries were taken, only {entries} stored")
    first = restarted.boards()
    failures += harness.check_boards_show(first, dict(zip(names, all_runs)))
    restarted.stop()
    again = harness.Board(program, database, game, "--rate", "0").start()
    if again.boards() != first:
        failures.append("restarted once more, the board shows other boards")
    checks = 5

    if cluster:
        # The database server stopped and started under load; the board is never restarted.
        more = harness.tour_runs(game, tour, 64, folder, first_clock=13 * 3600)
        base = len(all_runs)
        all_runs += more
        names += [f"Player {base + i}" for i in range(len(more))]
        pending = list(range(base, len(all_runs)))
        taken, stop = {}, threading.Event()
        senders = [threading.Thread(target=send_all, args=(again, pending, names, taken, lock,
                                                           stop, True)) for _ in range(SENDERS)]
        for sender in senders:
            sender.start()
        # Gone while most runs are still to come.
        deadline = time.monotonic() + 60
        while len([k for k in taken if isinstance(k, int)]) < 4 and time.monotonic() < deadline:
            time.sleep(0.005)
        cluster.stop("fast")
        time.sleep(0.5)
        status, health, _ = again.request("GET", "/healthz")
        if status != 503:
            failures.append(f"/healthz with the database gone: {status} {health}")
        time.sleep(2)
        cluster.start()
        for sender in senders:
            sender.join(timeout=300)
        if not taken.get("unavailable"):
            failures.append("no run was answered 503 while the database was gone")
        if taken.get("unexpected"):
            failures.append(f"answers other than 201 and 503: {taken['unexpected'][:3]}")
        missing = [i for i in range(base, len(all_runs)) if i not in taken]
        if missing:
            failures.append(f"runs never stored after the database came back: {missing}")
        status, health, _ = again.request("GET", "/healthz")
        if status != 200:
            failures.append(f"/healthz after the database came back: {status} {health}")
        failures += harness.check_boards_show(again.boards(), dict(zip(names, all_runs)))
        print(f"with the database gone: {taken.get('unavailable', 0)} answers 503, then all "
              f"{len(more)} runs stored")
        checks += 5
    again.stop()
    for failure in failures:
        print("FAILED:", failure)
    print(f"{max(checks - len(failures), 0)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
