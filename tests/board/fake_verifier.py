#!/usr/bin/env python3
"""A stand-in for `skordavane --verify FILE --longest MS`, in the board's queue and limit tests.

It answers as the real one does (one JSON object a line, exit 0, 1, 2 or 3; a run longer than
--longest refused unplayed) from instructions in the run's text, so that a test can ask for a
slow, greedy or failing verification:
  fake-round MINIGAME LEVEL SCORE   a round the replay decided
  fake-sleep SECONDS                take that long first
  fake-memory MB                    take that much memory first
  fake-exit CODE MESSAGE            end with that exit code and message on standard error
  fake-machine-ms MS                the run's length in machine time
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
if len(args) != 4 or args[0] != "--verify" or args[2] != "--longest":
    sys.exit(2)
longest = int(args[3])
rounds = []
machine_ms = None
text = open(args[1], "rb").read()
for line in text.decode("utf-8").splitlines():
    words = line.split()
    if not words:
        continue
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
    elif words[0] == "fake-machine-ms":
        machine_ms = int(words[1])
    elif words[0] == "fake-round":
        rounds.append((int(words[1]), int(words[2]), float(words[3])))
# Each round a game of its own: the run's text and the round's number.
for number, (minigame, level, score) in enumerate(rounds, 1):
    fingerprint = hashlib.sha256(text + b"\n%d" % number).hexdigest()
    print(json.dumps({"round": number, "minigame": minigame, "level": level, "score": score,
                      "best": True, "start_ms": number * 1000, "end_ms": number * 1000 + 500,
                      "fingerprint": fingerprint}))
if machine_ms is None:
    machine_ms = len(rounds) * 1000 + 500
if machine_ms > longest:
    print(f"{args[1]}: its end line or its last key reaches machine millisecond {machine_ms}, "
          f"past --longest {longest}: the run is not replayed", file=sys.stderr)
    sys.exit(2)
print(json.dumps({"verified": True, "rounds": len(rounds), "machine_ms": machine_ms}))
