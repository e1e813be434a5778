#!/usr/bin/env python3
"""Measures the two waits for keys at a terminal: the CPU and wake-ups they cost and how fast a
key ends them.

The program runs on a pseudo-terminal of its own (80x25). The script reads the program's CPU time
(/proc/PID/task/*/schedstat) and its wake-ups (the voluntary context switches in
/proc/PID/task/*/status) over a few seconds of waiting at the answer line, answers a round with
empty answers, and does the same at "Press a key to play again". It times a key from its arrival
on the terminal to the program's answer: a letter typed into the answer line to its echo, a lone
Esc (which clears the answer once the wait for the rest of a sequence is over) to the line
cleared, and the replay key to the next round's first output.

Usage: scripts/measure_key_wait.py [path to capital-quiz]   (default: build/capital-quiz)
Exits 1 when a target (harness/targets.py) is missed: the CPU share and the wake-ups of each wait,
and the median of each latency (printed with the worst of the samples).
"""
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "tests", "e2e"))
from harness.bank import QUESTION  # noqa: E402
from harness.process import cpu_seconds, wakeups  # noqa: E402
from harness.pty_program import PtyProgram  # noqa: E402
from harness.targets import Report  # noqa: E402

WAIT_SECONDS = 3.0
SAMPLES = 15


def idle(pid):
    """CPU share of one core and wake-ups over WAIT_SECONDS of waiting."""
    cpu, woken = cpu_seconds(pid), wakeups(pid)
    time.sleep(WAIT_SECONDS)
    return (cpu_seconds(pid) - cpu) / WAIT_SECONDS, wakeups(pid) - woken


def measure(program):
    """CPU shares (of one core) and wake-ups while waiting at the answer line and at the replay
    prompt, and the latency samples in seconds: the replay key to the next round, a typed key to
    its echo."""
    with PtyProgram(program) as quiz:
        replay, typing, escape = [], [], []
        replay_cpu = replay_wakeups = None
        quiz.read_until(QUESTION.encode())
        quiz.drain()
        answer_cpu, answer_wakeups = idle(quiz.proc.pid)
        for sample in range(SAMPLES):
            if sample > 0:
                quiz.read_until(QUESTION.encode())
            typing.append(quiz.key_latency(b"L", b"L"))
            escape.append(quiz.answer(b"\x1b")[0])  # takes the letter back
            for _ in range(12):  # every weight stays low: each round asks all twelve
                quiz.write(b"\r")
                quiz.read_until(b"Correct answer is")
            quiz.read_until(b"Press a key to play again")
            if replay_cpu is None:
                quiz.drain()
                replay_cpu, replay_wakeups = idle(quiz.proc.pid)
            # The header's leading blank is not sent: the cleared row already shows it.
            replay.append(quiz.key_latency(b"x", b"1 of"))
    return {"answer_cpu": answer_cpu, "replay_cpu": replay_cpu, "answer_wakeups": answer_wakeups,
            "replay_wakeups": replay_wakeups, "replay": replay, "typing": typing, "escape": escape}


def add_figures(report, m):
    for figure, share in (("CPU waiting in the answer line", m["answer_cpu"]),
                          ("CPU waiting at the replay prompt", m["replay_cpu"])):
        report.add(figure, f"{share * 100:.2f} % of a core", "", "wait_cpu_percent", share * 100)
    for figure, woken in (("wake-ups waiting in the answer line", m["answer_wakeups"]),
                          ("wake-ups waiting at the replay prompt", m["replay_wakeups"])):
        report.add(figure, f"{woken} in {WAIT_SECONDS:.0f} s", "", "wait_wakeups", woken)
    for figure, samples in (("typed key to its echo", m["typing"]), ("replay key to next round", m["replay"])):
        median = statistics.median(samples) * 1e3
        report.add(figure, f"{median:.2f} ms median, worst {max(samples) * 1e3:.2f}", "", "key_latency_ms", median)
    worst = max(m["escape"]) * 1e3
    report.add("lone Esc to the line cleared", f"{statistics.median(m['escape']) * 1e3:.1f} ms median, worst "
               f"{worst:.1f}", "", "lone_esc_ms", worst)


def main():
    report = Report()
    add_figures(report, measure(os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/capital-quiz")))
    report.print()
    return report.status()


if __name__ == "__main__":
    sys.exit(main())
