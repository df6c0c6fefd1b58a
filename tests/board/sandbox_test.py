#!/usr/bin/env python3
"""A replay touches nothing: a board whose game is a replay gone wrong (writing_verifier.py),
given a run that names a folder of files that the board's user owns, answers that nothing the
replay tried succeeded (making, emptying, truncating, writing, appending, deleting, renaming,
linking files and folders, changing their mode, owner, times or attributes, and changing the run
it was given), and the folder holds exactly what it held.
Usage: sandbox_test.py BOARD_PROGRAM WRITING_VERIFIER
"""
import os
import stat
import sys

import board_harness as harness
import writing_verifier


def snapshot(folder):
    """Each name in the folder with its kind, mode, owner, times, attributes and contents."""
    seen = {}
    for path in sorted(folder.iterdir()):
        info = path.lstat()
        contents = (path.read_bytes() if stat.S_ISREG(info.st_mode)
                    else sorted(os.listdir(path)) if stat.S_ISDIR(info.st_mode) else None)
        seen[path.name] = (info.st_mode, info.st_uid, info.st_gid, info.st_mtime_ns,
                           info.st_ctime_ns, os.listxattr(path, follow_symlinks=False), contents)
    return seen


def main(program, writer):
    folder = harness.scratch_folder("targets")
    # A file and a folder for each try, the board's user's, so that only the sandbox stops it.
    for name, _ in writing_verifier.tries(str(folder)):
        (folder / name).write_text(f"kept {name}\n")
        (folder / f"{name}.d").mkdir()
        harness.give_to_board_user(folder / name)
        harness.give_to_board_user(folder / f"{name}.d")
    harness.give_to_board_user(folder)
    before = snapshot(folder)
    database, count, _ = harness.storage("sqlite")
    board = harness.Board(program, database, writer, "--rate", "0").start()
    status, answer, _ = board.submit("Mallory", f"target {folder}\n")
    failures = []
    if (status, answer) != (400, {"error": "the run cannot be read: succeeded: nothing"}):
        failures.append(f"the replay was answered {status} {answer}")
    after = snapshot(folder)
    for name in sorted(set(before) | set(after)):
        if before.get(name) != after.get(name):
            failures.append(f"{name}: was {before.get(name)}, now {after.get(name)}")
    if count("entries") != 0:
        failures.append("the replay's run was stored")
    tries = len(writing_verifier.tries(str(folder)))
    return harness.reported(failures, f"all {tries} tries refused; the folder is as it was")


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
