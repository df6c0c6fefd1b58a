#!/usr/bin/env python3
"""The board under faults, with real runs proved by `skordavane --verify`:
- killed with SIGKILL while runs are being sent, it has lost no run it took (201) and holds no
  run without all its entries; restarted, it serves the boards those runs make, twice alike;
- (PostgreSQL) its database server stopped and started under load: 503 while it is gone, and
  the board recovers by itself, storing every run sent again;
- (PostgreSQL) its database server hung (SIGSTOP): every request is answered 503 within 2 s,
  and once the server goes on (SIGCONT) a run sent again is stored;
- (SQLite) its database unable to write (files that cannot grow, as on a full disk; a lock held
  by another program): 503 "the board cannot store runs now" and /healthz 503 until it can
  again, then every run sent again is stored;
- each entry of a run is answered with the place its name holds on its board, and whether that
  place is the entry's own;
and in each of the last three the board's peak memory stays under 64 MB.
Usage: faults_test.py BOARD_PROGRAM GAME_PROGRAM TOUR_KEYS sqlite|postgresql
"""
import sqlite3
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor

import board_harness as harness

SENDERS = 8
ANSWER_SECONDS = 2
PEAK_MEMORY_MB = 64
CANNOT_STORE = "the board cannot store runs now"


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
    """A run's entries as stored, without their places, which later runs change."""
    return [{k: v for k, v in entry.items() if k not in ("rank", "shown")}
            for entry in answer["entries"]]


def timed(call):
    """(what `call` returned, the seconds it took)."""
    started = time.monotonic()
    answer = call()
    return answer, time.monotonic() - started


def check_memory(board, what):
    peak = board.peak_memory_mb()
    print(f"{what}: the board's peak memory {peak:.1f} MB")
    return [] if peak < PEAK_MEMORY_MB else [f"{what}: the board held {peak:.1f} MB at its peak"]


def send_until_stored(board, name, run, seconds=60):
    """Sends a run again, pausing longer each time, while the board answers 503."""
    deadline = time.monotonic() + seconds
    delay = 0.1
    while True:
        status, answer, _ = board.submit(name, run, timeout=30)
        if status != 503 or time.monotonic() > deadline:
            return status, answer
        time.sleep(delay)
        delay = min(delay * 2, 1.0)


def check_stored_again(board, what, refused, runs_by_name):
    """Once a fault is gone: each run refused, sent again, is stored (200 when the board stored
    it by itself first), and /healthz answers 200."""
    failures = []
    for name, run in refused:
        status, answer = send_until_stored(board, name, run)
        if status in (200, 201):
            runs_by_name[name] = run
        else:
            failures.append(f"{what}: {name}'s run sent again: {status} {answer}")
    status, health, _ = board.request("GET", "/healthz")
    if status != 200:
        failures.append(f"{what}: /healthz answered {status} {health}")
    return failures


def check_places(program, game, tour, folder, database):
    """Three names send three runs each to a board of their own: each entry's rank is the place
    its name holds on the board right after, and "shown" whether the board shows this entry
    there (not when the name has a better one)."""
    board = harness.Board(program, database, game, "--rate", "0").start()
    runs = harness.tour_runs(game, tour, 9, folder, first_clock=15 * 3600)
    failures, below_best = [], 0
    for index, run in enumerate(runs):
        name = ("Ann", "Bob", "Cy")[index % 3]
        status, answer, _ = board.submit(name, run)
        if status != 201:
            failures.append(f"{name}'s run {index}: {status} {answer}")
            continue
        for entry in answer["entries"]:
            _, shown, _ = board.request(
                "GET", f"/api/board?minigame={entry['minigame']}&level={entry['level']}&limit=100")
            held = next(line for line in shown["entries"] if line["name"] == name)
            its_own = held["run"] == answer["run"] and held["round"] == entry["round"]
            below_best += not its_own
            if entry["rank"] != held["rank"] or entry.get("shown") != its_own:
                failures.append(
                    f"{name}'s run {index}, round {entry['round']}: answered rank "
                    f"{entry['rank']}, shown {entry.get('shown')}; the board shows {name} at "
                    f"{held['rank']} with {'this' if its_own else 'another'} entry")
    if not below_best:
        failures.append("no entry was below its name's best: the case went untested")
    print(f"places: {below_best} entries below their name's best")
    failures += check_memory(board, "places")
    board.stop()
    return failures


