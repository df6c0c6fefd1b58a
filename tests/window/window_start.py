"""The start every window test shares: the game's binary as its one argument, and the tools it
needs installed."""

import os
import shutil
import sys

SKIP = 77


def start_problem(*tools):
    """The exit code the test ends with at once, or None when it can run: 2, with its usage, when
    the game's binary is not its one argument; SKIP, saying which, when a tool it needs is not
    installed."""
    if len(sys.argv) != 2:
        print("usage: %s SKORDAVANE_BINARY" % os.path.basename(sys.argv[0]), file=sys.stderr)
        return 2
    for tool in tools:
        if not shutil.which(tool):
            print("skipped: %s is not installed" % tool)
            return SKIP
    return None
