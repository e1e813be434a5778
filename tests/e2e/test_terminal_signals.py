"""The built program in a real terminal (tmux, or a pseudo-terminal of its own), ended or suspended
by signals: the terminal must be left as the program found it, the shell's next line must start
below the quiz's text, and the shell must see the usual status."""
import os
import re
import signal
import sys
import tempfile
import time
import unittest

from harness.bank import QUESTION
from harness.pty_program import PtyProgram
from harness.terminal import Terminal, child_of, read_text, wait_until

PROGRAM = None


def by_signal(number):
    return (signal.Signals(number).name, lambda t: os.kill(t.pid(), number), 128 + number)


class SignalEndings(unittest.TestCase):
    # How the ending reaches the program, and the status the shell reports for it: the keys and
    # signals of a user, a crash, and every other signal whose default action ends a process.
    ENDINGS = [
        ("Ctrl+C", lambda t: t.send("C-c"), 130),
        ("Ctrl+\\", lambda t: t.send("C-\\"), 131),
        ("SIGTERM", lambda t: os.kill(t.pid(), signal.SIGTERM), 143),
        ("SIGHUP", lambda t: os.kill(t.pid(), signal.SIGHUP), 129),
        ("SIGSEGV", lambda t: os.kill(t.pid(), signal.SIGSEGV), 139),
    ] + [by_signal(s) for s in (signal.SIGXCPU, signal.SIGXFSZ, signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM,
                                signal.SIGVTALRM, signal.SIGPROF, signal.SIGTRAP, signal.SIGSYS, signal.SIGSTKFLT,
                                signal.SIGPWR, signal.SIGRTMIN, signal.SIGRTMAX)]

    def assert_restored_below(self, t, answer_line):
        """The terminal as it was, the answer line on its own (the shell's "Terminated" for one
        starts a line of its own), and the cursor at the start of a line below it."""
        self.assertEqual(t.settings_now(), t.settings_before())
        self.assertTrue(t.cursor_visible())
        rows = t.screen()
        self.assertIn(answer_line, rows)
        column, row = t.cursor()
        self.assertEqual(column, 1)
        self.assertGreater(row, rows.index(answer_line) + 1)

    def test_each_ending_restores_the_terminal(self):
        for name, end, status in self.ENDINGS:
            with self.subTest(name), Terminal(f"ulimit -c 0; {PROGRAM}") as t:
                t.wait_for_text(QUESTION)
                # The wait for an answer runs in raw mode, so there is something to restore.
                self.assertNotEqual(t.settings_now(), t.settings_before())
                t.type("Li")
                t.wait_for_text("? Li")
                end(t)
                self.assertEqual(t.exit_status(), status)
                self.assert_restored_below(t, "? Li")

    def test_an_answer_on_the_bottom_row_is_scrolled_up_for_the_shell(self):
        with Terminal(PROGRAM, height=3) as t:
            t.wait_for(lambda rows: rows[2] == "?")
            t.type("Li")
            t.wait_for_text("? Li")
            t.send("C-c")
            self.assertEqual(t.exit_status(), 130)
            self.assertEqual(t.screen()[1:], ["? Li", ""])
            self.assert_restored_below(t, "? Li")

    def test_on_a_one_row_terminal_the_unfinished_line_is_ended(self):
        # One row high, the quiz writes plain lines with no screen of its own.
        with Terminal(PROGRAM, height=1) as t:
            t.wait_for_text("?")
            t.type("Li")
            t.wait_for_text("? Li")
            t.send("C-c")
            self.assertEqual(t.exit_status(), 130)
            self.assertEqual(t.screen(), [""])
            self.assertEqual(t.history()[-1], "? Li")
            self.assertEqual(t.cursor(), (1, 1))

    def test_a_file_size_limit_restores_the_terminal(self):
        # The transcript goes to a file the system lets grow to 512 bytes; the write past that
        # raises SIGXFSZ while the keyboard is in raw mode.
        with tempfile.NamedTemporaryFile() as transcript, \
                Terminal(f"ulimit -c 0; ulimit -f 1; {PROGRAM} > {transcript.name}") as t:
            wait_until(lambda: t.settings_now() != t.settings_before(), "raw mode")
            for _ in range(40):
                t.type("Lima\r")
            self.assertEqual(t.exit_status(), 128 + signal.SIGXFSZ)
            self.assertEqual(t.settings_now(), t.settings_before())


class BlockedWrite(unittest.TestCase):
    def test_an_ending_during_a_blocked_write_leaves_no_scroll_region(self):
        # A long answer on a grown window, then a key whose redraw scrolls part of the screen
        # while the terminal reads nothing: the program is blocked in that write when SIGINT
        # comes, and the terminal reads again only afterwards.
        pty = PtyProgram(PROGRAM, 25, 80)
        try:
            pty.read_until(QUESTION.encode())
            pty.resize(50, 80)
            pty.type(b"x" * 15000)
            pty.read(0.5)
            pty.write(b"\x1b[H")
            time.sleep(0.3)
            pty.write(b"a")
            time.sleep(1.0)
            pty.proc.send_signal(signal.SIGINT)
            time.sleep(0.5)
            pty.read(1.0)
            self.assertEqual(pty.proc.wait(timeout=10), -signal.SIGINT)
            regions = re.findall(rb"\x1b\[[0-9;]*r", bytes(pty.output))
            self.assertIn(b"\x1b[1;25r", regions)
            self.assertEqual(regions[-1], b"\x1b[r")
            self.assertEqual(pty.settings(), pty.before)
        finally:
            pty.close()


