#!/usr/bin/python3
"""Starts Orca with its debug output written to a file line by line.

    orcalog.py LOGFILE [ORCA ARGUMENTS...]

does what "orca --debug-file LOGFILE" does (every debug level, no event tracing), except that
each line reaches the file as it is written: Orca's own option opens the file with Python's
block buffer, and a test that waits on a line could wait until 8 KB more follow.
"""
import runpy
import sys

from orca import debug


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    debug.debugLevel = debug.LEVEL_ALL
    debug.eventDebugLevel = debug.LEVEL_OFF
    debug.debugFile = open(argv[1], "w", buffering=1, encoding="utf-8")
    sys.argv = ["orca"] + argv[2:]
    runpy.run_path("/usr/bin/orca", run_name="__main__")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
