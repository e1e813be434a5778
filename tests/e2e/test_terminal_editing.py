"""Answers typed and edited at a real terminal: the editing keys, long answers that wrap, and
bytes beyond ASCII. Argument 1 is the path of the program."""
import shlex
import sys
import time
import unittest

from harness.bank import CAPITALS, QUESTION
from harness.process import wakeups
from harness.targets import TARGETS
from harness.terminal import Terminal, contains_run

PROGRAM = None


def answer_layout(text, width):
    """The screen rows an answer fills, starting with "? " in column 1."""
    cells = "? " + text
    return [cells[i:i + width].rstrip() for i in range(0, len(cells), width)]


def cell_of(pos, width):
    """(column, row offset) of the cell that shows edit position pos."""
    return (2 + pos) % width + 1, (2 + pos) // width


class Session:
    """One run of the quiz in a terminal of the given size, asked question by question."""

    def __init__(self, width, height):
        self.width = width
        self.term = Terminal(shlex.quote(PROGRAM), width=width, height=height)
        self.asked = 0

    def close(self):
        self.term.close()

    def next_question(self):
        """Waits for the next question with its empty answer line and returns the country."""
        self.asked += 1
        country, _, _ = self.term.wait_for_prompt(self.asked)
        return country

    def press(self, *keys):
        self.term.press(*keys)

    def expect_answer(self, text, pos, timeout=10.0):
        """Waits until the answer line shows text with the cursor on edit position pos."""
        layout = answer_layout(text, self.width)
        column, row_offset = cell_of(pos, self.width)

        def shown(rows):
            starts = [i for i, row in enumerate(rows) if row.startswith("?")]
            if not starts:
                return False
            first = starts[-1]
            return (rows[first:first + len(layout)] == layout
                    and self.term.cursor() == (column, first + 1 + row_offset))

        self.term.wait_for(shown, timeout, what=f"the answer {text!r} with the cursor at {pos}")

    def finish(self, country, final):
        """Enter, then the verdict on the final text."""
        self.term.send("Enter")
        capital = CAPITALS[country]
        expected = [QUESTION + country, ("? " + final).rstrip()]
        expected += ["Correct!"] if final == capital else ["Incorrect", "Correct answer is " + capital]
        self.term.wait_for(lambda rows: contains_run(rows, expected), what=f"the verdict on {final!r}")
        return final == capital


def repairs(c):
    """Ways of reaching a final answer: (keys, text shown, edit position) steps."""
    return [
        # a typo removed with Backspace
        [((c[:-1] + "x",), c[:-1] + "x", len(c)), (("BSpace",), c[:-1], len(c) - 1), ((c[-1],), c, len(c))],
        # the first letter forgotten: Home to add it, End to go back
        [((c[1:],), c[1:], len(c) - 1), (("Home", c[0]), c, 1), (("End",), c, len(c))],
        # two stray letters in front, deleted
        [(("xx" + c,), "xx" + c, len(c) + 2), (("Home",), "xx" + c, 0), (("DC", "DC"), c, 0)],
        # a wrong answer blanked with Esc
        [(("Wrong",), "Wrong", 5), (("Escape",), "", 0), ((c,), c, len(c))],
        # a letter missed in the middle; Up and Down do nothing on one row
        [((c[:2] + c[3:],), c[:2] + c[3:], len(c) - 1),
         (("Left",) * (len(c) - 3) + ("Up", "Down"), c[:2] + c[3:], 2), ((c[2],), c, 3),
         (("Right",), c, 4)],
        # a Tab pressed at the start, taken back
        [((c,), c, len(c)), (("Home", "Tab"), " " * 8 + c, 8), (("BSpace",) * 8, c, 0)],
        # wrong: the capital in lower case
        [((c.lower(),), c.lower(), len(c))],
        # wrong: Enter alone
        [],
    ]


