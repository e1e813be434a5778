"""A real terminal (a tmux pane of a chosen size), finding the quiz's questions on its screen,
playing a round key by key, and waiting.

Keys are typed with send-keys and the screen is read with capture-pane, scroll-back included.
Every session gets its own tmux server socket, so tests never meet each other's sessions.
"""
import os
import re
import shlex
import shutil
import subprocess
import tempfile
import time

from .bank import CAPITALS, QUESTION
from .pty_program import TERMINAL_ENVIRONMENT

# The tmux names of the keys the tests press; anything else is typed as it stands.
KEY_NAMES = {"BSpace", "Home", "End", "DC", "Left", "Right", "Up", "Down", "Escape", "Tab", "Enter"}

# The end of a round: the prompt that waits for the key to play the next one.
REPLAY = "Press a key to play again"


def wait_until(predicate, what, timeout=10.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return
        time.sleep(0.01)
    raise AssertionError(f"timed out waiting for {what}")


def read_text(path):
    """A small file's text, without surrounding white space."""
    with open(path) as f:
        return f.read().strip()


def child_of(pid):
    """The process id of a child of the process, or None while it has none."""
    out = subprocess.run(["pgrep", "-P", str(pid)], capture_output=True, text=True).stdout.split()
    return int(out[0]) if out else None


def contains_run(rows, run):
    """Whether the rows hold the run of rows, in order and next to each other."""
    return any(rows[i:i + len(run)] == run for i in range(len(rows) - len(run) + 1))


def answer_row(rows, number):
    """The row of question `number`'s answer, under its header and question, or None while it is
    not shown."""
    for i in range(len(rows) - 2):
        if re.fullmatch(rf" {number} of \d+", rows[i]) and rows[i + 1].startswith(QUESTION):
            return i + 2
    return None


def prompt_row(rows, number):
    """The row of the empty answer prompt of question `number`, or None while it is not shown."""
    i = answer_row(rows, number)
    return i if i is not None and rows[i] == "?" else None


def type_answer(terminal, number, typed, shown=""):
    """Types question `number`'s answer key by key after what its row already `shown`, as a user
    does, each key once its predecessor shows; then Enter. The row is found anew for each key:
    after a resize the terminal may still be moving its rows."""
    for end in range(1, len(typed) + 1):
        terminal.type(typed[end - 1])
        echo = ("? " + shown + typed[:end]).rstrip()
        terminal.wait_for(lambda rows: (i := answer_row(rows, number)) is not None and rows[i] == echo,
                          what=repr(echo))
    terminal.send("Enter")


def play_round(terminal, answer, first=1, missed=()):
    """Answers the questions of a round from number `first` on with answer(number, country);
    returns the lines they should have left, from the first header to the replay prompt.
    `missed` holds the countries missed before."""
    lines, missed = [], list(missed)
    number, asked = first, first
    while number <= asked:
        country, asked, _ = terminal.wait_for_prompt(number)
        typed = answer(number, country)
        type_answer(terminal, number, typed)
        lines += [f" {number} of {asked}", QUESTION + country, ("? " + typed).rstrip()]
        if typed == CAPITALS[country]:
            lines.append("Correct!")
        else:
            lines += ["Incorrect", "Correct answer is " + CAPITALS[country]]
            missed.append(country)
        number += 1
    lines += ["Study round over!", f" {asked - len(missed)}of {asked}correct.", "Missed:"]
    lines += [f"{country} , {CAPITALS[country]}" for country in missed]
    lines.append(REPLAY)
    terminal.wait_for_text(REPLAY)
    return lines


class Terminal:
    def __init__(self, command, width=80, height=25, env=None):
        # The tmux server's socket and the files the pane's shell writes, in a folder of their own.
        self.folder = tempfile.mkdtemp(prefix="cq-terminal-")
        self.socket = os.path.join(self.folder, "tmux")
        self.name = "quiz"
        self.status_file = os.path.join(self.folder, "status")
        self.settings_file = os.path.join(self.folder, "settings-before")
        exports = " ".join(f"{k}={shlex.quote(v)}" for k, v in {**TERMINAL_ENVIRONMENT, **(env or {})}.items())
        # The shell stays after the program ends, so its exit status and the terminal's settings
        # can still be read.
        inner = (f"trap : INT QUIT TERM HUP; export {exports}; stty -g > {self.settings_file}; {command}; "
                 f"echo $? > {self.status_file}; exec sleep 600")
        self._tmux("new-session", "-d", "-s", self.name, "-x", str(width), "-y", str(height),
                   "sh", "-c", inner)
        self._tmux("set-option", "-t", self.name, "history-limit", "5000")
        # The settings before are the yardstick of every check of the terminal's modes, and a key
        # sent before the shell has reached the command would meet the shell, not the program.
        wait_until(lambda: os.path.exists(self.settings_file) and read_text(self.settings_file) != "",
                   "the pane's shell to start")

    def _tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-S", self.socket, "-f", "/dev/null", *args],
                              check=check, capture_output=True, text=True)

    def send(self, *keys):
        """Sends tmux key names ("Enter", "C-c", "Up") or literal text."""
        for key in keys:
            self._tmux("send-keys", "-t", self.name, key)

    def press(self, *keys):
        """Presses keys by their tmux names (KEY_NAMES) and types any other text."""
        for key in keys:
            if key in KEY_NAMES:
                self.send(key)
            else:
                self.type(key)

    def type(self, text):
        self._tmux("send-keys", "-t", self.name, "-l", text)

    def paste(self, data):
        """Pastes the bytes into the pane in one go, as a terminal pastes from its clipboard."""
        with tempfile.NamedTemporaryFile(prefix="cq-paste-") as f:
            f.write(data)
            f.flush()
            self._tmux("load-buffer", f.name)
        self._tmux("paste-buffer", "-d", "-t", self.name)

    def send_bytes(self, data):
        """Sends the bytes as they are, escape sequences and all, as a terminal would send them."""
        self._tmux("send-keys", "-t", self.name, "-H", *[f"{b:02x}" for b in data])

    def screen(self):
        """The visible rows, trailing spaces removed."""
        out = self._tmux("capture-pane", "-t", self.name, "-p").stdout
        return [line.rstrip() for line in out.split("\n")][:self.height()]

    def history(self):
        """Scroll-back and visible rows together."""
        out = self._tmux("capture-pane", "-t", self.name, "-p", "-S", "-").stdout
        return [line.rstrip() for line in out.rstrip("\n").split("\n")]

    def height(self):
        return int(self._tmux("display-message", "-t", self.name, "-p", "#{pane_height}").stdout)

    def cursor(self):
        """(column, row), 1-based."""
        x, y = self._tmux("display-message", "-t", self.name, "-p", "#{cursor_x} #{cursor_y}").stdout.split()
        return int(x) + 1, int(y) + 1

    def cursor_visible(self):
        flag = self._tmux("display-message", "-t", self.name, "-p", "#{cursor_flag}").stdout.strip()
        return flag == "1"

    def resize(self, width, height):
        self._tmux("resize-window", "-t", self.name, "-x", str(width), "-y", str(height))

    def pid(self):
        """The program's process id (the child of the pane's shell), or None once it has ended."""
        return child_of(self._tmux("display-message", "-t", self.name, "-p", "#{pane_pid}").stdout.strip())

    def wait_for(self, predicate, timeout=10.0, what="the screen"):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            rows = self.screen()
            if predicate(rows):
                return rows
            time.sleep(0.02)
        raise AssertionError(f"timed out waiting for {what}; screen was:\n" + "\n".join(self.screen()))

    def wait_for_text(self, text, timeout=10.0):
        return self.wait_for(lambda rows: any(text in row for row in rows), timeout, repr(text))

    def wait_for_prompt(self, number, timeout=10.0):
        """Waits for question `number` with its empty answer prompt; returns the country, the
        number of questions asked and the screen row (0-based) of the prompt."""
        rows = self.wait_for(lambda r: prompt_row(r, number) is not None, timeout, f"question {number}")
        i = prompt_row(rows, number)
        return rows[i - 1][len(QUESTION):], int(rows[i - 2].split(" of ")[1]), i

    def ended(self):
        """Whether the program has ended (the pane's shell has written its exit status)."""
        return os.path.exists(self.status_file) and read_text(self.status_file) != ""

    def exit_status(self, timeout=10.0):
        wait_until(self.ended, "the program to end", timeout)
        return int(read_text(self.status_file))

    def settings_before(self):
        return read_text(self.settings_file)

    def settings_now(self):
        """The pane's terminal settings, read through the pane's own tty."""
        return self.stty("-g")

    def tty(self):
        """The path of the pane's terminal device."""
        return self._tmux("display-message", "-t", self.name, "-p", "#{pane_tty}").stdout.strip()

    def stty(self, *args):
        """stty run on the pane's own tty ("-a" lists the settings by name)."""
        with open(self.tty()) as f:
            return subprocess.run(["stty", *args], stdin=f, capture_output=True, text=True).stdout.strip()

    def close(self):
        running = not self.ended()
        self._tmux("kill-server", check=False)
        if running:
            # The hang-up ends the program, and the pane's shell still writes its exit status.
            try:
                wait_until(self.ended, "the program to end at the hang-up", timeout=5.0)
            except AssertionError:
                pass
        shutil.rmtree(self.folder, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
