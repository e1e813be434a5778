#!/usr/bin/env python3
"""Typing at the answer line, side by side with the line editors a terminal user meets every day:
bash's `read -e` (GNU readline), python3's input() with readline, zsh's `vared` and fish's `read`.

Each editor runs on a pseudo-terminal of its own (80x25) with the same workload: wait for the
prompt; type 60 letters one at a time, each after the previous echo; 10 Left, 5 Backspace (in the
middle of the line), Home, End, Enter. Home and End are the keys' own sequences for the quiz and
Ctrl+A, Ctrl+E for the peers (fish's and zsh's bare set-ups bind no Home sequence). The editors run
side by side and take turns key by key, so that they all meet the same load on the machine; 9
repetitions, the order rotated each time. One table: each figure per editor and the quiz's ratio to
the best peer; then the quiz's figures against their targets (harness/targets.py).

- latency: from the key's write on the terminal's other side to the first byte of its echo, over
  the 77 editing keys of every repetition (median and 95th percentile);
- CPU per key: the editor's run time (/proc/PID/task/*/schedstat) over the 77 keys;
- system calls per key: counted by `strace -f -c` attached after the prompt, over the 77 keys, in
  a pass of its own (tracing slows every call);
- bytes per key: what the terminal received from the first key to Enter's line end, over the 78
  keys; Backspace: the bytes after each of the five;
- context switches (voluntary and not) of all threads over 5 s waiting at the prompt;
- peak memory (VmHWM) before Enter; start-up: from the start to the prompt.

Missing peers are installed with apt-get when it can be run (zsh, fish); an editor still missing
is left out. Usage: scripts/measure_typing.py [path to capital-quiz] (default build/capital-quiz;
build it with -DCMAKE_BUILD_TYPE=Release; REPS=1 in the environment for a quick look). Takes
about a minute. Exits 1 when a target is missed.
"""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "tests", "e2e"))
from harness.bank import QUESTION  # noqa: E402
from harness.process import context_switches, cpu_seconds, peak_memory, switches_since  # noqa: E402
from harness.pty_program import PtyProgram  # noqa: E402
from harness.targets import Report  # noqa: E402

REPETITIONS = int(os.environ.get("REPS", 9))
IDLE_SECONDS = 5.0
COLUMNS, ROWS = 80, 25
PROMPT = "? "
# A key's echo is taken as complete when nothing more comes for this long.
ECHO_QUIET = 0.002
LEFT, BACKSPACE, ENTER = b"\x1b[D", b"\x7f", b"\r"
PEER_PACKAGES = {"zsh": "zsh", "fish": "fish"}


class Editor:
    def __init__(self, name, argv, marker=PROMPT.encode(), home=b"\x01", end=b"\x05"):
        self.name, self.argv, self.marker, self.home, self.end = name, argv, marker, home, end

    def editing_keys(self):
        letters = [bytes([ord("a") + i % 26]) for i in range(60)]
        return letters + [LEFT] * 10 + [BACKSPACE] * 5 + [self.home, self.end]


def install_missing_peers():
    missing = [package for command, package in PEER_PACKAGES.items() if not shutil.which(command)]
    if not missing or not shutil.which("apt-get") or os.geteuid() != 0:
        return
    print(f"installing {' '.join(missing)} ...", file=sys.stderr)
    subprocess.run(["apt-get", "install", "-y", "-q", "-o", "DPkg::Lock::Timeout=300", *missing],
                   env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)


def editors(program):
    quiz = Editor("capital-quiz", [program], QUESTION.encode(), b"\x1b[H", b"\x1b[F")
    peers = [
        Editor("bash read -e", ["bash", "--norc", "--noprofile", "-c", f'IFS= read -r -e -p "{PROMPT}" REPLY']),
        Editor("python3 input()", [sys.executable, "-c", f'import readline; input("{PROMPT}")']),
        Editor("zsh vared", ["zsh", "-f", "-c", f'vared -p "{PROMPT}" -c REPLY']),
        Editor("fish read", ["fish", "-c", f'read -P "{PROMPT}" REPLY']),
    ]
    return [quiz] + [peer for peer in peers if shutil.which(peer.argv[0])]


