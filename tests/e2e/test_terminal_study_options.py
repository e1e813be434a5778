"""The learner's options in a real terminal (tmux): accented answers typed under --lenient, a
session of --rounds that ends with its summary on the screen, and the --stats picture, with blocks
on a UTF-8 terminal and '#' on another."""
import os
import sys
import tempfile
import unittest

from harness.bank import CAPITALS
from harness.terminal import Terminal, answer_row

PROGRAM = None
SUMMARY = "Study session over!"


def accented(capital):
    """The capital in lower case with an acute accent on its first vowel, as typed."""
    lower = capital.lower()
    vowel = next(i for i, c in enumerate(lower) if c in "aeiou")
    return lower[:vowel] + {"a": "\u00e1", "e": "\u00e9", "i": "\u00ed", "o": "\u00f3", "u": "\u00fa"}[lower[vowel]] + \
        lower[vowel + 1:]


class StudyOptions(unittest.TestCase):
    def assert_ended_below(self, t, last_line):
        """Status 0, the terminal as it was, and the cursor at the start of a line below the text."""
        self.assertEqual(t.exit_status(), 0)
        self.assertEqual(t.settings_now(), t.settings_before())
        self.assertTrue(t.cursor_visible())
        rows = t.screen()
        column, row = t.cursor()
        self.assertEqual(column, 1)
        self.assertEqual(rows[row - 2], last_line)

    def test_a_lenient_session_typed_with_accents_ends_with_its_summary(self):
        with Terminal(f"{PROGRAM} --lenient --rounds 1", height=40) as t:
            number, asked = 1, 1
            while number <= asked:
                country, asked, _ = t.wait_for_prompt(number)
                typed = accented(CAPITALS[country])
                t.type(typed)
                t.send("Enter")
                verdict = ["? " + typed, "Correct!", f"({CAPITALS[country]})"]
                t.wait_for(lambda rows, n=number, v=verdict: (i := answer_row(rows, n)) is not None and
                           rows[i:i + 3] == v, what=f"the verdict on {country}")
                number += 1
            rows = t.wait_for_text(SUMMARY)
            self.assertIn(" 12of 12correct.", rows)
            self.assertNotIn("Press a key to play again", rows)
            self.assertEqual(rows[rows.index(SUMMARY) + 1:rows.index(SUMMARY) + 4],
                             ["Rounds played: 1", "Right answers: 12 of 12", "Nothing missed."])
            self.assert_ended_below(t, "Nothing missed.")

    def test_stats_draw_blocks_on_a_utf8_terminal_and_hashes_on_another(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "progress.txt")
            with open(path, "w") as f:
                f.write("Peru 3\nBrazil 10\n")
            for env, cell in [({}, "\u2588"), ({"LANG": "C", "LC_ALL": "C"}, "#")]:
                with self.subTest(cell), Terminal(f"echo before; {PROGRAM} --progress {path} --stats", env=env) as t:
                    last = "Learnt 1 of 12: weight 5 or more, asked in fewer than half of the rounds."
                    rows = t.wait_for_text(last)
                    self.assertEqual(rows[:3], ["Country    Capital       Weight  Chance",
                                                "Peru       Lima               3    64 %  " + cell * 13,
                                                "Brazil     Brasilia          10    13 %  " + cell * 3 + " learnt"])
                    self.assert_ended_below(t, last)
                    self.assertIn("before", t.history())  # the cleared screen went to the scroll-back


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
