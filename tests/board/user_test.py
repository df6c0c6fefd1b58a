#!/usr/bin/env python3
"""The board started as root: without --user, or with --user root, it refuses to start and says
why (exit 2); with --user nobody it serves as nobody alone (its user, group and groups are
nobody's, every one of them), keeps its database in files that are nobody's, and proves runs.
Usage: user_test.py BOARD_PROGRAM FAKE_VERIFIER
"""
import os
import pwd
import subprocess
import sys

import board_harness as harness


def ids_of(pid):
    """The Uid, Gid and Groups lines of a process's status, as lists of numbers."""
    ids = {}
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            key, _, value = line.partition(":")
            if key in ("Uid", "Gid", "Groups"):
                ids[key] = [int(number) for number in value.split()]
    return ids


def main(program, fake):
    if os.geteuid() != 0:
        print("skipped: the board is started as root only by root")
        return 77
    failures = []
    database, count, _ = harness.storage("sqlite")
    command = [program, "--listen", "127.0.0.1:0", "--database", str(database), "--game", fake]
    for options, said in ([], "--user NAME"), (["--user", "root"], "other than root"):
        try:
            refused = subprocess.run(command + options, capture_output=True, text=True,
                                     timeout=10)
        except subprocess.TimeoutExpired as started:
            failures.append(f"as root with {options}: it started: {started.stdout!r}")
            continue
        if refused.returncode != 2 or said not in refused.stderr or refused.stdout:
            failures.append(f"as root with {options}: exit {refused.returncode}, "
                            f"{refused.stdout!r} {refused.stderr!r}")

    board = harness.Board(program, database, fake, "--rate", "0").start()
    nobody = pwd.getpwnam(harness.BOARD_USER)
    expected = {"Uid": [nobody.pw_uid] * 4, "Gid": [nobody.pw_gid] * 4,
                "Groups": sorted(os.getgrouplist(nobody.pw_name, nobody.pw_gid))}
    ids = ids_of(board.process.pid)
    ids["Groups"] = sorted(ids["Groups"])
    if ids != expected:
        failures.append(f"the board runs as {ids}, expected {expected}")
    status, answer, _ = board.submit("Ann", "fake-round 1 1 5\n")
    if status != 201:
        failures.append(f"a run: {status} {answer}")
    if count("runs") != 1:
        failures.append(f"{count('runs')} runs stored, expected 1")
    for path in database.parent.iterdir():
        if path.stat().st_uid != nobody.pw_uid:
            failures.append(f"{path.name} is {pwd.getpwuid(path.stat().st_uid).pw_name}'s")
    return harness.reported(failures, "refused as root without a user and with root; served as "
                                      f"{nobody.pw_name} alone")


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
