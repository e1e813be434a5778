"""The built program started in a real terminal (tmux) in unusual ways: with standard streams
closed, on a terminal that is not its own, under limits that leave no room for its signal
handling. Whatever happens, it never leaves the terminal raw."""
import os
import signal
import sys
import time
import unittest

from harness.bank import QUESTION
from harness.terminal import Terminal, wait_until

PROGRAM = None


class ClosedStreams(unittest.TestCase):
    def test_closed_input_fails_as_a_closed_stream(self):
        # Standard input must not become one of the program's own pipes, which it would read
        # for answers, swallowing its signals: reading it fails, as reading a closed one does.
        with Terminal(f"{PROGRAM} <&-") as t:
            self.assertEqual(t.exit_status(), 1)
            t.wait_for_text("capital-quiz: read error: Bad file descriptor")
            self.assertEqual(t.settings_now(), t.settings_before())

    def test_closed_error_stream_is_held_by_dev_null(self):
        with Terminal(f"{PROGRAM} 2>&-") as t:
            t.wait_for_text(QUESTION)
            self.assertEqual(os.readlink(f"/proc/{t.pid()}/fd/2"), "/dev/null")
            t.send("C-c")
            self.assertEqual(t.exit_status(), 130)


class NotTheControllingTerminal(unittest.TestCase):
    def test_under_setsid_the_terminal_is_a_plain_stream(self):
        # Ctrl+C on this terminal reaches the shell's process group, not the program: the
        # program leaves the terminal's modes alone and takes the terminal's lines as answers.
        with Terminal(f"setsid {PROGRAM}") as t:
            t.wait_for_text(QUESTION)
            time.sleep(0.3)
            self.assertEqual(t.settings_now(), t.settings_before())
            t.type("Atlantis\r")  # never a capital, so the verdict always shows the right one
            t.wait_for_text("Correct answer is")
            os.kill(t.pid(), signal.SIGTERM)
            self.assertEqual(t.exit_status(), 143)
            self.assertEqual(t.settings_now(), t.settings_before())


class ResourceLimits(unittest.TestCase):
    # Too few descriptors for the signal handling, or an address space too small for a thread
    # with the usual stack: the program either says it cannot start, or runs with its endings
    # restoring the terminal.
    LIMITS = [("ulimit -n 6", "refuses"), ("ulimit -v 12000", "either")]

    def test_the_terminal_is_never_raw_without_a_way_back(self):
        for limit, expected in self.LIMITS:
            with self.subTest(limit), Terminal(f"({limit}; exec {PROGRAM})") as t:
                wait_until(lambda: t.ended() or t.settings_now() != t.settings_before(), "a start or an end")
                if t.ended():
                    self.assertEqual(t.exit_status(), 1)
                    t.wait_for_text("capital-quiz: cannot set up signal handling")
                else:
                    self.assertEqual(expected, "either", "started")
                    t.send("C-c")
                    self.assertEqual(t.exit_status(), 130)
                self.assertEqual(t.settings_now(), t.settings_before())


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