def check_hung_server(board, cluster, game, tour, folder, stored_run):
    """PostgreSQL stopped with SIGSTOP: each request, alone and many at once, is answered 503
    within 2 s; continued, the board stores a run sent again."""
    failures = []
    run = harness.tour_runs(game, tour, 1, folder, first_clock=16 * 3600)[0]
    requests = [
        ("POST /api/runs", lambda: board.submit("Hung", run, timeout=10), CANNOT_STORE),
        ("GET /healthz", lambda: board.request("GET", "/healthz", timeout=10), CANNOT_STORE),
        ("GET /api/board", lambda: board.request("GET", "/api/board?minigame=2&level=3",
                                                 timeout=10), "database is away"),
        ("GET /api/runs/ID", lambda: board.request("GET", f"/api/runs/{stored_run}", timeout=10),
         "database is away"),
    ]
    cluster.pause()

    def ask(row):
        """(what went wrong or None, the seconds the answer took)."""
        what, call, message = row
        try:
            (status, answer, _), seconds = timed(call)
        except OSError as error:
            return f"{what} with the server hung: {error}", 0
        text = answer.get("error", "") if isinstance(answer, dict) else answer
        if status != 503 or message not in text or seconds > ANSWER_SECONDS:
            return f"{what} with the server hung: {status} {text!r} after {seconds:.1f} s", seconds
        return None, seconds

    answers = list(map(ask, requests + requests))
    with ThreadPoolExecutor(max_workers=32) as pool:
        answers += pool.map(ask, requests * 8)
    failures += [problem for problem, _ in answers if problem][:5]
    longest = max(seconds for _, seconds in answers)
    cluster.resume()
    failures += check_stored_again(board, "the server went on", [("Hung", run)], {})
    print(f"with the server hung: {len(answers)} requests answered, the slowest in "
          f"{longest:.2f} s; then the run sent again stored")
    return failures + check_memory(board, "the server hung")


def held_lock(path):
    """Another program's connection, holding the database's write lock until it is closed."""
    connection = sqlite3.connect(path, isolation_level=None)
    connection.execute("BEGIN IMMEDIATE")
    return connection


def check_cannot_write(board, path, game, tour, folder, runs_by_name):
    """Each way an SQLite database stops taking writes: runs are stored until the first write
    that fails; from then on each is answered 503 "the board cannot store runs now", at once,
    and /healthz 503; once the database writes again every one of them sent again is stored."""
    failures = []
    file_size = board.file_size_limit()
    lock = []
    # (names' prefix, the fault, its start, its end)
    rows = [
        ("Full", "files that cannot grow (a full disk)",
         lambda: board.file_size_limit(64 << 10), lambda: board.file_size_limit(file_size)),
        ("Locked", "a lock held by another program",
         lambda: lock.append(held_lock(path)), lambda: lock.pop().close()),
    ]
    runs = harness.tour_runs(game, tour, 60, folder, first_clock=17 * 3600)
    for prefix, what, start, end in rows:
        start()
        refused, longest = [], 0
        while runs and not refused:
            name, run = f"{prefix} {len(runs)}", runs.pop()
            try:
                status, answer, _ = board.submit(name, run, timeout=30)
            except OSError as error:
                end()
                return failures + [f"{what}: the board did not answer ({error}), its exit "
                                   f"status {board.process.poll()}"]
            if status == 503 and CANNOT_STORE in answer.get("error", ""):
                refused.append((name, run))
            elif status == 201:
                runs_by_name[name] = run
            else:
                failures.append(f"{what}: a run answered {status} {answer}")
                break
        if not refused:
            failures.append(f"{what}: no run was refused")
        status, health, _ = board.request("GET", "/healthz")
        if status != 503 or CANNOT_STORE not in health.get("error", ""):
            failures.append(f"{what}: /healthz answered {status} {health}")
        for _ in range(3):
            name, run = f"{prefix} {len(runs)}", runs.pop()
            (status, answer, _), seconds = timed(lambda: board.submit(name, run, timeout=30))
            refused.append((name, run))
            longest = max(longest, seconds)
            if status != 503 or CANNOT_STORE not in answer.get("error", ""):
                failures.append(f"{what}: a run sent after the failure answered {status} {answer}")
            elif seconds > ANSWER_SECONDS:
                failures.append(f"{what}: a run was refused only after {seconds:.1f} s")
        end()
        failures += check_stored_again(board, f"{what}, gone", refused, runs_by_name)
        print(f"{what}: {len(refused)} runs refused (once the failure was known, in "
              f"{longest:.2f} s at most), then stored")
        failures += check_memory(board, what)
    return failures + harness.check_boards_show(board.boards(), runs_by_name)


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
        failures += check_hung_server(again, cluster, game, tour, folder,
                                      next(iter(acknowledged.values()))["run"])
        checks += 1
    else:
        failures += check_cannot_write(again, database, game, tour, folder,
                                       dict(zip(names, all_runs)))
        checks += 2
    again.stop()
    places = (cluster.another_database("places") if cluster
              else harness.scratch_folder("places") / "board.sqlite")
    failures += check_places(program, game, tour, folder, places)
    checks += 1
    for failure in failures:
        print("FAILED:", failure)
    print(f"{max(checks - len(failures), 0)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
