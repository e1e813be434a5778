"""The program's screen in a real terminal (tmux): whole rounds on the screen and in the
scroll-back, the cleared screen of the next round, code page 437 glyphs, the writes the program
makes, and windows resized while it runs."""
import os
import signal
import sys
import time
import unittest

from harness.bank import CAPITALS, QUESTION
from harness.process import io_counters, peak_memory
from harness.pty_program import PtyProgram
from harness.terminal import Terminal, play_round, type_answer

PROGRAM = None


def waiting_at_the_first_prompt(terminal):
    """The country of the first question, the row of its prompt, the program's pid and its write
    counters once it waits there."""
    country, _, row = terminal.wait_for_prompt(1)
    pid = terminal.pid()
    time.sleep(0.3)
    return country, row, pid, io_counters(pid)


def first_question(terminal):
    """The rows of the first question and its prompt, once they show."""
    country, asked, _ = terminal.wait_for_prompt(1)
    return [f" 1 of {asked}", QUESTION + country, "?"]


def text_in_scroll_back_and_screen(terminal):
    """Scroll-back and screen, without the empty rows above the first text."""
    rows = terminal.history()
    while rows and not rows[0]:
        rows.pop(0)
    return rows


def sharp_s_then_alternate(number, country):
    """ß first (a byte 0xE1 in the program), then right and wrong answers in turn."""
    if number == 1:
        return "ß"
    return CAPITALS[country] if number % 2 == 0 else CAPITALS[country].lower()


class WholeRound(unittest.TestCase):
    def test_round_on_screen_and_in_scroll_back_then_a_cleared_screen(self):
        with Terminal(PROGRAM) as terminal:
            lines = play_round(terminal, sharp_s_then_alternate)
            self.assertGreater(len(lines), 25, "the round runs past the bottom")
            self.assertIn("? ß", lines)
            # The last lines fill the screen above the cursor's empty row; the earlier ones are in
            # the scroll-back, in order and whole.
            self.assertEqual(terminal.screen(), lines[-24:] + [""])
            self.assertEqual(terminal.cursor(), (1, 25))
            self.assertEqual(terminal.history()[-len(lines):], lines)

            terminal.type("x")
            first = first_question(terminal)
            self.assertEqual(terminal.screen(), first + [""] * 22)
            self.assertEqual(terminal.cursor(), (3, 3))
            # The cleared screen went to the scroll-back first: the whole round can be read back,
            # its last screen included, just above the new one.
            self.assertEqual(text_in_scroll_back_and_screen(terminal), lines + first)


class ScrollBack(unittest.TestCase):
    def test_the_text_on_the_terminal_at_the_start_stays_in_the_scroll_back(self):
        with Terminal(f"seq 1 40; {PROGRAM}") as terminal:
            first = first_question(terminal)
            self.assertEqual(terminal.screen()[:3], first)
            self.assertEqual(terminal.history()[:40], [str(n) for n in range(1, 41)])


class TinyWindowScrollBack(unittest.TestCase):
    def test_every_line_shown_reaches_the_scroll_back_at_4x2_and_2x2(self):
        # A line that ends in the last column, then its line end, moves the cursor a whole
        # two-row window below: the window is blanked rather than scrolled, and what it showed must
        # still go up into the scroll-back.
        for width in (4, 2):
            with self.subTest(width=width), Terminal(f"{PROGRAM} --seed 9", width=width, height=2) as terminal:
                def shown(rows):
                    text = "".join(row.ljust(width) for row in rows)
                    return " 1 of 12" in text and QUESTION + "Colombia" in text

                terminal.wait_for(lambda _: shown(terminal.history()), what="the first question in the scroll-back")
                terminal.type("Bogota")
                terminal.send("Enter")
                terminal.wait_for(lambda _: " 2 of 12" in "".join(r.ljust(width) for r in terminal.history()),
                                  what="the second question")
                text = "".join(row.ljust(width) for row in terminal.history())
                self.assertIn("? Bogota", text)
                self.assertIn("Correct!", text)


class Writes(unittest.TestCase):
    # Keys pressed at the empty answer prompt, the row they leave, the write calls and bytes that
    # cost, and the least time it takes.
    KEYS = [
        ("a letter: the echo is the glyph alone", ("L",), "? L", (1, 1), 0.0),
        ("Delete at the end, then a letter: the bell byte, and the echo after the tone", ("DC", "L"), "? L",
         (2, 2), 0.25),
    ]

    def test_a_key_writes_only_what_it_changes(self):
        for name, keys, answer, (calls, written), least_seconds in self.KEYS:
            with self.subTest(name), Terminal(PROGRAM) as terminal:
                _, row, pid, before = waiting_at_the_first_prompt(terminal)
                start = time.monotonic()
                terminal.press(*keys)
                terminal.wait_for(lambda rows: rows[row] == answer, what=repr(answer))
                self.assertGreaterEqual(time.monotonic() - start, least_seconds)
                time.sleep(0.3)
                self.assertEqual(io_counters(pid), (before[0] + calls, before[1] + written))

    def test_at_most_one_small_write_per_key_and_none_while_idle(self):
        with Terminal(PROGRAM) as terminal:
            country, _, pid, before = waiting_at_the_first_prompt(terminal)
            time.sleep(1.0)
            self.assertEqual(io_counters(pid), before, "nothing changes, nothing is written")

            capital = CAPITALS[country]
            type_answer(terminal, 1, capital)
            terminal.wait_for_prompt(2)
            time.sleep(0.3)
            calls = io_counters(pid)[0] - before[0]
            self.assertLessEqual(calls, len(capital) + 1, "at most one write per key")


