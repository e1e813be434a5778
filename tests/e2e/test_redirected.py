"""The built program on pipes and files: whole rounds answered as a program would play them."""
import os
import re
import select
import shlex
import subprocess
import sys
import tempfile
import time
import unittest

from harness.bank import CAPITALS, QUESTION
from harness.process import run_with_peak_memory
from harness.pty_program import Pseudoterminal
from harness.targets import TARGETS

PROGRAM = None  # the command that starts the program: a launcher (wine), if any, and its path
PIPE_PLAYER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "pipe_player.py")
LAUNCHER_KIB = 0  # the launcher's own peak memory, which the memory limit comes on top of


class Player:
    """Reads the program's output line by line and answers each question as it comes."""

    def __init__(self, stdin=subprocess.PIPE):
        # Unbuffered, so that a wait for output with a time limit sees every byte that came.
        self.proc = subprocess.Popen(PROGRAM, stdin=stdin, stdout=subprocess.PIPE, bufsize=0)
        self.lines = []

    def line(self, timeout=10):
        if not select.select([self.proc.stdout], [], [], timeout)[0]:
            raise AssertionError(f"no output within {timeout} s after:\n" + "\n".join(self.lines[-5:]))
        raw = self.proc.stdout.readline()
        if not raw:
            raise AssertionError("output ended early after:\n" + "\n".join(self.lines[-5:]))
        if not raw.endswith(b"\r\n"):
            raise AssertionError(f"line without CR LF: {raw!r}")
        text = raw[:-2].decode("latin-1")
        self.lines.append(text)
        return text

    def answer(self, text):
        self.send(text.encode("latin-1") + b"\n")

    def send(self, data):
        self.proc.stdin.write(data)
        self.proc.stdin.flush()

    def question(self):
        """Reads the next question's header and question; returns the country asked."""
        self.line()
        question = self.line()
        if not question.startswith(QUESTION):
            raise AssertionError(f"not a question: {question!r}")
        return question[len(QUESTION):]


class RedirectedRound(unittest.TestCase):
    def test_a_whole_round_played_through_pipes(self):
        player = Player()
        header = player.line()
        match = re.fullmatch(r" 1 of (\d+)", header)
        self.assertIsNotNone(match, header)
        asked = int(match.group(1))
        self.assertEqual(asked, 12)  # every weight starts at 1: all twelve are asked
        missed = []
        seen = set()
        for number in range(1, asked + 1):
            if number > 1:
                self.assertEqual(player.line(), f" {number} of {asked}")
            question = player.line()
            self.assertTrue(question.startswith(QUESTION), question)
            country = question[len(QUESTION):]
            seen.add(country)
            if number % 3 == 0:
                player.answer(CAPITALS[country].lower())
                self.assertEqual(player.line(), "Incorrect")
                self.assertEqual(player.line(), f"Correct answer is {CAPITALS[country]}")
                missed.append(country)
            else:
                player.answer("  " + CAPITALS[country])
                self.assertEqual(player.line(), "Correct!")
        self.assertEqual(seen, set(CAPITALS))
        self.assertEqual(player.line(), "Study round over!")
        self.assertEqual(player.line(), f" {asked - len(missed)}of {asked}correct.")
        self.assertEqual(player.line(), "Missed:")
        for country in missed:
            self.assertEqual(player.line(), f"{country} , {CAPITALS[country]}")
        self.assertEqual(player.line(), "Press a key to play again")
        # The end of input ends the program at the replay wait.
        player.proc.stdin.close()
        self.assertEqual(player.proc.stdout.read(), b"")
        player.proc.stdout.close()
        self.assertEqual(player.proc.wait(timeout=10), 0)

    def test_file_in_file_out_ends_by_itself(self):
        answers = "Lima,Quito\n" * 40
        with tempfile.TemporaryFile() as out:
            result = subprocess.run(PROGRAM, input=answers.encode(), stdout=out, timeout=30)
            self.assertEqual(result.returncode, 0)
            out.seek(0)
            transcript = out.read()
        self.assertNotIn(b"\x1b", transcript)
        self.assertTrue(transcript.endswith(b"Press a key to play again\r\n"))
        self.assertEqual(transcript.count(b"\n"), transcript.count(b"\r\n"))
        self.assertGreater(transcript.count(b"Study round over!\r\n"), 2)

    def test_empty_input_plays_one_round_of_empty_answers(self):
        result = subprocess.run(PROGRAM, stdin=subprocess.DEVNULL, capture_output=True, timeout=10)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout.count(b"Incorrect\r\n"), 12)
        self.assertIn(b"\r\n 0of 12correct.\r\n", result.stdout)

    def test_closed_output_pipe_ends_the_program(self):
        result = subprocess.run(f"yes Lima | {shlex.join(PROGRAM)} | head -c 1000 > /dev/null; echo ${{PIPESTATUS[1]}}",
                                shell=True, executable="/bin/bash", capture_output=True, timeout=30)
        self.assertEqual(result.stdout.strip(), b"141")  # ended by SIGPIPE, as any filter

    def test_a_cr_ends_the_answer_at_once(self):
        # Each piece is a write of its own: the verdict must come without another byte, and an LF
        # that comes later belongs to the CR's line end, not to the next answer.
        player = Player()
        country = player.question()
        player.send(CAPITALS[country].encode() + b"\r")
        self.assertEqual(player.line(), "Correct!")
        country = player.question()
        player.send(b"\n")
        time.sleep(0.3)
        player.send(CAPITALS[country].encode() + b"\r")
        self.assertEqual(player.line(), "Correct!")
        player.proc.kill()
        player.proc.wait()


