#!/usr/bin/env python3
"""What a run costs the board is what it claims, with runs proved by the real `skordavane
--verify`:
- a run that claims more than six hours, one without its end line and one with keys after it
  are refused before any replay: each costs the board's children under half a second of
  processor time (an endless run without an end line would take seconds);
- each sender is charged the machine time its runs claim before their replay: past its budget
  (--machine-hours) a run gets 429 with Retry-After, and is not replayed; an honest run and a
  lying run of the same claim cost the same;
- the sender is the client that a trusted proxy (--trust-proxy) names in X-Forwarded-For, and a
  client's own X-Forwarded-For is ignored.
Usage: claims_test.py BOARD_PROGRAM GAME_PROGRAM TOUR_KEYS
"""
import json
import sys

import board_harness as harness

# Processor time that a run refused before its replay may cost, in seconds: starting the game
# and reading the run, with room for a loaded machine.
UNREPLAYED_CPU = 0.5


def main(program, game, tour):
    database, count, _ = harness.storage("sqlite")
    folder = harness.scratch_folder("runs")
    runs = harness.tour_runs(game, tour, 4, folder)
    failures = []

    def check(what, answer, status, message):
        got, content, headers = answer
        text = content.get("error", str(content)) if isinstance(content, dict) else content
        if got != status or message not in text:
            failures.append(f"{what}: {got} {text[:200]!r}, expected {status} {message!r}")
        return headers

    # Refused before any replay, each for next to nothing.
    board = harness.Board(program, database, game, "--rate", "0").start()
    refusals = [
        ("a run of a few bytes that claims three years", harness.lying_run(runs[0]),
         "longer than the board takes"),
        ("an endless run without its end line", harness.endless_run(runs[0]), "unfinished"),
        ("a key after the end line", runs[0] + "140000 Esc\n", "a key or clock line after"),
        ("an end line after six hours",
         harness.end_moved_to(runs[0], 21600001),
         "longer than the board takes"),
    ]
    for what, text, message in refusals:
        before = harness.cpu_seconds(board.process.pid)[1]
        check(what, board.submit("Liar", text), 400, message)
        spent = harness.cpu_seconds(board.process.pid)[1] - before
        print(f"{what}: {len(text)} bytes, {spent:.2f} s of the verifier's processor time")
        if spent >= UNREPLAYED_CPU:
            failures.append(f"{what}: {spent:.2f} s of processor time, expected under "
                            f"{UNREPLAYED_CPU} s: it was replayed")
    board.stop()

    # A budget of six machine minutes a minute: two tours of 136.5 s fit, a third waits.
    budget = harness.Board(program, database, game, "--rate", "0", "--machine-hours", "0.1",
                           "--trust-proxy", "127.0.0.1").start()
    for i in range(2):
        check(f"tour {i + 1} within the budget", budget.submit(f"Honest {i}", runs[i]), 201,
              "entries")
    entries = count("entries")
    headers = check("a third tour past the budget", budget.submit("Honest 2", runs[2]), 429,
                    "claim more machine time than the board replays a minute")
    if not 1 <= int(headers.get("Retry-After", "0")) <= 60:
        failures.append(f"past the budget: Retry-After {headers.get('Retry-After')!r}")
    # A liar pays what it claims: a forged tour claiming as long is charged as much, and only
    # the client the proxy names pays.
    forged = harness.forged_score(runs[3])

    def via_proxy(client, name, text):
        return budget.request("POST", "/api/runs", json.dumps({"name": name, "run": text}),
                              {"Content-Type": "application/json", "X-Forwarded-For": client})

    check("a forged tour from a client of the proxy", via_proxy("198.51.100.7", "Forger", forged),
          400, "does not verify")
    check("a second forged one", via_proxy("198.51.100.7", "Forger", forged), 400,
          "does not verify")
    check("a third forged one, past the budget", via_proxy("198.51.100.7", "Forger", forged), 429,
          "claim more machine time")
    check("another client of the proxy", via_proxy("203.0.113.5", "Other", runs[2]), 201,
          "entries")
    check("a client that writes the spent address before its own",
          via_proxy("198.51.100.7, 203.0.113.99", "Forger", forged), 400, "does not verify")
    budget.stop()
    if count("entries") == entries:
        failures.append("the other client's tour was not stored")

    # Without --trust-proxy a client's X-Forwarded-For names no one: the loopback address has
    # spent its budget on the two tours above, whatever the header says.
    direct = harness.Board(program, database, game, "--rate", "0", "--machine-hours",
                           "0.1").start()
    for i in range(2):
        check(f"direct tour {i + 1}", direct.submit(f"Honest {i}", runs[i]), 200, "entries")
    check("a direct client's forged X-Forwarded-For",
          direct.request("POST", "/api/runs",
                         json.dumps({"name": "Honest 3", "run": runs[3]}),
                         {"Content-Type": "application/json",
                          "X-Forwarded-For": "192.0.2.55"}), 429, "claim more machine time")
    direct.stop()

    for failure in failures:
        print("FAILED:", failure)
    checks = 2 * len(refusals) + 13
    print(f"{checks - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
