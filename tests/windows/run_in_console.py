"""Runs a Windows program in a tmux pane, where Wine gives it a real console, and passes on its
output and its exit status. The launcher comes from CAPITAL_QUIZ_LAUNCHER (wine).

Usage: run_in_console.py PROGRAM [ARGUMENTS...]"""
import os
import shlex
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "e2e"))
from harness.terminal import Terminal  # noqa: E402

TIMEOUT = 240


def main():
    command = shlex.split(os.environ.get("CAPITAL_QUIZ_LAUNCHER", "")) + sys.argv[1:]
    with tempfile.NamedTemporaryFile(prefix="cq-console-", suffix=".log", delete=False) as log:
        path = log.name
    try:
        with Terminal(f"{shlex.join(command)} > {shlex.quote(path)} 2>&1") as pane:
            status = pane.exit_status(timeout=TIMEOUT)
        with open(path, "rb") as output:
            sys.stdout.buffer.write(output.read())
    finally:
        os.remove(path)
    return status


if __name__ == "__main__":
    sys.exit(main())
