#!/usr/bin/env python3
"""Measures the Windows build under Wine: the CPU its two waits for keys cost, and its start.

  CPU while waiting       the program in Wine's console (a tmux pane, 80x25): the clock ticks
                          (/proc/PID/stat, user and system) of the program's Wine process over
                          3 s at the answer line and 3 s at "Press a key to play again"
  start to first output   redirected, against a trivial .exe built with the same compiler and
                          flags

One Wine server serves every run (in the build's prefix, as for the tests), so that no run pays
for starting one.

Usage: scripts/measure_windows.py [Windows build dir]   (default: build-windows)
Exits 1 when a target (harness/targets.py) is missed.
"""
import os
import shlex
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "tests", "e2e"))
from harness.process import clock_ticks, first_output_seconds  # noqa: E402
from harness.targets import Report  # noqa: E402
from harness.terminal import Terminal  # noqa: E402

WAIT_SECONDS = 3.0
STARTS = 21
TRIVIAL_SOURCE = '#include <stdio.h>\nint main(void) { return puts("x") < 0; }\n'
COMPILER = "x86_64-w64-mingw32-gcc-posix"
WINE_SERVER = os.path.join(ROOT, "tests", "windows", "wine_server.sh")


def ticks_while_idle(pid):
    time.sleep(0.5)  # the last key's work is done
    before = clock_ticks(pid)
    time.sleep(WAIT_SECONDS)
    return clock_ticks(pid) - before


def waits(program):
    """Clock ticks over WAIT_SECONDS at the answer line and at the replay wait."""
    with Terminal(shlex.join(["wine", program])) as pane:
        try:
            pane.wait_for(lambda rows: "?" in rows, timeout=60, what="the first answer line")
            pid = pane.pid()
            answer = ticks_while_idle(pid)
            number = 1
            while True:  # empty answers to the end of the round
                pane.send("Enter")
                number += 1
                rows = pane.wait_for(lambda rows: any(r.startswith(f" {number} of") for r in rows)
                                     or "Press a key to play again" in rows, what="the next question")
                if "Press a key to play again" in rows:
                    break
            replay = ticks_while_idle(pid)
        finally:
            pid = pane.pid()
            if pid is not None:  # Wine does not tell a program that its terminal has gone
                os.kill(pid, signal.SIGKILL)
                pane.exit_status()
    return answer, replay


def trivial_program(directory):
    source = os.path.join(directory, "trivial.c")
    with open(source, "w") as f:
        f.write(TRIVIAL_SOURCE)
    program = os.path.join(directory, "trivial.exe")
    subprocess.run([COMPILER, "-O2", "-static", source, "-o", program], check=True)
    return program


def measure(build):
    """The figures, as a dict: answer_ticks, replay_ticks, start_ms, trivial_ms."""
    program = os.path.join(os.path.abspath(build), "capital-quiz.exe")
    os.environ.update(WINEPREFIX=os.path.join(os.path.abspath(build), "wine-prefix"), WINEDEBUG="-all",
                      WINEDLLOVERRIDES="mscoree,mshtml=")
    subprocess.run(["sh", WINE_SERVER, "start"], check=True)
    try:
        # The console first: in a new prefix, once the trivial .exe below has been killed at its
        # first output a few times, Wine's console never signals its input handle again.
        answer, replay = waits(program)
        with tempfile.TemporaryDirectory() as directory:
            trivial = trivial_program(directory)
            start = statistics.median(first_output_seconds(["wine", program]) for _ in range(STARTS))
            baseline = statistics.median(first_output_seconds(["wine", trivial]) for _ in range(STARTS))
    finally:
        subprocess.run(["sh", WINE_SERVER, "stop"], check=True)
    return {"answer_ticks": answer, "replay_ticks": replay, "start_ms": start * 1e3, "trivial_ms": baseline * 1e3}


def add_figures(report, m):
    for figure, ticks in (("Windows, CPU waiting in the answer line", m["answer_ticks"]),
                          ("Windows, CPU waiting at the replay prompt", m["replay_ticks"])):
        report.add(figure, f"{ticks} clock ticks in {WAIT_SECONDS:.0f} s", "", "windows_wait_ticks", ticks)
    ratio = m["start_ms"] / m["trivial_ms"]
    report.add("Windows, start to first output", f"{m['start_ms']:.2f} ms",
               f"trivial .exe {m['trivial_ms']:.2f} ms ({ratio:.2f}x)", "windows_start_to_trivial", ratio)


def main():
    report = Report()
    add_figures(report, measure(sys.argv[1] if len(sys.argv) > 1 else "build-windows"))
    report.print()
    return report.status()


if __name__ == "__main__":
    sys.exit(main())
