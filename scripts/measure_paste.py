#!/usr/bin/env python3
"""A paste into a long answer: the quiz's CPU time for the same paste at the end of the answer and
at its start.

The quiz runs on a pseudo-terminal of its own (80x25). An answer of N letters is pasted at the first
prompt; once the quiz has taken it and is idle, either a paste of P letters follows at the end, or
Home and then the same paste. The figure is the CPU time the quiz spends from the paste (or the
Home before it) until it is idle again (/proc/PID/task/*/schedstat), one run each. Every paste goes
in as fast as the terminal takes it, so the quiz meets it as a terminal delivers a paste: many keys
to a read.

Cases: a 20,000-letter answer with a 500-letter paste, a 10,000-letter answer with the same paste,
and a 50,000-letter answer with a 5,000-letter paste (which the quiz reads in several pieces).
Usage: scripts/measure_paste.py [path to capital-quiz] (default build/capital-quiz; build it with
-DCMAKE_BUILD_TYPE=Release). Takes about a minute. Exits 1 when a paste at the start costs more
than its target (harness/targets.py) times the same paste at the end.
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "tests", "e2e"))
from harness.bank import QUESTION  # noqa: E402
from harness.process import cpu_seconds  # noqa: E402
from harness.pty_program import PtyProgram  # noqa: E402
from harness.targets import Report  # noqa: E402

COLUMNS, ROWS = 80, 25
HOME = b"\x1b[H"
CASES = [(20000, 500), (10000, 500), (50000, 5000)]
# The quiz is taken as idle once it has read all its input and written nothing for this long.
QUIET_SECONDS = 0.5
LIMIT_SECONDS = 600.0


def wait_until_idle(quiz):
    """Waits until the quiz has read everything and has neither written nor run for
    QUIET_SECONDS (it writes what it drew only once it waits for keys again)."""
    deadline = time.monotonic() + LIMIT_SECONDS
    quiet_since, cpu = time.monotonic(), cpu_seconds(quiz.proc.pid)
    while time.monotonic() < deadline:
        before = len(quiz.output)
        quiz.read_some(0.05)
        if len(quiz.output) != before or quiz.unread_input() > 0 or cpu_seconds(quiz.proc.pid) != cpu:
            quiet_since, cpu = time.monotonic(), cpu_seconds(quiz.proc.pid)
        elif time.monotonic() - quiet_since >= QUIET_SECONDS:
            return
    raise SystemExit("the quiz did not become idle")


def answer_taken(quiz):
    """Enter, then the correct answer the quiz shows; the typed answer is wrong, so the verdict
    follows it."""
    quiz.drain()
    start = len(quiz.output)
    quiz.write(b"\r")
    quiz.read_until(b"Correct answer is", timeout=30)
    return b"Incorrect" in quiz.output[start:]


def letters(count, first):
    return bytes(ord("a") + (first + i) % 26 for i in range(count))


def paste_cost(program, length, paste, at_start):
    """CPU seconds of the paste (with the Home before it) into an answer of `length` letters."""
    with PtyProgram(program, ROWS, COLUMNS) as quiz:
        quiz.read_until(QUESTION.encode())
        wait_until_idle(quiz)
        quiz.paste(letters(length, 0), LIMIT_SECONDS)
        wait_until_idle(quiz)
        before = cpu_seconds(quiz.proc.pid)
        quiz.paste((HOME if at_start else b"") + letters(paste, 7), LIMIT_SECONDS)
        wait_until_idle(quiz)
        cost = cpu_seconds(quiz.proc.pid) - before
        if not answer_taken(quiz):
            raise SystemExit("the quiz took no answer")
        return cost


def main():
    program = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/capital-quiz")
    report = Report()
    for length, paste in CASES:
        at_end = paste_cost(program, length, paste, False)
        at_start = paste_cost(program, length, paste, True)
        ratio = at_start / at_end if at_end > 0 else float("inf")
        report.add(f"CPU of a {paste:,}-letter paste into a {length:,}-letter answer, at its start",
                   f"{at_start * 1e3:,.1f} ms", f"at its end {at_end * 1e3:,.1f} ms ({ratio:.1f}x)",
                   "paste_start_to_end", ratio)
    report.print()
    return report.status()


if __name__ == "__main__":
    sys.exit(main())
