#!/usr/bin/env python3
"""The window's sound reaches the sound device sample for sample (run under xvfb-run): SDL's disk
driver writes what the device plays to a file, and its sound, silence left aside, equals the
--audio-out recording of the same run. The device opens only at the first tone, so silence
before it may be missing, never a sample of sound. Only sound the game says it left out to keep
in time with the picture (a loaded computer slows SDL's disk device) may be missing, as many
samples as the game tells; the rest plays in its order.
"""
import array
import os
import re
import subprocess
import sys
import tempfile

from window_settings import player_environment

# Sound on, the title's tune, the menu.
KEYS = "clock 12:00:00\n100 y\n+20 Enter\n2000 Enter\n"


def sound_of(samples):
    return [s for s in samples if s]


def left_out(stderr):
    """The samples of sound the game says it left out to keep up, 0 if it says nothing."""
    told = re.search(r"(\d+) samples of sound were left out", stderr)
    return int(told.group(1)) if told else 0


def left_out_of(played, recorded):
    """Whether `played` is `recorded` with samples left out, the rest in their order."""
    rest = iter(recorded)
    return all(sample in rest for sample in played)


def main():
    if len(sys.argv) != 2:
        print("usage: sound_device_test.py SKORDAVANE_BINARY", file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory() as work:
        keys = os.path.join(work, "run.keys")
        with open(keys, "w") as file:
            file.write(KEYS)
        played = os.path.join(work, "played.raw")
        recording = os.path.join(work, "recording.wav")
        environment = dict(player_environment(work), SDL_AUDIODRIVER="disk",
                           SDL_DISKAUDIOFILE=played)
        run = subprocess.run([sys.argv[1], "--keys", keys, "--stop-at", "5000", "--score-file",
                              os.path.join(work, "SPSav.dat"), "--audio-out", recording],
                             env=environment, check=True, stderr=subprocess.PIPE, text=True)
        with open(played, "rb") as file:
            device = sound_of(array.array("h", file.read()))
        with open(recording, "rb") as file:
            recorded = sound_of(array.array("h", file.read()[44:]))
    told = left_out(run.stderr)
    print("sound samples: %d played, %d recorded, %d told left out to keep up"
          % (len(device), len(recorded), told))
    if not recorded or len(device) + told != len(recorded):
        print("FAILED: the device did not play the recorded sound, less what was told left out")
        return 1
    if not left_out_of(device, recorded):
        print("FAILED: the device played sound that is not the recording's, in its order")
        return 1
    return 0


sys.exit(main())
