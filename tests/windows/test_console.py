"""The Windows build in a real Windows console: Wine's, in a tmux pane. The program runs under a
probe (console_probe.cpp) that sets the console up as a user's would be and reports, once the
program has ended, what it left there: the input mode, the cursor's look and place, every row of
text. A round is typed, edited, judged and replayed; the window is moved while an answer is typed;
and every ending Wine can bring about gives the console back as the program found it, with the
cursor at the start of a fresh line below the program's text.

Each console starts on a fresh Wine server (wine_server.sh): under Wine 8, once programs have been
ended in one server, a wait on a console's input handle may stop ending when keys are typed.

Wine 8 does not pass every key on as Windows would (see the README): Home and End arrive only as
ESC [H and ESC [F, and Esc as a key that gives nothing.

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

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "e2e"))
from harness.bank import CAPITALS, QUESTION  # noqa: E402
from harness.terminal import Terminal, contains_run, wait_until  # noqa: E402

PROGRAM = None
PROBE = None
LAUNCHER = []
WINE_SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "wine_server.sh")

# Keys as Wine's console takes them from a terminal.
WINE_KEYS = {"Home": b"\x1b[H", "End": b"\x1b[F"}

ENABLE_VIRTUAL_TERMINAL_INPUT = 0x200
ENABLE_PROCESSED_INPUT = 0x1


def windows_path(path):
    """The path as a Windows program sees it: Wine's drive Z: is the root directory."""
    return "Z:" + path.replace("/", "\\")


def repairs(c):
    """Ways of reaching a final answer: (keys, text shown, edit position) steps."""
    return [
        # a typo removed with Backspace
        [((c[:-1] + "x",), c[:-1] + "x", len(c)), (("BSpace",), c[:-1], len(c) - 1), ((c[-1],), c, len(c))],
        # the first letter forgotten, put in front after Home, and End to finish
        [((c[1:],), c[1:], len(c) - 1), (("Home", c[0]), c, 1), (("End",), c, len(c))],
        # two stray letters in front, deleted
        [(("xx" + c,), "xx" + c, len(c) + 2), (("Home",), "xx" + c, 0), (("DC", "DC"), c, 0)],
        # a wrong answer taken back letter by letter
        [(("Wrong",), "Wrong", 5), (("BSpace",) * 5, "", 0), ((c,), c, len(c))],
        # a letter missed in the middle; Up and Down do nothing on one row
        [((c[:2] + c[3:],), c[:2] + c[3:], len(c) - 1),
         (("Left",) * (len(c) - 3) + ("Up", "Down"), c[:2] + c[3:], 2), ((c[2],), c, 3)],
        # a Tab pressed at the start, taken back
        [((c,), c, len(c)), (("Home", "Tab"), " " * 8 + c, 8), (("BSpace",) * 8, c, 0)],
        # wrong: the capital in lower case
        [((c.lower(),), c.lower(), len(c))],
        # wrong: Enter alone
        [],
    ]


class Report:
    """What the probe found once the program had ended."""

    def __init__(self, text):
        self.facts = dict(re.findall(r"^(\w+)=(.*)$", text, re.M))
        self.rows = {int(y): row for y, row in re.findall(r"^row (\d+): (.*)$", text, re.M)}

    def number(self, name):
        return int(self.facts[name], 0)

    def pair(self, name):
        return tuple(int(n) for n in self.facts[name].split(","))


