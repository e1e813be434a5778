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
and a 50,000-letter answer with a 5,000-letter paste (which the quiz reads in several pieces). Usage: scripts/measure_paste.py [path to capital-quiz] (default build/capital-quiz; build it
with -DCMAKE_BUILD_TYPE=Release). Takes about a minute. Exits 1 when a paste at the start costs
more than TARGET_RATIO times the same paste at the end.
"""
import fcntl
import os
import select
import struct
import subprocess
import sys
import termios
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from bank import QUESTION  # noqa: E402

COLUMNS, ROWS = 80, 25
HOME = b"\x1b[H"
CASES = [(20000, 500), (10000, 500), (50000, 5000)]
# A paste at the start redraws the screen's worth of text after it at most once per read: it may
# cost a few times the same paste at the end, never a multiple of the answer's length.
TARGET_RATIO = 5.0
# The quiz is taken as idle once it has read all its input and written nothing for this long.
QUIET_SECONDS = 0.5
LIMIT_SECONDS = 600.0


class Quiz:
    def __init__(self, program):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        self.proc = subprocess.Popen(["setsid", "--ctty", program], stdin=self.slave, stdout=self.slave,
                                     stderr=self.slave, env=env)
        os.set_blocking(self.master, False)
        self.output = bytearray()
        while QUESTION.encode() not in self.output:
            self.pump(b"", 10.0)
        self.idle()

    def pump(self, pending, timeout):
        """Writes what the terminal takes of `pending` and reads what the quiz wrote; returns the
        bytes still to write."""
        readable, writable, _ = select.select([self.master], [self.master] if pending else [], [], timeout)
        if readable:
            self.output += os.read(self.master, 65536)
        if writable:
            try:
                pending = pending[os.write(self.master, pending[:4096]):]
            except BlockingIOError:
                pass
        return pending

    def unread_input(self):
        return struct.unpack("i", fcntl.ioctl(self.slave, termios.FIONREAD, b"\0\0\0\0"))[0]

    def send(self, data):
        deadline = time.monotonic() + LIMIT_SECONDS
        while data and time.monotonic() < deadline:
            data = self.pump(data, 1.0)
        if data:
            raise SystemExit("the quiz stopped taking keys")

    def idle(self):
        """Waits until the quiz has read everything and has neither written nor run for
        QUIET_SECONDS (it writes what it drew only once it waits for keys again)."""
        deadline = time.monotonic() + LIMIT_SECONDS
        quiet_since, cpu = time.monotonic(), self.cpu_seconds()
        while time.monotonic() < deadline:
            before = len(self.output)
            self.pump(b"", 0.05)
            if len(self.output) != before or self.unread_input() > 0 or self.cpu_seconds() != cpu:
                quiet_since, cpu = time.monotonic(), self.cpu_seconds()
            elif time.monotonic() - quiet_since >= QUIET_SECONDS:
                return
        raise SystemExit("the quiz did not become idle")

    def cpu_seconds(self):
        tasks = f"/proc/{self.proc.pid}/task"
        return sum(int(open(f"{tasks}/{tid}/schedstat").read().split()[0]) for tid in os.listdir(tasks)) / 1e9

    def answer_taken(self):
        """Enter, then the correct answer the quiz shows; the typed answer is wrong, so the verdict
        follows it."""
        start = len(self.output)
        self.send(b"\r")
        deadline = time.monotonic() + 30
        while b"Correct answer is" not in self.output[start:] and time.monotonic() < deadline:
            self.pump(b"", 0.5)
        return b"Incorrect" in self.output[start:]

    def close(self):
        self.proc.kill()
        self.proc.wait()
        os.close(self.master)
        os.close(self.slave)


def letters(count, first):
    return bytes(ord("a") + (first + i) % 26 for i in range(count))


def paste_cost(program, length, paste, at_start):
    """CPU seconds of the paste (with the Home before it) into an answer of `length` letters."""
    quiz = Quiz(program)
    try:
        quiz.send(letters(length, 0))
        quiz.idle()
        before = quiz.cpu_seconds()
        quiz.send((HOME if at_start else b"") + letters(paste, 7))
        quiz.idle()
        cost = quiz.cpu_seconds() - before
        if not quiz.answer_taken():
            raise SystemExit("the quiz took no answer")
        return cost
    finally:
        quiz.close()


def main():
    program = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/capital-quiz")
    print("| answer | paste | CPU, paste at the end (ms) | CPU, Home and paste at the start (ms) | start / end |")
    print("|---|---|---|---|---|")
    met = True
    for length, paste in CASES:
        at_end = paste_cost(program, length, paste, False)
        at_start = paste_cost(program, length, paste, True)
        ratio = at_start / at_end if at_end > 0 else float("inf")
        met = met and ratio <= TARGET_RATIO
        print(f"| {length:,} letters | {paste} letters | {at_end * 1e3:,.1f} | {at_start * 1e3:,.1f} | {ratio:.1f} × |")
    print()
    print(f"{'met   ' if met else 'MISSED'} a paste at the start costs at most {TARGET_RATIO:.0f} × one at the end")
    sys.exit(0 if met else 1)


if __name__ == "__main__":
    main()
