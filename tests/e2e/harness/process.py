"""A process's figures: what the kernel counts for it while it runs (/proc/PID), and what GNU time
reports of a whole run; and the time from a start to the first output.

A thread that ends while its figures are read is left out of them, as one that starts meanwhile is
counted from then on.
"""
import os
import subprocess
import time


def per_thread(pid, reader):
    """reader(the thread's /proc folder) for each of the process's threads, by thread id."""
    figures = {}
    tasks = f"/proc/{pid}/task"
    for tid in os.listdir(tasks):
        try:
            figures[tid] = reader(f"{tasks}/{tid}")
        except OSError:
            pass
    return figures


def status_fields(folder):
    """The fields of a process's or thread's status file, by name, as text."""
    with open(f"{folder}/status") as status:
        return dict(line.split(":", 1) for line in status)


def cpu_seconds(pid):
    """CPU time of all the process's threads, to the nanosecond (schedstat; the clock ticks of
    /proc/PID/stat are 10 ms, too coarse for a wait of seconds)."""
    def run_ns(task):
        with open(f"{task}/schedstat") as schedstat:
            return int(schedstat.read().split()[0])
    return sum(per_thread(pid, run_ns).values()) / 1e9


def wakeups(pid):
    """The times the process's threads went to sleep and were woken again (their voluntary
    context switches), summed."""
    return sum(per_thread(pid, lambda task: int(status_fields(task)["voluntary_ctxt_switches"])).values())


def context_switches(pid):
    """Each thread's context switches, voluntary and not, by thread id."""
    def switches(task):
        fields = status_fields(task)
        return int(fields["voluntary_ctxt_switches"]) + int(fields["nonvoluntary_ctxt_switches"])
    return per_thread(pid, switches)


def switches_since(before, pid):
    """The context switches since `before` (context_switches' figures then)."""
    return sum(count - before.get(tid, 0) for tid, count in context_switches(pid).items())


def peak_memory(pid):
    """The process's peak resident memory so far, in bytes (VmHWM)."""
    return int(status_fields(f"/proc/{pid}")["VmHWM"].split()[0]) * 1024


def io_counters(pid):
    """Write system calls and bytes written so far by the process, as the kernel counts them."""
    with open(f"/proc/{pid}/io") as f:
        fields = dict(line.split(": ") for line in f.read().splitlines())
    return int(fields["syscw"]), int(fields["wchar"])


def stat_fields(pid):
    """The fields of /proc/PID/stat after the command's name, which may hold blanks: the state is
    the first, user and system clock ticks the 12th and 13th."""
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()


def stopped(pid):
    return stat_fields(pid)[0] == "T"


def clock_ticks(pid):
    """User and system clock ticks of the process so far (all its threads)."""
    fields = stat_fields(pid)
    return int(fields[11]) + int(fields[12])


def run_with_peak_memory(argv, **options):
    """Runs the command to its end under GNU time, which reports the command's own peak resident
    memory; returns the finished run (subprocess.run's, with `options`), the command's exit status
    and its peak in KiB."""
    run = subprocess.run(["/usr/bin/time", "-f", "%x %M", *argv], stderr=subprocess.PIPE, **options)
    status, peak_kib = map(int, run.stderr.split()[-2:])
    return run, status, peak_kib


def first_output_seconds(argv):
    """Seconds from the start until the first byte of output (or the end, for a program that
    writes nothing)."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    proc.stdout.read(1)
    elapsed = time.perf_counter() - start
    proc.kill()
    proc.wait()
    proc.stdout.close()
    proc.stdin.close()
    return elapsed