class Resume(unittest.TestCase):
    def test_the_screen_comes_back_after_a_stop(self):
        with Terminal(PROGRAM) as terminal:
            _, _, row = terminal.wait_for_prompt(1)
            terminal.type("Li")
            rows = terminal.wait_for(lambda r: r[row] == "? Li", what="the echo")
            pid = terminal.pid()
            # The pane's shell has no job control, so Ctrl+Z would not stop the program there.
            os.kill(pid, signal.SIGSTOP)
            # Meanwhile something else draws on the terminal.
            with open(terminal.tty(), "w") as other:
                other.write("\x1b[2J\x1b[5;5Hsomething else\x1b[?25l")
            os.kill(pid, signal.SIGCONT)
            self.assertEqual(terminal.wait_for(lambda r: r == rows, what="the screen redrawn"), rows)
            self.assertEqual(terminal.cursor(), (5, row + 1))
            self.assertTrue(terminal.cursor_visible())


class OutputModesChangedMeanwhile(unittest.TestCase):
    def test_a_line_feed_mode_set_by_another_program_is_followed_at_once(self):
        # Another program turns the driver's CR before each line feed off, and on again, while the
        # quiz waits for an answer: the lines after the answer still start in column 1.
        with Terminal(PROGRAM) as terminal:
            for number, setting in ((1, "-onlcr"), (2, "onlcr"), (3, "-onlcr")):
                country, _, row = terminal.wait_for_prompt(number)
                terminal.stty(setting)
                type_answer(terminal, number, "x")
                verdict = ["? x", "Incorrect", "Correct answer is " + CAPITALS[country], f" {number + 1} of "]
                rows = terminal.wait_for(lambda r: r[row + 3].startswith(verdict[3]), what=f"question {number + 1}")
                self.assertEqual(rows[row:row + 3], verdict[:3])


class ResizedWindow(unittest.TestCase):
    SIZES = [(2, 2), (3, 7), (120, 40), (10, 2), (2, 30), (80, 25)]

    def test_any_size_while_typing_then_a_correct_cleared_screen(self):
        with Terminal(PROGRAM) as terminal:
            first_country, _, _ = terminal.wait_for_prompt(1)
            for width, height in self.SIZES:
                terminal.resize(width, height)
                terminal.type("abc")
                terminal.send("BSpace", "BSpace", "BSpace")
                time.sleep(0.2)
                self.assertIsNotNone(terminal.pid(), f"still running at {width}x{height}")
            # A window taller than the text view: the round scrolls inside the view's rows only.
            terminal.resize(80, 40)
            terminal.send("Enter")  # an empty answer to the first question
            lines = play_round(terminal, lambda number, country: CAPITALS[country], 2, [first_country])
            rows = terminal.screen()
            self.assertEqual(rows[25:], [""] * 15, "rows below the view stay blank")
            self.assertEqual(rows[:24], lines[-24:])

            terminal.type("x")
            first = first_question(terminal)
            self.assertEqual(terminal.screen(), first + [""] * 37)
            self.assertEqual(terminal.cursor(), (3, 3))


class AnswerPastTheViewsLastRow(unittest.TestCase):
    # The window's size at the start, its size once the first prompt shows, and the question
    # typed at: the second when the edit is to start in the new window. Either way the text view
    # ends on row 6, and a long answer must scroll it at each key past its bottom-right cell
    # instead of writing every key over that cell.
    CASES = [
        ("a window grown taller than the view, before the edit", (40, 6), (40, 12), 2),
        ("a window shrunk during the edit", (40, 12), (40, 6), 1),
    ]

    def test_every_key_shows_and_the_view_scrolls(self):
        for name, start, resized, number in self.CASES:
            with self.subTest(name), Terminal(PROGRAM, *start) as terminal:
                terminal.wait_for_prompt(1)
                terminal.resize(*resized)
                if number == 2:
                    terminal.send("Enter")
                    terminal.wait_for_prompt(2)
                typed = "x" * 250 + "END"
                terminal.type(typed)
                rows = terminal.wait_for(lambda r: r[5].endswith("END"), what="the answer's end on row 6")
                shown = "".join(row.ljust(40) for row in rows[:5]) + rows[5]
                self.assertEqual(shown, ("? " + typed)[-len(shown):])
                self.assertEqual(rows[6:], [""] * (resized[1] - 6), "rows below the view stay blank")
                self.assertEqual(terminal.cursor(), (len(rows[5]) + 1, 6))


