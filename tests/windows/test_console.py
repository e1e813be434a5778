"""The Windows build in a real Windows console: Wine's, in a tmux pane. A round is typed, edited,
judged and replayed, and every ending Wine can bring about leaves the console's input mode as the
program found it.

Wine 8 does not pass every key on as Windows would (see the README): Home, End and Esc arrive as
keys that give nothing, so the answers here are edited with the keys that do arrive.

Usage: test_console.py PROGRAM PROBE, with CAPITAL_QUIZ_LAUNCHER naming the launcher (wine)."""
import os
import re
import shlex
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from bank import CAPITALS, QUESTION  # noqa: E402
from terminal import Terminal, contains_run  # noqa: E402

PROGRAM = None
PROBE = None
LAUNCHER = []


def windows_path(path):
    """The path as a Windows program sees it: Wine's drive Z: is the root directory."""
    return "Z:" + path.replace("/", "\\")


def repairs(c):
    """Ways of reaching a final answer: (keys, text shown, edit position) steps."""
    return [
        # a typo removed with Backspace
        [((c[:-1] + "x",), c[:-1] + "x", len(c)), (("BSpace",), c[:-1], len(c) - 1), ((c[-1],), c, len(c))],
        # the first letter forgotten, put in front and the cursor taken back to the end
        [((c[1:],), c[1:], len(c) - 1), (("Left",) * (len(c) - 1) + (c[0],), c, 1),
         (("Right",) * (len(c) - 1), c, len(c))],
        # two stray letters in front, deleted
        [(("xx" + c,), "xx" + c, len(c) + 2), (("Left",) * (len(c) + 2), "xx" + c, 0), (("DC", "DC"), c, 0)],
        # a wrong answer taken back letter by letter
        [(("Wrong",), "Wrong", 5), (("BSpace",) * 5, "", 0), ((c,), c, len(c))],
        # a letter missed in the middle; Up and Down do nothing on one row
        [((c[:2] + c[3:],), c[:2] + c[3:], len(c) - 1),
         (("Left",) * (len(c) - 3) + ("Up", "Down"), c[:2] + c[3:], 2), ((c[2],), c, 3)],
        # a Tab pressed at the start, taken back
        [((c,), c, len(c)), (("Left",) * len(c) + ("Tab",), " " * 8 + c, 8), (("BSpace",) * 8, c, 0)],
        # wrong: the capital in lower case
        [((c.lower(),), c.lower(), len(c))],
        # wrong: Enter alone
        [],
    ]


class WineConsole:
    """A command run by the launcher in a tmux pane; the program is ended with the test, since Wine
    does not tell it that its terminal has gone."""

    def __init__(self, test, command):
        self.term = Terminal(command)
        self.closed = False
        test.addCleanup(self.close)

    def close(self):
        if self.closed:
            return
        self.closed = True
        try:
            pid = self.term.pid()
        except subprocess.CalledProcessError:  # the pane has gone, and with it the terminal
            pid = None
        if pid is not None:
            os.kill(pid, signal.SIGKILL)
            self.term.exit_status()  # the pane's shell has written it, so that close removes it
        self.term.close()

    def press(self, *keys):
        self.term.press(*keys)

    def next_question(self, number):
        country, _, _ = self.term.wait_for_prompt(number)
        return country

    def expect_answer(self, text, pos):
        """The answer line shows text, with the cursor on the cell of edit position pos."""
        def shown(rows):
            lines = [i for i, row in enumerate(rows) if row.startswith("?")]
            return bool(lines) and rows[lines[-1]] == ("? " + text).rstrip() and \
                self.term.cursor() == (3 + pos, lines[-1] + 1)

        self.term.wait_for(shown, what=f"the answer {text!r} with the cursor at {pos}")


class ConsoleRound(unittest.TestCase):
    def test_a_round_typed_edited_judged_and_replayed(self):
        console = WineConsole(self, shlex.join(LAUNCHER + [PROGRAM]))
        missed = []
        for number in range(1, 13):
            country = console.next_question(number)
            capital = CAPITALS[country]
            final = ""
            for keys, text, pos in repairs(capital)[(number - 1) % 8]:
                console.press(*keys)
                console.expect_answer(text, pos)
                final = text
            console.term.send("Enter")
            verdict = ["Correct!"] if final == capital else ["Incorrect", "Correct answer is " + capital]
            if final != capital:
                missed.append(f"{country} , {capital}")
            console.term.wait_for(lambda rows: contains_run(rows, [("? " + final).rstrip(), *verdict]),
                                  what=f"the verdict on {final!r}")
        summary = ["Study round over!", f" {12 - len(missed)}of 12correct.", "Missed:", *missed,
                   "Press a key to play again"]
        console.term.wait_for(lambda rows: contains_run(rows, summary), what="the summary")
        self.assertEqual(len(missed), 2)

        console.press("x")
        # The next round starts on a cleared screen.
        console.term.wait_for(lambda rows: re.fullmatch(r" 1 of \d+", rows[0]) and rows[1].startswith(QUESTION)
                              and "Press a key to play again" not in rows, what="the next round")

        console.term.send("C-c")
        console.term.exit_status()
        self.assertEqual(console.term.settings_now(), console.term.settings_before())


class InputModeAtEndings(unittest.TestCase):
    """The probe sets an input mode without processed input and reports the mode once the program
    has ended; the program adds processed input while it runs."""

    ENDINGS = [
        # name, redirection of the program's output, what ends it, the exit status
        ("Ctrl+C", "", lambda console: console.term.send("C-c"), None),
        ("a closed output pipe", "| head -c 40 > /dev/null", lambda console: console.press("x"), 141),
        ("a write error", "> /dev/full", lambda console: None, 1),
    ]

    def test_each_ending_puts_the_input_mode_back(self):
        for name, redirection, end, status in self.ENDINGS:
            with self.subTest(name), tempfile.NamedTemporaryFile(prefix="cq-probe-") as report:
                probe = shlex.join(LAUNCHER + [PROBE, windows_path(PROGRAM)])
                console = WineConsole(self, f"{probe} 2> {report.name} {redirection}")
                if not redirection:
                    console.term.wait_for_text(QUESTION)
                found = self.wait_for_report(report.name, lambda: end(console))
                self.assertIsNotNone(found, "no report from the probe")
                if status is not None:
                    self.assertEqual(int(found.group(1)), status)
                self.assertEqual(found.group(3), found.group(2))
                console.close()

    @staticmethod
    def wait_for_report(path, end, timeout=20.0):
        """Ends the program, again now and then (a key may come before its reader has gone), until
        the probe reports."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            end()
            with open(path, encoding="latin-1") as f:
                found = re.search(r"probe: status (\d+), mode set (0x[0-9a-f]+), mode after (0x[0-9a-f]+)", f.read())
            if found:
                return found
            time.sleep(0.5)
        return None


if __name__ == "__main__":
    LAUNCHER = shlex.split(os.environ.get("CAPITAL_QUIZ_LAUNCHER", ""))
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    PROBE = os.path.abspath(sys.argv.pop(1))
    unittest.main()
