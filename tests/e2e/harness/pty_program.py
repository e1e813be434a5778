"""A program on a pseudo-terminal of its own, as in a terminal window: the terminal is its
controlling one, of any size (tmux stops at 10000 columns), and the caller is the window's side,
writing keys and reading all the program writes.

The tests and the measurements meet the program this way when they need what tmux hides: the
exact bytes it sends, the time a key takes to its answer, a terminal that hangs up.
"""
import fcntl
import os
import select
import struct
import subprocess
import termios
import time

# The environment a program runs in at a terminal: a UTF-8 locale and a common terminal type.
TERMINAL_ENVIRONMENT = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "TERM": "xterm-256color"}


class Pseudoterminal:
    """A pseudo-terminal pair: `slave` is the terminal a program uses, `master` the window's side.
    Both stay open until close(), so that the terminal's settings can be read whenever a test
    likes and the program's ending never makes a read on `master` fail."""

    def __init__(self, rows=None, columns=None):
        """A terminal of the given size; without one it keeps the size a new one has (0 by 0)."""
        self.master, self.slave = os.openpty()
        if rows is not None:
            self.resize(rows, columns)

    def resize(self, rows, columns):
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))

    def settings(self):
        """The terminal's settings as they are now (termios.tcgetattr's list)."""
        return termios.tcgetattr(self.slave)

    def close(self):
        for fd in (self.master, self.slave):
            if fd is not None:
                os.close(fd)
        self.master = self.slave = None

    def hang_up(self):
        """Closes the window's side, as closing a terminal window does."""
        os.close(self.master)
        self.master = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class PtyProgram(Pseudoterminal):
    """The program started on a pseudo-terminal that becomes its controlling terminal, with all its
    output kept in `output` and the reading in the caller's hands; `seen` is where the output not
    yet waited for starts."""

    def __init__(self, argv, rows=25, columns=80, env=None):
        """`argv` is the command, or a program's path alone. `env` adds to the terminal's
        environment; a variable given as None is left out."""
        super().__init__(rows, columns)
        self.before = self.settings()
        environment = {**os.environ, **TERMINAL_ENVIRONMENT, **(env or {})}
        command = [argv] if isinstance(argv, str) else list(argv)
        self.output = bytearray()
        self.seen = 0
        self.started = time.perf_counter()
        # setsid gives the program a session of its own with the terminal as its controlling one.
        # With no Python code to run in the child, the start is a quick vfork and exec, as start-up
        # times need; and setsid does not fork, since the child leads no process group.
        self.proc = subprocess.Popen(["setsid", "--ctty", *command], stdin=self.slave, stdout=self.slave,
                                     stderr=self.slave, env={k: v for k, v in environment.items() if v is not None})

    def write(self, data):
        os.write(self.master, data)

    def read_some(self, timeout):
        """Reads what the program has written, waiting up to `timeout` seconds for it to come;
        returns whether anything came."""
        if not select.select([self.master], [], [], timeout)[0]:
            return False
        self.output += os.read(self.master, 65536)
        return True

    def read(self, quiet=0.3):
        """Reads until the program has been silent for `quiet` seconds."""
        while self.read_some(quiet):
            pass

    def read_until(self, marker, timeout=10.0):
        """Reads until the marker shows in output not waited for before, and takes it as seen;
        returns the time it was read (time.perf_counter)."""
        deadline = time.monotonic() + timeout
        while (found := self.output.find(marker, self.seen)) < 0:
            if not self.read_some(max(0.0, deadline - time.monotonic())):
                raise AssertionError(f"timed out waiting for {marker!r}")
        self.seen = found + len(marker)
        return time.perf_counter()

    def drain(self):
        """Reads what the program writes until it is quiet, and takes it all as seen."""
        self.read(0.2)
        self.seen = len(self.output)

    def key_latency(self, key, marker, timeout=10.0):
        """Seconds from the key's write, once the program is quiet, to the marker in its answer."""
        self.drain()
        sent = time.perf_counter()
        self.write(key)
        return self.read_until(marker, timeout) - sent

    def answer(self, key, quiet=0.3, timeout=10.0):
        """Writes the key; returns the seconds to the first byte of the program's answer, and all
        the answer up to a pause of `quiet` seconds, which it takes as seen."""
        start = len(self.output)
        sent = time.perf_counter()
        self.write(key)
        if not self.read_some(timeout):
            raise AssertionError(f"no answer to {key!r} within {timeout} s")
        latency = time.perf_counter() - sent
        self.read(quiet)
        self.seen = len(self.output)
        return latency, bytes(self.output[start:])

    def type(self, keys, chunk=400):
        """Types in pieces the key ring holds, reading the echo meanwhile."""
        for start in range(0, len(keys), chunk):
            self.write(keys[start:start + chunk])
            self.read(0.05)

    def paste(self, data, timeout=600.0):
        """Writes the bytes as fast as the terminal takes them, as a terminal delivers a paste,
        reading what the program writes meanwhile: neither side waits for the other."""
        deadline = time.monotonic() + timeout
        os.set_blocking(self.master, False)
        try:
            while data:
                if time.monotonic() > deadline:
                    raise AssertionError("the program stopped taking keys")
                readable, writable, _ = select.select([self.master], [self.master], [], 1.0)
                if readable:
                    self.output += os.read(self.master, 65536)
                if writable:
                    data = data[self._write_some(data[:4096]):]
        finally:
            os.set_blocking(self.master, True)

    def _write_some(self, data):
        """How many of the bytes the terminal took without waiting."""
        try:
            return os.write(self.master, data)
        except BlockingIOError:
            return 0

    def unread_input(self):
        """How many of the bytes written to the program it has not read yet."""
        return struct.unpack("i", fcntl.ioctl(self.slave, termios.FIONREAD, b"\0\0\0\0"))[0]

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        super().close()
