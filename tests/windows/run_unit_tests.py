"""Runs the Windows build's unit tests (ormi_tests.exe, GoogleTest) once under Wine, in a
private prefix made for the run (tests/e2e/wine.py), and ends with their status.

    python3 run_unit_tests.py BUILD-WINDOWS/ormi_tests.exe [GoogleTest options...]
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import wine  # noqa: E402


def main(argv):
    if len(argv) < 2 or not os.path.isfile(argv[1]):
        print("run_unit_tests.py: no test program " + (argv[1] if len(argv) > 1 else ""),
              file=sys.stderr)
        return 2
    completed = wine.run_program(os.path.abspath(argv[1]), argv[2:], timeout=600)
    sys.stdout.buffer.write(completed.stdout)
    sys.stdout.buffer.write(completed.stderr)
    sys.stdout.flush()
    return completed.returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv))
