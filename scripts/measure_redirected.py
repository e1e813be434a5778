#!/usr/bin/env python3
"""Measures the quiz on redirected input and output against its targets (harness/targets.py):

  questions per second    on 60,000 answer lines
  peak memory             on 60,000 lines, and whether it stays flat from 6,000 to 60,000 lines,
                          that is over thousands of rounds
  start to first output   against starting /bin/true

Usage: scripts/measure_redirected.py [path to capital-quiz]   (default: build/capital-quiz)
Exits 1 when a target is missed.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "tests", "e2e"))
from harness.bank import CAPITALS, QUESTION  # noqa: E402
from harness.process import first_output_seconds, run_with_peak_memory  # noqa: E402
from harness.targets import Report  # noqa: E402

ANSWERS = list(CAPITALS.values())


def run_with_lines(program, count):
    """Time, questions asked and peak memory (KiB) for a run on `count` answer lines."""
    with tempfile.NamedTemporaryFile("w", delete=False) as answers:
        for i in range(count):
            answers.write(ANSWERS[i % len(ANSWERS)] + "\n")
    try:
        with open(answers.name, "rb") as source:
            start = time.perf_counter()
            run, _, peak_kib = run_with_peak_memory([program], stdin=source, stdout=subprocess.PIPE, check=True)
            elapsed = time.perf_counter() - start
    finally:
        os.unlink(answers.name)
    return elapsed, run.stdout.count(QUESTION.encode()), peak_kib


def measure(program):
    """The figures, as a dict: rate, questions, seconds, peak_mib, small_peak_mib, start_ms, true_ms."""
    seconds, questions, peak = min((run_with_lines(program, 60_000) for _ in range(3)), key=lambda r: r[0])
    _, _, small_peak = run_with_lines(program, 6_000)
    quiz = statistics.median(first_output_seconds([program]) for _ in range(21))
    true = statistics.median(first_output_seconds(["/bin/true"]) for _ in range(21))
    return {"rate": questions / seconds, "questions": questions, "seconds": seconds, "peak_mib": peak / 1024,
            "small_peak_mib": small_peak / 1024, "start_ms": quiz * 1e3, "true_ms": true * 1e3}


def add_figures(report, m):
    report.add("questions per second, redirected", f"{m['rate']:,.0f}",
               f"{m['questions']:,} questions in {m['seconds']:.3f} s", "questions_per_second", m["rate"])
    ratio = m["start_ms"] / m["true_ms"]
    report.add("start to first output", f"{m['start_ms']:.2f} ms", f"/bin/true {m['true_ms']:.2f} ms ({ratio:.2f}x)",
               "start_to_true", ratio)
    growth = m["peak_mib"] / m["small_peak_mib"]
    report.add("peak memory, 60,000 answers", f"{m['peak_mib']:.2f} MiB", "", "peak_memory_mib", m["peak_mib"])
    report.add("peak memory growth", f"{growth:.2f}x", f"6,000 answers {m['small_peak_mib']:.2f} MiB",
               "memory_growth", growth)


def main():
    report = Report()
    add_figures(report, measure(os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/capital-quiz")))
    report.print()
    return report.status()


if __name__ == "__main__":
    sys.exit(main())
