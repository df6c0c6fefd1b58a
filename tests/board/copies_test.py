#!/usr/bin/env python3
"""A board on the given storage knows each game by its fingerprint, with runs played and proved by
the real `skordavane --verify`: copies of a player's run, re-written or re-timed so that they still
verify, are refused under another name and are the same entries under the player's; other players'
games from the same clock and no best scores are their own; a database of the first schema is
brought up to date with what it held.
Usage: copies_test.py BOARD_PROGRAM GAME_PROGRAM TOUR_KEYS sqlite|postgresql
"""
import re
import sqlite3
import sys
from concurrent.futures import ThreadPoolExecutor

import board_harness as harness

# The first schema's tables, with an entry of a board from before fingerprints.
FIRST_SCHEMA = [
    "CREATE TABLE board_schema (version INTEGER NOT NULL)",
    "INSERT INTO board_schema (version) VALUES (1)",
    "CREATE TABLE runs (id TEXT PRIMARY KEY, name TEXT NOT NULL, received_us BIGINT NOT NULL, "
    "machine_ms BIGINT NOT NULL, run_text TEXT NOT NULL)",
    "CREATE TABLE entries (run_id TEXT NOT NULL REFERENCES runs (id), round INTEGER NOT NULL, "
    "minigame INTEGER NOT NULL, level INTEGER NOT NULL, score DOUBLE PRECISION NOT NULL, "
    "best INTEGER NOT NULL, name TEXT NOT NULL, received_us BIGINT NOT NULL, "
    "PRIMARY KEY (run_id, round))",
    "CREATE INDEX entries_by_board ON entries (minigame, level, name, score DESC, received_us)",
    "INSERT INTO runs VALUES ('0123456789abcdef01234567', 'Old', 1, 1000, 'an old run')",
    "INSERT INTO entries VALUES ('0123456789abcdef01234567', 1, 4, 2, 50, 1, 'Old', 1)",
]


def moved(script, by_ms, from_ms=0):
    """The key script with every key from machine millisecond `from_ms` on moved by `by_ms`
    (relative times follow the key before them)."""
    def move(match):
        ms = int(match[1])
        return f"{ms + by_ms if ms >= from_ms else ms}{match[2]}"
    return re.sub(r"^(\d+)(\s)", move, script, flags=re.M)


def without_keys(script, key, first_ms, last_ms):
    """The key script without the presses of `key` between two machine milliseconds."""
    return "".join(line for line in script.splitlines(keepends=True)
                   if not (line.split()[1:] == [key] and line[:1].isdigit()
                           and first_ms <= int(line.split()[0]) <= last_ms))


def header_line(run, name, value):
    return re.sub(rf"^# {name} .*$", f"# {name} {value}", run, count=1, flags=re.M)


def scored_rounds(run):
    """The numbers of the rounds of a run's summary that decided a score."""
    return [int(m[1]) for m in re.finditer(r"^# round (\d+) .* score ", run, flags=re.M)]


