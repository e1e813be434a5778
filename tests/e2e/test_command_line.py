"""The program as a command: its options, its answers to bad arguments, and its manual page."""
import os
import re
import shlex
import subprocess
import sys
import unittest

PROGRAM = None  # the command that starts the program: a launcher (wine), if any, and its path
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
MANUAL = os.path.join(SOURCE, "doc", "capital-quiz.6")
LICENSE = os.path.join(SOURCE, "LICENSE")


def run(*arguments, stdout=subprocess.PIPE, stdin=b""):
    """The program's answer, its line ends as on POSIX (a Windows build ends its lines with CR LF)."""
    result = subprocess.run([*PROGRAM, *arguments], input=stdin, stdout=stdout, stderr=subprocess.PIPE, timeout=30)
    if len(PROGRAM) > 1:
        result.stderr = result.stderr.replace(b"\r\n", b"\n")
        if stdout == subprocess.PIPE and arguments != ("--",):
            result.stdout = result.stdout.replace(b"\r\n", b"\n")
    return result


class Options(unittest.TestCase):
    def test_help_and_version_answer_on_standard_output(self):
        for option in ("--help", "-h"):
            help_text = run(option)
            self.assertEqual(help_text.returncode, 0)
            self.assertTrue(help_text.stdout.startswith(b"Usage: capital-quiz "), help_text.stdout)
            for named in (b"--version", b"--seed N", b"--progress FILE"):
                self.assertIn(named, help_text.stdout)
            self.assertEqual(help_text.stderr, b"")
        version = run("--version")
        self.assertEqual((version.returncode, version.stderr), (0, b""))
        with open(LICENSE) as licence:
            holder = re.search(r"^Copyright \(c\) (.+)$", licence.read(), re.M).group(1)
        self.assertRegex(version.stdout.decode(), r"\Acapital-quiz \d+\.\d+\.\d+\n"
                         rf"Copyright \(C\) {re.escape(holder)}\n"
                         r"License MIT: <https://\S+>\.\n"
                         r"This is free software: you are free to change and redistribute it\.\n"
                         r"There is NO WARRANTY, to the extent permitted by law\.\n\Z")

    def test_help_fits_an_80_column_terminal_and_names_every_exit_status(self):
        """A line of 80 or more breaks, in the middle of a word, where the terminal wraps it."""
        for option in ("--help", "/?") if PROGRAM[-1].endswith(".exe") else ("--help",):
            with self.subTest(option):
                text = run(option).stdout.decode("ascii")
                self.assertEqual([line for line in text.splitlines() if len(line) > 79], [])
                statuses = text.split("\nExit status:\n", 1)[1]
                self.assertRegex(statuses, r"\A  0  (.*\n)+  1  (.*\n)+  2  (.*\n)+\S")
                self.assertIn("141", statuses)  # the reader of the output gone: a filter's ending

    def test_slash_question_mark_asks_for_help_on_windows(self):
        """As every Windows command answers it; elsewhere, and after --, it is an argument."""
        result = run("/?")
        if PROGRAM[-1].endswith(".exe"):
            self.assertEqual(result.returncode, 0)
            self.assertTrue(result.stdout.startswith(b"Usage: capital-quiz "), result.stdout)
            self.assertIn(b"\n  /?  ", result.stdout)
        else:
            self.assertEqual((result.returncode, result.stdout), (2, b""))
            self.assertIn(b"capital-quiz: unexpected argument '/?'\n", result.stderr)
        self.assertIn(b"capital-quiz: unexpected argument '/?'\n", run("--", "/?").stderr)

    def test_bad_arguments_are_usage_errors_and_run_no_quiz(self):
        for arguments, message in [(["-x"], "unrecognized option '-x'"),
                                   (["--helpme"], "unrecognized option '--helpme'"),
                                   (["Lima"], "unexpected argument 'Lima'"),
                                   (["--", "Lima"], "unexpected argument 'Lima'"),
                                   (["--", "--help"], "unexpected argument '--help'"),
                                   (["--seed"], "missing value of option '--seed'"),
                                   (["--progress"], "missing file name of option '--progress'"),
                                   (["--progress="], "missing file name of option '--progress'"),
                                   *[([f"--seed={seed}"], f"invalid seed '{seed}': a whole number from 0 to 4294967295")
                                     for seed in ("ten", "-1", "4294967296", "1e3", " 5", "")]]:
            with self.subTest(arguments):
                result = run(*arguments)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertIn(f"capital-quiz: {message}".encode(), result.stderr)
                self.assertIn(b"\nTry 'capital-quiz --help' for more information.\n", result.stderr)

    def test_names_in_messages_are_escaped_and_cut_short(self):
        cases = [("\x1b]0;x\x07", "\\e]0;x\\x07"),
                 ("tab\there\r\nline\x7f", "tab\\there\\r\\nline\\x7f"),
                 ('a "b" \\c', 'a "b" \\c'),
                 ("x" * 20000, "x" * 192 + "[... 19744 bytes ...]" + "x" * 64)]
        if len(PROGRAM) == 1:  # bytes that only a POSIX command line carries as they are
            cases += [("caf\u00e9 \u8fdb\u5ea6", "caf\u00e9 \u8fdb\u5ea6"),
                      ("\u009b31m", "\\xc2\\x9b31m"),
                      (b"\xff\xc3(\xe2\x82", "\\xff\\xc3(\\xe2\\x82"),
                      (b"\xed\xa0\x80\xc0\xaf", "\\xed\\xa0\\x80\\xc0\\xaf"),
                      # a cut falls between the two bytes of an e-acute: it moves back to the character's start
                      ("x" + "\u00e9" * 200, "x" + "\u00e9" * 95 + "[... 146 bytes ...]" + "\u00e9" * 32)]
        for argument, shown in cases:
            with self.subTest(argument[:20]):
                result = run(argument)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stderr.decode(), f"capital-quiz: unexpected argument '{shown}'\n"
                                 "Try 'capital-quiz --help' for more information.\n")

    def test_a_seed_replays_the_same_rounds(self):
        answers = b"Lima,Quito,Caracas\nx\n\nSantiago\n" * 20
        first, second, other = (run("--seed", seed, stdin=answers) for seed in ("4294967295", "4294967295", "17"))
        self.assertEqual(first.returncode, 0)
        self.assertEqual(first.stdout, second.stdout)
        self.assertNotEqual(first.stdout, other.stdout)
        self.assertEqual(run("--seed=17", stdin=answers).stdout, other.stdout)

    def test_a_double_dash_alone_runs_the_quiz(self):
        self.assertIn(b"Study round over!\r\n", run("--").stdout)

    def test_help_that_cannot_be_written_is_a_failure(self):
        with open("/dev/full", "wb") as full:
            result = run("--help", stdout=full)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, b"capital-quiz: write error: No space left on device\n")


class Manual(unittest.TestCase):
    def test_the_manual_page_formats_without_warnings_in_80_columns(self):
        """As man shows it in an 80-column terminal (MANWIDTH=80: lines of 78), with every warning on;
        its sections in the usual order of manual pages."""
        result = subprocess.run(["groff", "-man", "-ww", "-Tutf8", "-rLL=78n", MANUAL], capture_output=True,
                                timeout=30)
        self.assertEqual(result.stderr, b"")
        text = re.sub(r".\x08", "", result.stdout.decode())
        self.assertEqual([line for line in text.splitlines() if len(line) > 80], [])
        self.assertEqual(re.findall(r"^([A-Z][A-Z ]+)$", text, re.M),
                         ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "ENVIRONMENT", "FILES",
                          "EXAMPLES", "SEE ALSO"])


if __name__ == "__main__":
    # CAPITAL_QUIZ_LAUNCHER runs the program through another, as wine runs a Windows build.
    PROGRAM = shlex.split(os.environ.get("CAPITAL_QUIZ_LAUNCHER", "")) + [os.path.abspath(sys.argv.pop(1))]
    unittest.main()