class TwoPipes(unittest.TestCase):
    """The README's player on two pipes stays in step with the quiz for three rounds: the lone line
    end it sends after "Press a key to play again" is the next question's answer, so that question
    is the only one it leaves alone, and every answer it writes meets the question it read."""

    def rounds_played(self, *options):
        """Each round's verdicts as the player's transcript shows them: True for "Correct!"."""
        result = subprocess.run([sys.executable, PIPE_PLAYER, "3", *PROGRAM, *options], capture_output=True,
                                text=True, timeout=120)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        rounds = result.stdout.split("Press a key to play again\n")
        self.assertEqual((len(rounds), rounds[-1]), (4, ""), "three rounds, then the end of the input")
        verdicts = [[verdict == "Correct!" for verdict in re.findall(r"^(Correct!|Incorrect)$", text, re.M)]
                    for text in rounds[:-1]]
        for text, right in zip(rounds, verdicts):
            self.assertIn(f"\n {sum(right)}of {len(right)}correct.\n", text)
        return verdicts

    def test_each_round_after_the_first_misses_only_its_first_question(self):
        first, second, third = self.rounds_played("--seed", "7")
        self.assertEqual(first, [True] * 12)
        for later in (second, third):
            self.assertEqual(later, [False] + [True] * (len(later) - 1))

    def test_a_round_with_no_question_leaves_the_line_end_to_the_next(self):
        with tempfile.TemporaryDirectory() as folder:
            progress = os.path.join(folder, "progress.txt")
            with open(progress, "w") as weights:  # each country asked in 13 % of the rounds
                weights.write("".join(f"{country} 10\n" for country in CAPITALS))
            first, second, third = self.rounds_played("--seed", "173", "--progress", progress)
        self.assertEqual((len(first) > 0, second, len(third) > 1), (True, [], True), "the seed's rounds")
        self.assertEqual(first, [True] * len(first))
        self.assertEqual(third, [False] + [True] * (len(third) - 1))