class TerminalEditingTest(unittest.TestCase):
    def play_round_with_repairs(self, width, height):
        session = Session(width, height)
        self.addCleanup(session.close)
        missed = []
        for question in range(12):
            country = session.next_question()
            capital = CAPITALS[country]
            steps = repairs(capital)[question % 8]
            final = ""
            for keys, text, pos in steps:
                session.press(*keys)
                session.expect_answer(text, pos)
                final = text
            if not session.finish(country, final):
                missed.append(f"{country} , {capital}")
        summary = ["Study round over!", f" {12 - len(missed)}of 12correct.", "Missed:", *missed,
                   "Press a key to play again"]
        session.term.wait_for(lambda rows: contains_run(rows, summary), what="the summary")
        self.assertEqual(len(missed), 2)

    def test_round_with_mistakes_repaired_at_80x25(self):
        self.play_round_with_repairs(80, 25)

    def test_round_with_mistakes_repaired_at_30x12(self):
        self.play_round_with_repairs(30, 12)

    def test_long_answer_wraps_and_is_edited_across_rows(self):
        session = Session(30, 12)
        self.addCleanup(session.close)
        # Two answers first, so that the long one runs past the bottom row and scrolls.
        for _ in range(2):
            country = session.next_question()
            session.press(CAPITALS[country])
            session.finish(country, CAPITALS[country])
        country = session.next_question()
        c = CAPITALS[country]
        long_text = c + "Z" + "#" * 60
        session.press(long_text)
        session.expect_answer(long_text, len(long_text))
        self.assertEqual(session.term.screen()[-1], answer_layout(long_text, 30)[-1])
        session.press("Up")
        session.expect_answer(long_text, len(long_text) - 30)
        session.press("Up")
        session.expect_answer(long_text, len(c) + 1)
        session.press("BSpace")
        session.expect_answer(c + "#" * 60, len(c))
        session.press("Down")
        session.expect_answer(c + "#" * 60, len(c) + 30)
        session.press("Down")
        session.expect_answer(c + "#" * 60, len(c) + 60)
        session.press(*["BSpace"] * 60)
        session.expect_answer(c, len(c))
        rows = session.term.screen()
        answer_row = max(i for i, row in enumerate(rows) if row.startswith("?"))
        self.assertEqual(rows[answer_row + 1:], [""] * (len(rows) - answer_row - 1))
        self.assertTrue(session.finish(country, c))

    def test_accented_answer_shows_as_typed_and_is_wrong(self):
        session = Session(80, 25)
        self.addCleanup(session.close)
        for _ in range(12):
            country = session.next_question()
            answer = "Bogotá" if country == "Colombia" else CAPITALS[country]
            session.press(answer)
            session.expect_answer(answer, len(answer))
            self.assertEqual(session.finish(country, answer), country != "Colombia")

    def test_long_pastes_arrive_whole(self):
        session = Session(80, 25)
        self.addCleanup(session.close)
        country = session.next_question()
        c = CAPITALS[country]
        # 600 keys, more than the key ring holds: every one of them shows.
        text = (c + "".join(chr(ord("a") + i % 26) for i in range(600)))[:600]
        session.term.paste(text.encode())
        session.expect_answer(text, len(text), timeout=30)
        session.press("Escape")
        session.expect_answer("", 0)
        session.press(c)
        self.assertTrue(session.finish(country, c))
        # Thousands of keys, more than one read of the terminal takes: each typed letter is taken
        # back by the Backspace after it, so a single key lost or out of order spoils the answer.
        country = session.next_question()
        c = CAPITALS[country]
        session.term.paste(c.encode() + b"x\x7f" * 2500)
        session.expect_answer(c, len(c), timeout=60)
        self.assertTrue(session.finish(country, c))

    def test_pastes_inside_a_long_answer_show_in_place(self):
        session = Session(80, 25)
        self.addCleanup(session.close)
        country = session.next_question()
        text = "".join(chr(ord("a") + i % 26) for i in range(1000))
        session.term.paste(text.encode())
        session.expect_answer(text, len(text), timeout=30)
        # At the start, then in the middle: the rest of the answer moves on behind each paste.
        session.press("Home")
        session.term.paste(b"X" * 300)
        text = "X" * 300 + text
        session.expect_answer(text, 300, timeout=30)
        session.press(*["Right"] * 200)
        session.term.paste(b"Y" * 150)
        text = text[:500] + "Y" * 150 + text[500:]
        session.expect_answer(text, 650, timeout=30)
        session.press("Enter")
        session.term.wait_for_text("Correct answer is " + CAPITALS[country])

    def test_terminal_strings_and_reports_type_nothing(self):
        session = Session(80, 25)
        self.addCleanup(session.close)
        country = session.next_question()
        c = CAPITALS[country]
        noise = [
            b"\x1b]0;evil title\x07",  # a title, ended by BEL
            b"\x1b]2;title\x1b\\",  # ended by ST
            b"\x1bPdcs\x1b\\", b"\x1b_apc\x1b\\", b"\x1b^pm\x1b\\", b"\x1bXsos\x1b\\",
            b"\x1b[M !!",  # a mouse report
            b"\x1b[?1;2$y", b"\x1b[1 q",  # replies with intermediate bytes
            b"\x1b[" + b"1;" * 20 + b"m",  # longer than any key
            b"\x9b1;2m", b"\x9d0;c1\x9c",  # 8-bit controls
            b"\x1b\x1bOv",  # Alt with keypad 6: the start of an Alt-keypad number
        ]
        typed = ""
        for i, junk in enumerate(noise):
            letter = c[i:i + 1]  # each letter in the same read as the noise before it
            session.term.send_bytes(junk + letter.encode())
            typed += letter
            session.expect_answer(typed, len(typed))
        if len(c) > len(typed):
            session.press(c[len(typed):])
        session.expect_answer(c, len(c))
        self.assertTrue(session.finish(country, c))

    def test_strings_and_sequences_cut_by_pauses_type_nothing(self):
        session = Session(80, 25)
        self.addCleanup(session.close)
        country = session.next_question()
        c = CAPITALS[country]
        # The pieces come with pauses between them, as a slow link delivers what the terminal sent
        # at once: a title, a DCS status reply and an APC string cut anywhere, with pauses longer
        # than any time-out, and Ctrl+Left cut after its start, with a pause a slow link makes.
        cut = [
            ((b"\x1b]0;cut ac", b"ross reads\x07"), 0.5),
            ((b"\x1bP1$r", b"0m\x1b", b"\\"), 0.5),
            ((b"\x1b_ap", b"c\x1b\\"), 0.5),
            ((b"\x1b[", b"1;5D"), 0.15),
        ]
        typed = ""
        for i, (pieces, pause) in enumerate(cut):
            for piece in pieces:
                session.term.send_bytes(piece)
                time.sleep(pause)
            letter = c[i:i + 1]
            session.term.send_bytes(letter.encode())
            typed += letter
            session.expect_answer(typed, len(typed))
        if len(c) > len(typed):
            session.press(c[len(typed):])
        # A lone Esc is still the key that clears the answer.
        session.press("Escape")
        session.expect_answer("", 0)
        session.press(c)
        self.assertTrue(session.finish(country, c))

    def test_idle_answer_line_sleeps(self):
        session = Session(80, 25)
        self.addCleanup(session.close)
        session.next_question()
        time.sleep(0.5)
        pid = session.term.pid()
        before = wakeups(pid)
        time.sleep(3)
        woken = wakeups(pid) - before
        self.assertLessEqual(woken, TARGETS["wait_wakeups"].bound, "wake-ups over 3 s at the answer line")


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main()
