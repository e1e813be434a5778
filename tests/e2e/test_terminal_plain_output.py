"""The built program writing plain output with answers typed at a real terminal (tmux): on a terminal
one row high, where it draws no screen of its own, on one that declares it cannot move its cursor
(TERM=dumb), and into a file. A typed byte above 127 must reach a terminal as the glyph it stands
for, never as a raw byte that the terminal could take for a control; a file gets the exact byte."""
import os
import signal
import sys
import tempfile
import unittest

from harness.bank import QUESTION
from harness.pty_program import PtyProgram
from harness.terminal import Terminal, wait_until

PROGRAM = None

CENT = "\u00a2"  # byte 0x9B in the program's code page, a control (CSI) to some terminals


class TypedGlyphs(unittest.TestCase):
    # The locale, and the answer row the terminal shows after typing the cent sign and "x".
    LOCALES = [
        ("UTF-8", {}, f"? {CENT}x"),
        ("no UTF-8", {"LANG": "C", "LC_ALL": "C"}, "? ?x"),
    ]

    def test_a_one_row_terminal_shows_the_glyph_of_a_typed_byte(self):
        for name, env, row in self.LOCALES:
            with self.subTest(name), Terminal(PROGRAM, width=40, height=1, env=env) as t:
                t.wait_for(lambda rows: rows[-1].startswith("?"), what="the answer prompt")
                t.type(CENT + "x")
                t.wait_for(lambda rows: rows[-1] == row, what=repr(row))

    def test_a_file_gets_the_typed_byte_unchanged(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "out")
            with Terminal(f"{PROGRAM} > {path}") as t:
                wait_for_bytes(path, b"? ")
                t.type(CENT)
                t.send("Enter")
                wait_for_bytes(path, b"? \x9b\r\n")


class DumbTerminal(unittest.TestCase):
    def type_and_see(self, program, key, echo):
        program.write(key)
        program.read_until(echo)

    def test_term_dumb_gets_plain_lines_and_no_control_sequence(self):
        program = PtyProgram(PROGRAM, env={"TERM": "dumb"})
        try:
            program.read_until(b"\n? ")
            self.type_and_see(program, b"Lima", b"Lima")
            # An edit: back to the line's start and the line again.
            self.type_and_see(program, b"\x7f", b"\r? Lim \r? Lim")
            self.type_and_see(program, b"x", b"x")
            self.type_and_see(program, b"\r", b"Correct answer is ")
            program.read_until(b"\n? ")
            program.write(b"\x03")  # Ctrl+C
            self.assertEqual(program.proc.wait(timeout=10), -signal.SIGINT)
            program.read()
            self.assertTrue(program.output.startswith(b" 1 of "), bytes(program.output[:40]))
            self.assertIn(b"\n" + QUESTION.encode(), program.output)
            self.assertNotIn(b"\x1b", program.output)
        finally:
            program.close()

    def test_an_unset_or_empty_term_draws_the_screen(self):
        for term in (None, ""):
            with self.subTest(term=term):
                program = PtyProgram(PROGRAM, env={"TERM": term})
                try:
                    program.read_until(QUESTION.encode())
                    program.read()
                    self.assertIn(b"\x1b[", program.output)
                finally:
                    program.close()


def wait_for_bytes(path, data):
    def arrived():
        if not os.path.exists(path):
            return False
        with open(path, "rb") as f:
            return data in f.read()

    wait_until(arrived, f"{data!r} in {path}")


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