class StreamFailures(unittest.TestCase):
    """Standard output or input that fails ends the program with status 1 and a line on standard
    error; a stream that is only not ready yet is waited for."""

    # How the stream fails, and the line the program leaves on standard error.
    CASES = [
        ("a full device", "{program} < {answers} > /dev/full", "write error", "No space left on device"),
        ("a closed output", "{program} < {answers} >&-", "write error", "Bad file descriptor"),
        ("a file size limit", "trap '' XFSZ; ulimit -f 1; {program} < {answers} > {scratch}", "write error",
         "File too large"),
        ("a directory as input", "{program} < / > /dev/null", "read error", "Is a directory"),
    ]

    def assertFailureLine(self, stderr, what, reason):
        """The reason is the system's own text: a Windows build words it its own way and ends the
        line as Windows does."""
        if len(PROGRAM) == 1:
            self.assertEqual(stderr, f"capital-quiz: {what}: {reason}\n".encode())
        else:
            self.assertRegex(stderr, rf"\Acapital-quiz: {what}: [^\r\n]+\r\n\Z".encode())

    def test_a_failed_stream_ends_the_program_with_status_1(self):
        with tempfile.TemporaryDirectory() as folder:
            answers = os.path.join(folder, "answers")
            with open(answers, "wb") as f:
                f.write(b"Lima\n" * 100)
            for name, command, what, reason in self.CASES:
                with self.subTest(name):
                    line = command.format(program=shlex.join(PROGRAM), answers=answers, scratch=os.path.join(folder, "out"))
                    result = subprocess.run(line, shell=True, executable="/bin/bash", capture_output=True,
                                            timeout=30)
                    self.assertEqual(result.returncode, 1)
                    self.assertFailureLine(result.stderr, what, reason)

    def test_a_non_blocking_input_is_waited_for(self):
        # Another program may leave a shared pipe non-blocking: a read that would block is no end
        # of the input and no failure.
        read_end, write_end = os.pipe()
        os.set_blocking(read_end, False)
        player = Player(stdin=read_end)
        os.close(read_end)
        with open(write_end, "wb", buffering=0) as answers:
            country = player.question()
            time.sleep(0.3)
            answers.write(CAPITALS[country].encode() + b"\n")
            self.assertEqual(player.line(), "Correct!")
        player.proc.kill()
        player.proc.wait()

    def test_a_non_blocking_output_gets_every_byte(self):
        # The output outgrows the pipe while nobody reads it; a write that would block waits.
        read_end, write_end = os.pipe()
        os.set_blocking(write_end, False)
        proc = subprocess.Popen(PROGRAM, stdin=subprocess.PIPE, stdout=write_end)
        os.close(write_end)
        proc.stdin.write(b"Lima\n" * 3000)
        proc.stdin.close()
        time.sleep(0.5)
        with open(read_end, "rb") as output:
            transcript = output.read()
        self.assertEqual(proc.wait(timeout=30), 0)
        verdicts = transcript.count(b"\r\nCorrect!\r\n") + transcript.count(b"\r\nIncorrect\r\n")
        self.assertGreaterEqual(verdicts, 3000)
        self.assertTrue(transcript.endswith(b"Press a key to play again\r\n"))

    def test_the_terminal_is_restored_before_a_write_error_ends_the_program(self):
        # Answers typed at a terminal, output to a full device: the keys are read in raw mode.
        with Pseudoterminal() as terminal:
            before = terminal.settings()
            with open("/dev/full", "wb") as full:
                proc = subprocess.Popen(PROGRAM, stdin=terminal.slave, stdout=full, stderr=subprocess.PIPE)
            try:
                _, err = proc.communicate(timeout=10)
            finally:
                proc.kill()
            self.assertEqual(proc.returncode, 1)
            self.assertFailureLine(err, "write error", "No space left on device")
            self.assertEqual(terminal.settings(), before)


class BadInput(unittest.TestCase):
    CASES = {
        "zero and 0xFF bytes": b"\0\0\xff\xff,\0Lima\n" * 1000,
        "a 10 MiB line with no line end": b"x" * (10 << 20),
        "300,000 commas": b"," * 300_000,
        "an unclosed quote": b"\"Lima, Quito" * 1000,
        "only CR bytes": b"\r" * 100_000,
        "random bytes": os.urandom(1 << 20),
    }

    def test_any_bytes_end_cleanly_in_bounded_memory(self):
        for name, data in self.CASES.items():
            with self.subTest(name):
                with tempfile.TemporaryFile() as source:
                    source.write(data)
                    source.seek(0)
                    _, status, peak_kib = run_with_peak_memory(PROGRAM, stdin=source, stdout=subprocess.DEVNULL,
                                                               timeout=120)
                self.assertEqual(status, 0)
                self.assertLess(peak_kib - LAUNCHER_KIB, TARGETS["peak_memory_mib"].bound * 1024)


def launcher_kib():
    """Peak memory of the launcher running the program on empty input; 0 with no launcher."""
    if len(PROGRAM) == 1:
        return 0
    _, _, peak_kib = run_with_peak_memory(PROGRAM, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, timeout=60)
    return peak_kib


if __name__ == "__main__":
    # CAPITAL_QUIZ_LAUNCHER runs the program through another, as wine runs a Windows build.
    PROGRAM = shlex.split(os.environ.get("CAPITAL_QUIZ_LAUNCHER", "")) + [os.path.abspath(sys.argv.pop(1))]
    LAUNCHER_KIB = launcher_kib()
    unittest.main()