class LostTerminal(unittest.TestCase):
    def test_a_terminal_closed_without_a_hangup_signal_ends_the_program(self):
        # The program ignores SIGHUP from its start (as under nohup), so closing the other side
        # of its terminal sends none it sees: it learns of it only from its reads.
        with PtyProgram(["env", "--ignore-signal=HUP", PROGRAM]) as program:
            program.read_until(QUESTION.encode())
            program.hang_up()
            self.assertEqual(program.proc.wait(timeout=5), -signal.SIGHUP)


class Suspension(unittest.TestCase):
    def test_ctrl_z_restores_the_terminal_and_fg_brings_raw_mode_back(self):
        # A shell with job control, which leaves the tty as the stopped program left it.
        with tempfile.NamedTemporaryFile(prefix="cq-stopped-") as stopped, \
                Terminal(f"dash -ic '{PROGRAM}; stty -g > {stopped.name}; fg'") as t:
            t.wait_for_text(QUESTION)
            raw = t.settings_now()
            program = child_of(t.pid())
            t.send("C-z")
            wait_until(lambda: read_text(stopped.name), "the stop")
            self.assertEqual(read_text(stopped.name), t.settings_before())
            self.assertTrue(t.cursor_visible())
            wait_until(lambda: t.settings_now() == raw, "raw mode after fg")
            os.kill(program, signal.SIGTERM)
            self.assertEqual(t.exit_status(), 143)
            self.assertEqual(t.settings_now(), t.settings_before())

    def test_ctrl_z_without_job_control_goes_on_in_raw_mode(self):
        # The plain shell's process group is orphaned: the stop is dropped, the program goes on.
        with Terminal(PROGRAM) as t:
            t.wait_for_text(QUESTION)
            raw = t.settings_now()
            t.send("C-z")
            time.sleep(0.3)
            self.assertEqual(t.settings_now(), raw)
            t.send("C-c")
            self.assertEqual(t.exit_status(), 130)
            self.assertEqual(t.settings_now(), t.settings_before())


def ctrl_z_then_bg_with_fg_typed_ahead(t, program):
    # The shell sleeps after `bg`, so `fg` waits in the terminal's input while the program
    # runs in the background; bash sends no SIGCONT to a job that is running.
    t.send("C-z")
    t.wait_for_text("Stopped")
    t.type("bg; sleep 3\r")
    t.type("fg\r")


def tstp_then_cont_then_fg(t, program):
    os.kill(program, signal.SIGTSTP)
    t.wait_for_text("Stopped")
    os.kill(program, signal.SIGCONT)


class JobControl(unittest.TestCase):
    # The shell, how the program goes to the background and back, and whether `fg` is still to be
    # typed. Back in the foreground the program must be in raw mode with its screen drawn anew,
    # after a single `fg`; in the background it must leave the screen to the shell.
    WAYS = [
        ("bash", ctrl_z_then_bg_with_fg_typed_ahead, False),
        ("dash", tstp_then_cont_then_fg, True),
    ]

    def test_back_in_the_foreground_the_program_has_the_terminal_again(self):
        for shell, to_background, type_fg in self.WAYS:
            with self.subTest(f"{shell}: {to_background.__name__}"), Terminal(f"{shell} -i") as t:
                time.sleep(0.3)
                t.type(f"{PROGRAM}\r")
                t.wait_for_text(QUESTION)
                raw = t.settings_now()
                program = child_of(t.pid())
                to_background(t, program)
                time.sleep(1.0)
                self.assertTrue(any("Stopped" in row for row in t.screen()), "drawn in the background")
                if type_fg:
                    t.type("fg\r")
                t.wait_for(lambda rows: not any("Stopped" in row for row in rows), what="the screen drawn anew")
                t.wait_for_text(QUESTION)
                wait_until(lambda: t.settings_now() == raw, "raw mode")
                os.kill(program, signal.SIGTERM)
                wait_until(lambda: t.settings_now() != raw, "the end")

    def test_a_window_resized_while_in_the_background_is_followed_in_the_foreground(self):
        # The resize reaches only the foreground job, the shell's sleep: the program learns the
        # new size when it has the terminal again. A window of one row is too small for the
        # quiz, which then draws nothing until the window is larger.
        with Terminal("bash -i") as t:
            time.sleep(0.3)
            t.type(f"{PROGRAM}\r")
            t.wait_for_text(QUESTION)
            program = child_of(t.pid())
            t.send("C-z")
            t.wait_for_text("Stopped")
            t.type("bg; sleep 2\r")
            time.sleep(0.5)
            t.resize(80, 1)
            t.type("fg\r")
            time.sleep(2.5)
            # fg's echo of the command ended with a line end, and the quiz drew nothing after it.
            self.assertEqual(t.screen(), [""])
            t.resize(80, 25)
            t.wait_for(lambda rows: "?" in rows, what="the quiz drawn again")
            os.kill(program, signal.SIGTERM)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
