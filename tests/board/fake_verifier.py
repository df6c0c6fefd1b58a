#!/usr/bin/env python3
"""A stand-in for `skordavane --verify FILE --longest MS --only-finished --claim-first`, in the
board's queue and limit tests.

It answers as the real one does (one JSON object a line, exit 0, 1, 2 or 3; a run longer than
--longest refused unplayed with its verdict alone; what a replayed run claims said first) from
instructions in the run's text, so that a test can ask for a slow, greedy or failing
verification:
  fake-round MINIGAME LEVEL SCORE   a round the replay decided
  fake-sleep SECONDS                take that long first
  fake-memory MB                    take that much memory first
  fake-exit CODE MESSAGE            end with that exit code and message on standard error
  fake-machine-ms MS                the run's length in machine time, as it claims it
  fake-crash                        die of a segmentation fault
A stand-in that runs out of memory aborts, as a C++ program does.
"""
import hashlib
import json
import os
import signal
import sys
import time

args = sys.argv[1:]
if args[:1] != ["--verify"] or args[2:] != ["--longest", args[3], "--only-finished",
                                             "--claim-first"]:
    sys.exit(2)
longest = int(args[3])
text = open(args[1], "rb").read()
steps = [line.split() for line in text.decode("utf-8").splitlines() if line.split()]
rounds = [(int(w[1]), int(w[2]), float(w[3])) for w in steps if w[0] == "fake-round"]
machine_ms = next((int(w[1]) for w in steps if w[0] == "fake-machine-ms"),
                  len(rounds) * 1000 + 500)
if machine_ms > longest:
    print(f"{args[1]}: its end line or its last key reaches machine millisecond {machine_ms}, "
          f"past --longest {longest}: the run is not replayed", file=sys.stderr)
    print(json.dumps({"verified": False, "too_long": True}))
    sys.exit(2)
print(json.dumps({"claimed_ms": machine_ms}), flush=True)
for words in steps:
    if words[0] == "fake-sleep":
        time.sleep(float(words[1]))
    elif words[0] == "fake-memory":
        try:
            hoard = bytearray(int(words[1]) << 20)
        except MemoryError:
            os.abort()
    elif words[0] == "fake-exit":
        print(" ".join(words[2:]), file=sys.stderr)
        sys.exit(int(words[1]))
    elif words[0] == "fake-crash":
        os.kill(os.getpid(), signal.SIGSEGV)
# Each round a game of its own: the run's text and the round's number.
for number, (minigame, level, score) in enumerate(rounds, 1):
    fingerprint = hashlib.sha256(text + b"\n%d" % number).hexdigest()
    print(json.dumps({"round": number, "minigame": minigame, "level": level, "score": score,
                      "best": True, "start_ms": number * 1000, "end_ms": number * 1000 + 500,
                      "fingerprint": fingerprint}))
print(json.dumps({"verified": True, "rounds": len(rounds), "machine_ms": machine_ms}))