def main(program, game, tour_path, kind):
    database, count, cluster = harness.storage(kind)

    def execute(statement):
        if cluster:
            return cluster.execute(statement)
        with sqlite3.connect(database) as connection:
            return "\n".join("|".join(map(str, row)) for row in connection.execute(statement))

    for statement in FIRST_SCHEMA:
        execute(statement)
    if not cluster:
        harness.give_to_board_user(database)  # as the board's own file would be
    board = harness.Board(program, database, game, "--rate", "0").start()
    failures = []

    def expect(what, got, wanted):
        if got != wanted:
            failures.append(f"{what}: {got!r}, expected {wanted!r}")

    expect("the schema's version after the upgrade", execute("SELECT version FROM board_schema"),
           "2")
    expect("the old board's entry", [e["name"] for e in board.boards()[(4, 2)]], ["Old"])

    folder = harness.scratch_folder("copies")
    tour = open(tour_path).read()
    played = {}
    recordings = iter(range(1000))

    def record(name, script):
        """The game played from no best scores: each in a folder's files of its own."""
        played[name] = harness.record_run(game, script, folder, f"run{next(recordings)}")
        return played[name]

    run = record("Ann", tour)
    status, ann, _ = board.submit("Ann", run)
    if status != 201 or len(ann["entries"]) != 6 or ann["taken"]:
        print(f"FAILED: Ann's run was not taken: {status} {ann}")
        return 1
    stored = {table: count(table) for table in ("runs", "entries")}

    copies = [
        ("another day played", header_line(run, "played", "2031-07-01T09:00:00-04:00")),
        ("another program", header_line(run, "program", "9.9.9")),
        ("sound off in the header", header_line(run, "sound", "off")),
        ("a score written 25.0", run.replace(" score 25 best yes ", " score 25.0 best yes ")),
        ("a blank line appended", run + "\n"),
        ("a best the run never plays for, raised",
         header_line(run, "best-scores", "0 0 0 0 0 0 0 9")),
        ("every key a millisecond later", record("copy", moved(tour, 1))),
        ("only the Enter after round 3's GAME-OVER later",
         record("copy", tour.replace("\n36000 Enter\n", "\n36100 Enter\n"))),
        ("every key from round 7 on a second later", record("copy", moved(tour, 1000, 53100))),
    ]
    for what, copy in copies:
        if copy == run:
            failures.append(f"{what}: the copy is the run itself")
        status, content, _ = board.submit("Eve", copy)
        expect(f"{what}, by Eve", (status, content.get("error")),
               (409, "this game is already on the board, under another name"))
        status, content, _ = board.submit("Ann", copy)
        expect(f"{what}, by Ann", (status, content), (200, ann))
    expect("what the copies stored", {table: count(table) for table in stored}, stored)

    # Other players' games from the same clock and no best scores are their own.
    others = [
        ("Bob", "round 3 played without its thrusts", without_keys(tour, "Up", 21200, 35900)),
        ("Cy", "the sound refused, which seeds the game a moment earlier",
         tour.replace("\n100 y\n", "\n100 n\n")),
    ]
    for name, what, script in others:
        status, content, _ = board.submit(name, record(name, script))
        expect(f"{name}'s game, {what}",
               (status, [e["round"] for e in content.get("entries", [])],
                content.get("taken", content)), (201, scored_rounds(played[name]), []))
    # Eve plays Ann's run with round 7 her own way (its first shot not fired): that round is hers.
    # Round 7's minigame draws the same numbers whatever it scores, so her rounds after it are Ann's
    # games again, and stay Ann's alone.
    status, content, _ = board.submit("Eve",
                                      record("Eve", without_keys(tour, "Space", 54400, 54400)))
    expect("Eve's round among Ann's",
           (status, [(e["round"], e["score"]) for e in content.get("entries", [])],
            content.get("taken", content)), (201, [(7, 36)], [3, 5, 9, 11, 13]))

    # A new game sent at once under six names, each in a text of its own: one of them has it.
    fresh = record("Dee", harness.tour_with_clock(tour, "13:00:00"))
    texts = [header_line(fresh, "played", f"2030-01-0{day}T10:00:00+00:00") for day in range(1, 7)]
    with ThreadPoolExecutor(max_workers=6) as pool:
        answers = list(pool.map(lambda sent: board.submit(f"Racer {sent[0]}", sent[1])[0],
                                enumerate(texts)))
    expect("six names sending one game at once", sorted(answers), [201] + [409] * 5)

    # Each board shows each game once, under the name that sent it first.
    own = {name: played[name] for name in ("Ann", "Bob", "Cy")}
    for problem in harness.check_boards_show(
            {board_key: [e for e in entries if e["name"] in own]
             for board_key, entries in board.boards().items()}, own):
        failures.append(problem)
    scores = [(e["name"], e["score"]) for e in board.boards()[(2, 3)]]
    expect("Ann's 42.239967 on its board", [name for name, score in scores if score == 42.239967],
           ["Ann"])
    board.stop()
    for failure in failures:
        print("FAILED:", failure)
    print(f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