class WineConsole:
    """The program run by the probe in a tmux pane, on a fresh Wine server. The program is ended
    with the test, since Wine does not tell it that its terminal has gone."""

    def __init__(self, test, *probe_options, redirection="", env=None):
        subprocess.run(["sh", WINE_SERVER, "start"], check=True)
        self.folder = tempfile.mkdtemp(prefix="cq-console-")
        self.report_path = os.path.join(self.folder, "report")
        self.trigger_path = os.path.join(self.folder, "trigger")
        probe = LAUNCHER + [PROBE, "--report", windows_path(self.report_path), "--on", windows_path(self.trigger_path),
                            *probe_options]
        self.term = Terminal(f"{shlex.join(probe)} {shlex.quote(windows_path(PROGRAM))} {redirection}", env=env)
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
        for name in (self.report_path, self.trigger_path):
            if os.path.exists(name):
                os.remove(name)
        os.rmdir(self.folder)

    def press(self, *keys):
        for key in keys:
            if key in WINE_KEYS:
                self.term.send_bytes(WINE_KEYS[key])
            else:
                self.term.press(key)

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

    def trigger(self):
        """Has the probe act as a second program on the console, and waits until it has."""
        open(self.trigger_path, "w").close()
        wait_until(lambda: not os.path.exists(self.trigger_path), "the probe's turn")

    def report(self, end=lambda: None, timeout=20.0):
        """Ends the program, again now and then (a key may come before its reader has gone), until
        the probe reports; the report."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            end()
            if self.term.ended() and os.path.exists(self.report_path):
                with open(self.report_path, encoding="utf-8") as f:
                    return Report(f.read())
            time.sleep(0.5)
        raise AssertionError("no report from the probe")


class GivesTheConsoleBack:
    """Checks of what an ending leaves on the console."""

    def assert_given_back(self, report, on_console=True):
        self.assertEqual(report.facts["mode_after"], report.facts["mode_set"])
        self.assertEqual(report.facts["cursor_after"], report.facts["cursor_set"])
        if on_console:
            self.assert_fresh_line(report)

    def assert_fresh_line(self, report):
        """The cursor at the start of the row below the last row of text."""
        x, y = report.pair("cursor")
        self.assertEqual((x, y), (0, max(report.rows) + 1), f"rows: {report.rows}")


class ConsoleRound(GivesTheConsoleBack, unittest.TestCase):
    def test_a_round_typed_edited_judged_and_replayed(self):
        console = WineConsole(self)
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
        self.assert_given_back(console.report(lambda: console.term.send("C-c")))


class WindowMovedWhileAnswering(unittest.TestCase):
    """A buffer of 100 rows with 60 lines in it, and the window moved 20 rows up (as the mouse
    wheel moves it) while an answer is typed: every key lands in the answer's row, the lines stay
    as they were, and the cleared screen kept the lines it showed above it."""

    def test_the_text_stays_where_it_belongs(self):
        console = WineConsole(self, "--buffer", "100", "--lines", "60", "--scroll", "20")
        country = console.next_question(1)
        capital = CAPITALS[country]
        console.trigger()
        console.press(capital[:-1] + "x", "BSpace", capital[-1], "Left", "Left", "Right", "Right", "Enter")
        console.term.wait_for_text("Correct!")
        report = console.report(lambda: console.term.send("C-c"))
        rows = report.rows
        for n in range(1, 61):
            self.assertEqual(rows.get(n - 1), f"line {n}")
        question = next(y for y, row in rows.items() if row == QUESTION + country)
        self.assertRegex(rows[question - 1], r"^ 1 of \d+$")
        self.assertEqual(rows[question + 1], "? " + capital)
        self.assertEqual(rows[question + 2], "Correct!")


class Endings(GivesTheConsoleBack, unittest.TestCase):
    """The probe sets an input mode without processed input (and with virtual-terminal input, which
    the program must keep off while it runs) and a cursor of its own look; after each ending the
    console is as the probe left it, and the cursor starts a fresh line below the text."""

    ENDINGS = [
        # name, redirection of the program's output, what ends it, the exit status
        ("Ctrl+C", "", lambda console: console.term.send("C-c"), None),
        ("a closed output pipe", "| head -c 40 > /dev/null", lambda console: console.press("x"), 141),
        ("a write error", "> /dev/full", lambda console: None, 1),
        ("the input's end", "< /dev/null", lambda console: None, 0),
    ]

    def test_each_ending_gives_the_console_back(self):
        for name, redirection, end, status in self.ENDINGS:
            with self.subTest(name):
                console = WineConsole(self, redirection=redirection)
                on_console = not redirection.startswith((">", "|"))
                if on_console:
                    console.term.wait_for_text(QUESTION)
                report = console.report(lambda: end(console))
                if status is not None:
                    self.assertEqual(report.number("status"), status)
                self.assert_given_back(report, on_console)
                console.close()

    def test_virtual_terminal_input_is_off_while_the_program_runs(self):
        console = WineConsole(self, "--vt-input")
        console.term.wait_for_text(QUESTION)
        console.trigger()
        report = console.report(lambda: console.term.send("C-c"))
        running = report.number("mode_running")
        self.assertEqual(running & ENABLE_VIRTUAL_TERMINAL_INPUT, 0)
        self.assertEqual(running & ENABLE_PROCESSED_INPUT, ENABLE_PROCESSED_INPUT)
        self.assertTrue(report.number("mode_set") & ENABLE_VIRTUAL_TERMINAL_INPUT)
        self.assert_given_back(report)

    def test_ctrl_c_in_the_middle_of_a_paste(self):
        """Ctrl+C while the editor redraws a long paste key by key, its cursor hidden meanwhile."""
        for attempt in range(4):
            with self.subTest(attempt=attempt):
                console = WineConsole(self)
                console.term.wait_for_text(QUESTION)
                console.term.paste(b"Lima" * 500)
                time.sleep(0.2 * attempt)
                self.assert_given_back(console.report(lambda: console.term.send("C-c")))
                console.close()


class MessagesOnTheConsole(unittest.TestCase):
    """Wine speaks German with LANG=de_DE.UTF-8: the system's text for a full disk, which comes in
    code page 1252, shows on a console of code page 850 with its own characters."""

    def test_the_system_text_keeps_its_characters(self):
        german = {"LANG": "de_DE.UTF-8", "LC_ALL": "de_DE.UTF-8"}
        console = WineConsole(self, redirection="> /dev/full", env=german)
        report = console.report()
        self.assertEqual(report.number("status"), 1)
        self.assertIn("capital-quiz: write error: Datenträger voll.", report.rows.values())


if __name__ == "__main__":
    LAUNCHER = shlex.split(os.environ.get("CAPITAL_QUIZ_LAUNCHER", ""))
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    PROBE = os.path.abspath(sys.argv.pop(1))
    unittest.main()
