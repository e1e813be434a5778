#!/usr/bin/env python3
"""Every measurement in one table: the whole-program scripts (redirected input, terminal output,
key waits) and the benchmarks (run with JSON output, median of three). For each figure it prints
the value, a baseline measured on the same machine where the machine's speed matters (with the
ratio to it), and the target where there is one (harness/targets.py). Benchmark times are CPU
times, so that other load on the machine does not stretch them.

Usage: scripts/measure_all.py [build dir] [Windows build dir]   (defaults: build, and
build-windows; configure them with -DCMAKE_BUILD_TYPE=Release, the first with Google Benchmark
installed, the second with cmake/mingw-w64.cmake). The Windows build is measured under Wine when it
is there. Takes a minute or two. Exits 1 when a target is missed.
"""
import json
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "tests", "e2e"))
from harness.targets import Report  # noqa: E402
import measure_key_wait  # noqa: E402
import measure_redirected  # noqa: E402
import measure_terminal_output  # noqa: E402
import measure_windows  # noqa: E402

MB = 1e6
SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def run_benchmarks(build, name):
    """The median of three runs of each benchmark in build/bench/name, by benchmark name."""
    run = subprocess.run([os.path.join(build, "bench", name), "--benchmark_format=json",
                          "--benchmark_repetitions=3", "--benchmark_report_aggregates_only=true"],
                         capture_output=True, text=True, check=True)
    return {b["run_name"]: b for b in json.loads(run.stdout)["benchmarks"] if b.get("aggregate_name") == "median"}


def cpu_ns(result):
    return result["cpu_time"] * SECONDS[result["time_unit"]] * 1e9


def whole_program(report, program):
    for script in (measure_redirected, measure_key_wait, measure_terminal_output):
        script.add_figures(report, script.measure(program))


def benchmarks(report, build):
    draws = run_benchmarks(build, "random_bench")
    draw, mt = cpu_ns(draws["BM_NextRandom"]), cpu_ns(draws["BM_StdMt19937"])
    report.add("nextRandom, per draw", f"{draw:.2f} ns", f"std::mt19937 {mt:.2f} ns ({draw / mt:.2f}x)")

    quiz = run_benchmarks(build, "quiz_bench")
    for weights in ("fresh", "played"):
        report.add(f"selectRound, {weights} weights", f"{cpu_ns(quiz['BM_SelectRound/' + weights]):.0f} ns")

    field = run_benchmarks(build, "input_field_bench")["BM_ReadInputField"]
    report.add("field reader, redirected input", f"{field['bytes_per_second'] / MB:.1f} MB/s")

    memory = run_benchmarks(build, "print_bench")
    screen = memory["BM_ConsoleWriteMemory/rows:25"]["bytes_per_second"]
    tall = memory["BM_ConsoleWriteMemory/rows:300"]["bytes_per_second"]
    report.add("consoleWrite, memory 80x25", f"{screen / MB:.2f} MB/s")
    report.add("consoleWrite, memory 80x300 buffer", f"{tall / MB:.2f} MB/s", f"80x25 ({tall / screen:.2f}x)")

    terminal = run_benchmarks(build, "terminal_bench")["BM_ConsoleWriteTerminal"]
    speed = terminal["bytes_per_second"]
    report.add("consoleWrite, terminal 80x25", f"{speed / MB:.2f} MB/s", f"memory 80x25 ({speed / screen:.2f}x)")
    per_text = terminal["terminal_bytes_per_text_byte"]
    report.add("terminal bytes per text byte", f"{per_text:.3f}", "", "terminal_bytes_per_text_byte", per_text)

    keys = run_benchmarks(build, "keys_bench")["BM_PollKeyFullRing/manual_time"]
    report.add("pollKey, full ring", f"{keys['per_key'] * 1e9:.1f} ns per key")


def windows(report, build):
    measure_windows.add_figures(report, measure_windows.measure(build))


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    windows_build = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else "build-windows")
    report = Report()
    whole_program(report, os.path.join(build, "capital-quiz"))
    benchmarks(report, build)
    if os.path.exists(os.path.join(windows_build, "capital-quiz.exe")) and shutil.which("wine"):
        windows(report, windows_build)
    report.print()
    return report.status()


if __name__ == "__main__":
    sys.exit(main())