class Session(PtyProgram):
    """One editor on a pseudo-terminal of its own, from its start to its prompt."""

    def __init__(self, editor, home):
        super().__init__(editor.argv, ROWS, COLUMNS,
                         env={"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                              "XDG_DATA_HOME": os.path.join(home, ".local")})
        try:
            self.start_up = self.read_until(editor.marker) - self.started
            self.read(0.3)
        except BaseException:
            self.close()
            raise

    def key(self, key):
        """The time to the first byte of the key's echo, and all of the echo."""
        return self.answer(key, quiet=ECHO_QUIET, timeout=5.0)

    def enter(self):
        """Enter's bytes up to its line end."""
        start = len(self.output)
        self.key(ENTER)
        while b"\n" not in self.output[start:] and self.read_some(1.0):
            pass
        echo = bytes(self.output[start:])
        return echo[:echo.index(b"\n") + 1] if b"\n" in echo else echo


def timed_repetition(chosen, home, idle):
    """One repetition: every editor started (in the given order) and waiting at its prompt, then
    each key typed into each editor in turn, so that all meet the same load on the machine."""
    sessions = []
    try:
        for editor in chosen:
            sessions.append(Session(editor, home))
        figures = [{"start_up": session.start_up, "latencies": [], "echoes": []} for session in sessions]
        if idle:
            before = [context_switches(session.proc.pid) for session in sessions]
            time.sleep(IDLE_SECONDS)
            for figure, session, counts in zip(figures, sessions, before):
                figure["idle_switches"] = switches_since(counts, session.proc.pid)
        cpu = [cpu_seconds(session.proc.pid) for session in sessions]
        keys = [editor.editing_keys() for editor in chosen]
        for i in range(len(keys[0])):
            for editor_keys, session, figure in zip(keys, sessions, figures):
                latency, echo = session.key(editor_keys[i])
                figure["latencies"].append(latency)
                figure["echoes"].append(echo)
        for editor_keys, session, figure, cpu_before in zip(keys, sessions, figures, cpu):
            echoes = figure.pop("echoes")
            figure["cpu_per_key"] = (cpu_seconds(session.proc.pid) - cpu_before) / len(echoes)
            figure["memory"] = peak_memory(session.proc.pid)
            enter = session.enter()
            figure["bytes_per_key"] = (sum(map(len, echoes)) + len(enter)) / (len(echoes) + 1)
            backspaces = [echo for key, echo in zip(editor_keys, echoes) if key == BACKSPACE]
            figure["backspace"] = statistics.mean(map(len, backspaces))
        return {editor.name: figure for editor, figure in zip(chosen, figures)}
    finally:
        for session in sessions:
            session.close()


def syscalls_per_key(editor, home):
    """System calls over the editing keys, with strace attached to every thread once the prompt is
    there."""
    session = Session(editor, home)
    with tempfile.NamedTemporaryFile("r", suffix=".strace") as counts:
        tracer = subprocess.Popen(["strace", "-f", "-c", "-U", "calls,name", "-o", counts.name,
                                   "-p", str(session.proc.pid)], stderr=subprocess.PIPE, text=True)
        try:
            tracer.stderr.readline()  # "Process N attached (with M threads)"
            keys = editor.editing_keys()
            for key in keys:
                session.key(key)
            tracer.send_signal(signal.SIGINT)
            tracer.wait()
        finally:
            if tracer.poll() is None:
                tracer.kill()
                tracer.wait()
            session.close()
        total = next(line for line in counts.read().splitlines() if line.endswith(" total"))
        return int(total.split()[0]) / len(keys)


def percentile(samples, fraction):
    ordered = sorted(samples)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def measure(program):
    chosen = editors(program)
    results = {editor.name: [] for editor in chosen}
    with tempfile.TemporaryDirectory() as home:
        for repetition in range(REPETITIONS):
            turn = repetition % len(chosen)
            figures = timed_repetition(chosen[turn:] + chosen[:turn], home, idle=repetition == 0)
            for name, figure in figures.items():
                results[name].append(figure)
        calls = {editor.name: syscalls_per_key(editor, home) if shutil.which("strace") else None
                 for editor in chosen}
    table = {}
    for name, runs in results.items():
        latencies = [sample for run in runs for sample in run["latencies"]]
        middle = lambda key: statistics.median(run[key] for run in runs)  # noqa: E731
        table[name] = {
            "latency_median": statistics.median(latencies) * 1e6,
            "latency_p95": percentile(latencies, 0.95) * 1e6,
            "cpu": middle("cpu_per_key") * 1e6,
            "syscalls": calls[name],
            "bytes": middle("bytes_per_key"),
            "backspace": middle("backspace"),
            "idle": runs[0]["idle_switches"],
            "memory": middle("memory") / 2**20,
            "start_up": middle("start_up") * 1e3,
        }
    return [editor.name for editor in chosen], table


ROWS_SHOWN = [
    ("key-to-echo latency, median (µs)", "latency_median", "{:.0f}"),
    ("key-to-echo latency, p95 (µs)", "latency_p95", "{:.0f}"),
    ("CPU per key (µs)", "cpu", "{:.1f}"),
    ("system calls per editing key", "syscalls", "{:.1f}"),
    ("bytes written per key", "bytes", "{:.2f}"),
    ("Backspace in mid-line (bytes)", "backspace", "{:.0f}"),
    (f"context switches over {IDLE_SECONDS:.0f} s idle", "idle", "{:.0f}"),
    ("peak memory (MiB)", "memory", "{:.1f}"),
    ("start-up to the prompt (ms)", "start_up", "{:.2f}"),
]
# The quiz's figures held to a bound of their own (their rows of TARGETS), and those held to the
# best peer's.
OWN_TARGETS = {"syscalls": "syscalls_per_key", "bytes": "bytes_per_key", "backspace": "backspace_bytes",
               "idle": "idle_switches"}
BESIDE_THE_BEST_PEER = ("latency_median", "latency_p95", "cpu", "memory", "start_up")


def ratio(ours, best):
    if best is None or ours is None:
        return "n/a"
    if best == 0:
        return "= 0" if ours == 0 else "> 0"
    return f"{ours / best:.2f} ×"


def best_peer(table, peers, key):
    """The peers' best (least) figure, or None where none was measured."""
    return min((table[peer][key] for peer in peers if table[peer][key] is not None), default=None)


def print_table(names, table):
    quiz, peers = names[0], names[1:]
    print("| per key | " + " | ".join(names) + " | quiz / best peer |")
    print("|---" * (len(names) + 2) + "|")
    for label, key, form in ROWS_SHOWN:
        cells = ["n/a" if table[name][key] is None else form.format(table[name][key]) for name in names]
        print(f"| {label} | " + " | ".join(cells) + f" | {ratio(table[quiz][key], best_peer(table, peers, key))} |")


def add_figures(report, names, table):
    """The quiz's figures against their targets: a bound of their own, or the best peer's figure."""
    ours, peers = table[names[0]], names[1:]
    for label, key, form in ROWS_SHOWN:
        shown = "n/a" if ours[key] is None else form.format(ours[key])
        if key in OWN_TARGETS:
            report.add(label, shown, "", OWN_TARGETS[key], ours[key])
        elif key in BESIDE_THE_BEST_PEER and (best := best_peer(table, peers, key)) is not None:
            report.add(label, shown, f"best peer {form.format(best)} ({ours[key] / best:.2f}x)", "to_best_peer",
                       ours[key] / best)


def main():
    program = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/capital-quiz")
    install_missing_peers()
    names, table = measure(program)
    print_table(names, table)
    print()
    report = Report()
    add_figures(report, names, table)
    report.print()
    return report.status()


if __name__ == "__main__":
    sys.exit(main())
