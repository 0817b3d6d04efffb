#!/usr/bin/env python3
"""Runs a command once and prints "seconds kilobytes cpu-seconds
system-seconds": its wall time, to the microsecond, its peak resident memory
(the largest of the process and the children it waited for), the processor
time it took, user and system, on all its threads, and the system part of it.
Output of the command is discarded."""
import os
import subprocess
import sys
import time


def main() -> int:
    if len(sys.argv) < 2:
        print("usage: measure.py COMMAND [ARGS...]", file=sys.stderr)
        return 2
    start = time.perf_counter()
    child = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, _, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    cpu = usage.ru_utime + usage.ru_stime
    print(f"{seconds:.6f} {usage.ru_maxrss} {cpu:.6f} {usage.ru_stime:.6f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
