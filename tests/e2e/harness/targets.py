"""The targets of the measurements, in one table, and the report that sets figures beside them.

Each measurement script adds its figures to a Report, naming the row of TARGETS each must meet,
prints it and exits with its status: 1 when a target is missed. scripts/measure_all.py puts the
figures of several scripts in one Report. An end-to-end test that bounds one of these figures
takes the bound from here.
"""
import operator
from dataclasses import dataclass

COMPARISONS = {"<": operator.lt, "<=": operator.le, ">=": operator.ge, "==": operator.eq}


@dataclass(frozen=True)
class Target:
    compare: str  # how the figure must stand to the bound: "<", "<=", ">=" or "=="
    bound: float
    form: str = "{:g}"  # the bound as the target states it, in the figure's unit

    def met(self, value):
        """Whether the figure meets the target; one that could not be measured (None) does not."""
        return value is not None and COMPARISONS[self.compare](value, self.bound)

    def __str__(self):
        return f"{self.compare} {self.form.format(self.bound)}"


TARGETS = {
    # scripts/measure_redirected.py: answer lines through a pipe
    "questions_per_second": Target(">=", 200_000, "{:,}"),
    "start_to_true": Target("<", 5, "{:g}x /bin/true"),  # start to first output, to /bin/true's
    "peak_memory_mib": Target("<", 8, "{:g} MiB"),  # any input, 60,000 answers among them
    "memory_growth": Target("<", 1.1, "{:g}x (flat)"),  # peak memory on 60,000 answers to 6,000's
    # scripts/measure_key_wait.py: the quiz on a pseudo-terminal of its own, waiting for a key
    "wait_cpu_percent": Target("<", 1, "{:g} % of a core"),
    "wait_wakeups": Target("<=", 5),  # over 3 s of the wait
    "key_latency_ms": Target("<", 5, "{:g} ms"),  # median, a key's arrival to the program's answer
    # the worst lone Esc: held back for the rest of a sequence, then released well before the
    # 300 ms that a sequence cut by a slow link is waited for
    "lone_esc_ms": Target("<", 200, "{:g} ms"),
    # scripts/measure_terminal_output.py (tmux) and bench/terminal_bench
    "terminal_bytes_per_text_byte": Target("<=", 1.25, "{:g}x text"),
    "writes_beyond_keys": Target("<=", 1, "keys + {:g}"),  # a round's write calls, less its keys
    "idle_writes": Target("==", 0),
    # scripts/measure_typing.py: 60 letters, 10 Left, 5 Backspace, Home and End
    "syscalls_per_key": Target("<=", 4),
    "bytes_per_key": Target("<=", 2, "{:.1f}"),
    "backspace_bytes": Target("<=", 6),  # a Backspace inside the answer
    "idle_switches": Target("==", 0),  # context switches over 5 s at the prompt
    "to_best_peer": Target("<=", 1, "{:g}x the best peer"),  # latency, CPU, memory, start-up
    # scripts/measure_paste.py: the CPU of a paste at a long answer's start to one at its end. The
    # screen's worth of text after it is redrawn at most once per read: a few times the cost, never
    # a multiple of the answer's length.
    "paste_start_to_end": Target("<=", 5, "{:g}x at its end"),
    # scripts/measure_windows.py: the Windows build under Wine
    "windows_wait_ticks": Target("==", 0),  # clock ticks over 3 s waiting for a key
    "windows_start_to_trivial": Target("<", 5, "{:g}x trivial .exe"),
}


class Report:
    """Figures in one table: each with its value as shown, a baseline measured on the same machine
    where the machine's speed matters, and its target where it has one."""

    HEADER = ("figure", "value", "baseline (ratio)", "target", "")

    def __init__(self):
        self.rows = []
        self.missed = False

    def add(self, figure, shown, baseline="", target=None, value=None):
        """`target` names the row of TARGETS that `value` must meet."""
        if target is None:
            self.rows.append((figure, shown, baseline, "", ""))
            return
        met = TARGETS[target].met(value)
        self.rows.append((figure, shown, baseline, str(TARGETS[target]), "ok" if met else "MISSED"))
        self.missed = self.missed or not met

    def print(self):
        rows = [self.HEADER] + self.rows
        widths = [max(len(row[i]) for row in rows) for i in range(len(self.HEADER))]
        for row in rows:
            print("  ".join(cell.ljust(width) for cell, width in zip(row, widths)).rstrip())

    def status(self):
        """A script's exit status for the report: 1 when a target was missed."""
        return 1 if self.missed else 0
