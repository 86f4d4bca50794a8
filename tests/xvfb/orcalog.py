#!/usr/bin/python3
"""Starts Orca with its debug output written to a file line by line, beside other Orcas.

    orcalog.py LOGFILE [ORCA ARGUMENTS...]

does what "orca --debug-file LOGFILE" does (every debug level, no event tracing), with two
differences a test needs:
- each line reaches the file as it is written: Orca's own option opens the file with Python's
  block buffer, and a test that waits on a line could wait until 8 KB more follow;
- it starts beside other Orcas of the same user (the other tests', each on buses of its own) and
  keeps its process name: Orca refuses to start while a process named "orca" of its user runs.
"""
import sys

from orca import debug

ORCA = "/usr/bin/orca"


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    debug.debugLevel = debug.LEVEL_ALL
    debug.eventDebugLevel = debug.LEVEL_OFF
    debug.debugFile = open(argv[1], "w", buffering=1, encoding="utf-8")
    sys.argv = ["orca"] + argv[2:]
    launcher = {"__name__": "orca_launcher", "__file__": ORCA}
    with open(ORCA, encoding="utf-8") as source:
        exec(compile(source.read(), ORCA, "exec"), launcher)
    launcher["setProcessName"] = lambda name: None
    launcher["otherOrcas"] = lambda: []
    return launcher["main"]()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