class ResizedWhileAnswering(unittest.TestCase):
    def test_the_screen_follows_the_window_and_keeps_the_text(self):
        with Terminal(PROGRAM) as terminal:
            lines = []
            for number in range(1, 8):
                country, asked, _ = terminal.wait_for_prompt(number)
                type_answer(terminal, number, "x")
                lines += [f" {number} of {asked}", QUESTION + country, "? x", "Incorrect",
                          "Correct answer is " + CAPITALS[country]]
            country, asked, row = terminal.wait_for_prompt(8)
            lines += [f" 8 of {asked}", QUESTION + country]
            answer = "? Li"
            terminal.type("Li")
            terminal.wait_for(lambda rows: rows[row] == answer, what="the echo")

            # The window's new size, how many rows of text it then shows down to the cursor (None
            # for a window too small to look at), the key typed next and the answer it leaves.
            steps = [((80, 15), 15, "m", "? Lim"), ((80, 25), 15, "a", "? Lima"),
                     ((1, 1), None, None, None), ((80, 25), 2, "BSpace", "? Lim")]
            for (width, height), shown, key, typed in steps:
                terminal.resize(width, height)
                if shown is None:
                    time.sleep(0.3)
                    continue
                self.assert_end_of_text(terminal, lines + [answer], shown, height)
                terminal.send(key)
                answer = typed
                self.assert_end_of_text(terminal, lines + [answer], shown, height)

    def assert_end_of_text(self, terminal, text, shown, height):
        """The rows from the top to the cursor are the end of the text, the cursor after the answer;
        the scroll-back and the screen hold all the text, each line once."""
        screen = text[-shown:] + [""] * (height - shown)
        terminal.wait_for(lambda rows: rows == screen, what=f"{text[-1]!r} on {height} rows")
        self.assertEqual(terminal.cursor(), (len(text[-1]) + 1, shown))
        self.assertEqual(text_in_scroll_back_and_screen(terminal), text)


class HugeTerminal(unittest.TestCase):
    def test_a_terminal_reporting_32767_by_32767_costs_little_memory_and_time(self):
        program = PtyProgram(PROGRAM, 32767, 32767)
        try:
            program.read_until(QUESTION.encode(), timeout=60)
            for key in b"Lima":
                echoed = program.key_latency(bytes([key]), bytes([key]), timeout=30)
                self.assertLess(echoed, 0.5, "a key is echoed at once")
            self.assertLess(peak_memory(program.proc.pid) / 2**20, 64)
        finally:
            program.close()


class BytesOnTheWire(unittest.TestCase):
    def echo(self, program, key):
        """All the program sends for the key, up to a pause."""
        return program.answer(key)[1]

    def test_a_backspace_inside_the_answer_is_the_terminals_delete_and_enter_one_line_end(self):
        program = PtyProgram(PROGRAM, 25, 80)
        try:
            program.read_until(QUESTION.encode(), timeout=10)
            program.drain()
            for key in b"abcdef":
                self.assertEqual(self.echo(program, bytes([key])), bytes([key]))
            for _ in range(3):
                self.assertEqual(self.echo(program, b"\x1b[D"), b"\b")
            self.assertEqual(self.echo(program, b"\x7f"), b"\b\x1b[P")
            # The terminal driver makes CR LF of each LF: the program sends no CR of its own.
            after_enter = self.echo(program, b"\r")
            self.assertTrue(after_enter.startswith(b"\r\nIncorrect\r\n"), after_enter)
            self.assertNotIn(b"\r\r", after_enter)
        finally:
            program.close()


class TinyTerminal(unittest.TestCase):
    def test_one_row_is_no_console(self):
        with Terminal(PROGRAM, width=80, height=1) as terminal:
            terminal.wait_for(lambda rows: rows == ["?"], what="the prompt")
            terminal.type("Lima")
            terminal.wait_for(lambda rows: rows == ["? Lima"], what="the echo")
            # An edit shows as the line is then, the cursor on the edit point.
            terminal.send("BSpace")
            terminal.wait_for(lambda rows: rows == ["? Lim"], what="the line after Backspace")
            terminal.type("x")
            terminal.press("Home", "Right")
            terminal.wait_for(lambda rows: rows == ["? Limx"] and terminal.cursor() == (4, 1), what="the edited line")
            terminal.send("Enter")
            terminal.wait_for(lambda rows: rows == ["?"], what="the next prompt")
            self.assertIsNotNone(terminal.pid())


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
