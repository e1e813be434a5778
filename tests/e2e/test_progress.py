"""The progress file (--progress FILE): study weights carried over between runs, a malformed or
held file refused before a question is asked, and a save that is whole at any moment."""
import os
import random
import select
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bank import CAPITALS, QUESTION  # noqa: E402

PROGRAM = None  # the command that starts the program: a launcher (wine), if any, and its path
HELD_MESSAGE = "in use by another capital-quiz"


def weights_in(text):
    """The weights a saved file holds; fails on anything that is not a whole save."""
    lines = text.decode("ascii").split("\n")
    if not (lines[0].startswith("# ") and lines[-1] == "" and len(lines) == len(CAPITALS) + 2):
        raise AssertionError(f"not a whole save: {text!r}")
    weights = {}
    for line in lines[1:-1]:
        country, weight = line.split(" ")
        if country not in CAPITALS or not -2 <= int(weight) <= 10:
            raise AssertionError(f"bad line {line!r} in {text!r}")
        weights[country] = int(weight)
    return weights


class Quiz:
    """The program on two pipes, answering each question as `answer` says."""

    def __init__(self, *arguments):
        self.proc = subprocess.Popen([*PROGRAM, *arguments], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, bufsize=0)

    def line(self, timeout=30):
        if not select.select([self.proc.stdout], [], [], timeout)[0]:
            raise AssertionError(f"no output within {timeout} s")
        raw = self.proc.stdout.readline()
        if not raw:
            raise AssertionError("output ended early: " + self.proc.stderr.read().decode(errors="replace"))
        return raw.rstrip(b"\r\n").decode("latin-1")

    def play_round(self, answer):
        """Plays one round; returns the countries asked."""
        asked = []
        while (text := self.line()) != "Press a key to play again":
            if text.startswith(QUESTION):
                country = text[len(QUESTION):]
                asked.append(country)
                self.proc.stdin.write(answer(country).encode() + b"\n")
        return asked

    def end(self):
        self.proc.stdin.close()
        self.proc.stdout.read()
        self.proc.stdout.close()
        status = self.proc.wait(timeout=30)
        self.proc.stderr.close()
        return status


def run(*arguments, stdin=b""):
    """The program's answer, its messages' line ends as on POSIX (a Windows build ends them with CR LF)."""
    result = subprocess.run([*PROGRAM, *arguments], input=stdin, capture_output=True, timeout=60)
    result.stderr = result.stderr.replace(b"\r\n", b"\n")
    return result


def first_question(transcript):
    return next(line[len(QUESTION):] for line in transcript.decode().split("\r\n") if line.startswith(QUESTION))


class ProgressFile(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.folder.name, "progress.txt")

    def tearDown(self):
        self.folder.cleanup()

    def read(self):
        with open(self.path, "rb") as file:
            return file.read()

    def test_weights_carry_over_between_runs(self):
        first = Quiz("--progress", self.path)
        self.assertEqual(len(first.play_round(lambda country: CAPITALS[country])), 12)
        self.assertEqual(first.end(), 0)
        self.assertEqual(weights_in(self.read()), dict.fromkeys(CAPITALS, 2))
        # Known countries now come up less often, and a wrong answer takes them from 2, not 1.
        second = Quiz(f"--progress={self.path}")
        asked = second.play_round(lambda country: "?")
        self.assertEqual(second.end(), 0)
        expected = {country: 1 if country in asked else 2 for country in CAPITALS}
        self.assertEqual(weights_in(self.read()), expected)

    def test_malformed_files_are_refused_and_left_untouched(self):
        cases = [
            (b"Peru 1\nAtlantis 3\n", "2: unknown country 'Atlantis'"),
            (b"Peru 11\n", "1: weight '11' is not a whole number from -2 to 10"),
            (b"Peru 1\nChile 2\nLima\n", "3: not a country and its weight"),
            (b"Peru 1\nPeru 2\n", "2: Peru given twice"),
            (b"Peru 1\x00\xff\xfe\n", "1: not plain text"),
            (bytes(random.Random(7).randrange(256) for _ in range(4000)), None),
            (b"#" * (1 << 20), ": not a progress file: larger than 65536 bytes"),
        ]
        for content, fault in cases:
            with self.subTest(content[:40]):
                with open(self.path, "wb") as file:
                    file.write(content)
                os.utime(self.path, (1000000000, 1000000000))
                result = run("--progress", self.path, stdin=b"Lima\n")
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                message = result.stderr.decode()
                if fault is None:
                    self.assertRegex(message, rf"\Acapital-quiz: {self.path}:\d+: \S")
                else:
                    separator = "" if fault.startswith(":") else ":"
                    self.assertEqual(message, f"capital-quiz: {self.path}{separator}{fault}\n")
                self.assertEqual(self.read(), content)
                self.assertEqual(os.stat(self.path).st_mtime, 1000000000)

    def test_a_held_file_is_refused(self):
        holder = Quiz("--progress", self.path)
        holder.line()  # the holder has started its round
        refused = run("--progress", self.path, stdin=b"Lima\n")
        self.assertEqual(refused.returncode, 1)
        self.assertEqual(refused.stdout, b"")
        self.assertEqual(refused.stderr.decode(), f"capital-quiz: {self.path}: {HELD_MESSAGE}\n")
        holder.proc.kill()
        holder.end()
        # The lock goes with its holder, however that ends.
        self.assertEqual(run("--progress", self.path).returncode, 0)

    def test_a_held_file_is_refused_after_saves_replaced_it(self):
        holder = Quiz("--progress", self.path)
        holder.play_round(lambda country: CAPITALS[country])
        refused = run("--progress", self.path)
        self.assertEqual((refused.returncode, refused.stderr.decode()),
                         (1, f"capital-quiz: {self.path}: {HELD_MESSAGE}\n"))
        self.assertEqual(holder.end(), 0)

    def test_answers_never_given_leave_the_saved_weights_as_they_were(self):
        with open(self.path, "w") as file:
            file.write("Peru 3\n")
        result = run("--seed", "1", "--progress", self.path, stdin=b"x\n")
        self.assertEqual(result.returncode, 0)
        # The transcript is the one of a run without the file: the rest of the round's answers are
        # empty and wrong, but only the one answer given changed a weight.
        self.assertEqual(result.stdout, run("--seed", "1", stdin=b"x\n").stdout)
        expected = dict.fromkeys(CAPITALS, 1) | {"Peru": 3}
        asked = first_question(result.stdout)
        expected[asked] -= 1
        self.assertEqual(weights_in(self.read()), expected)

    def test_names_in_messages_are_escaped_and_cut_short(self):
        folder = os.path.join(self.folder.name, "no folder")
        unknown = "Atlantis" * 2000
        with open(self.path, "w") as file:
            file.write(f"Peru 1\n{unknown} 3\n")
        for path, status, message in [
                (os.path.join(folder, "p\x1b]0;x\x07.txt"), 1, f"capital-quiz: {folder}/p\\e]0;x\\x07.txt: "),
                (self.path, 2, f"capital-quiz: {self.path}:2: unknown country '{unknown[:175]}"
                               f"[... 15762 bytes ...]{unknown[-63:]}'\n")]:
            with self.subTest(path=path[-20:]):
                result = run("--progress", path)
                self.assertEqual((result.returncode, result.stdout), (status, b""))
                self.assertTrue(result.stderr.decode().startswith(message), result.stderr)
                self.assertEqual(result.stderr.count(b"\n"), 1, result.stderr)

    def test_a_file_the_system_refuses_ends_with_status_1(self):
        result = run("--progress", self.folder.name)
        self.assertEqual(result.returncode, 1)
        self.assertTrue(result.stderr.startswith(f"capital-quiz: {self.folder.name}: ".encode()), result.stderr)


@unittest.skipIf(os.environ.get("CAPITAL_QUIZ_LAUNCHER"), "the launcher's system calls are not the program's")
@unittest.skipUnless(shutil.which("strace"), "needs strace")
class InterruptedSaves(unittest.TestCase):
    """strace stops the program at a chosen system call: killed there, or failed there."""

    ANSWERS = b"Lima\nx\nQuito\nCaracas,La Paz\n"
    START = "# a learner's file\n" + "".join(f"{country} 5\n" for country in CAPITALS)

    def run_injected(self, folder, injection):
        path = os.path.join(folder, "progress.txt")
        with open(path, "w") as file:
            file.write(self.START)
        call = injection.split(":")[0]
        result = subprocess.run(["strace", "-f", "-o", "/dev/null", "-e", f"trace={call}", "-e", f"inject={injection}",
                                 *PROGRAM, "--progress", path], input=self.ANSWERS, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, timeout=60)
        with open(path, "rb") as file:
            content = file.read()
        # The old file, or a whole save.
        if content != self.START.encode():
            weights_in(content)
        return path, result, content

    def test_a_kill_at_any_step_of_a_save_leaves_a_whole_file(self):
        with tempfile.TemporaryDirectory() as folder:
            for call in ["openat", "fchmod", "fcntl", "write", "fsync", "rename", "close"]:
                for when in range(1, 40):
                    with self.subTest(call=call, when=when):
                        _, result, _ = self.run_injected(folder, f"{call}:signal=KILL:when={when}")
                        self.assertIn(result.returncode, (0, -signal.SIGKILL))

    def test_a_save_that_fails_ends_the_quiz_and_says_so(self):
        with tempfile.TemporaryDirectory() as folder:
            for call in ["fchmod", "fsync", "rename"]:
                for when in range(1, 5):
                    with self.subTest(call=call, when=when):
                        path, result, content = self.run_injected(folder, f"{call}:error=EIO:when={when}")
                        self.assertEqual(result.returncode, 1)
                        self.assertEqual(result.stderr.decode(),
                                         f"capital-quiz: {path}: cannot save: Input/output error\n")

if __name__ == "__main__":
    # CAPITAL_QUIZ_LAUNCHER runs the program through another, as wine runs a Windows build.
    PROGRAM = shlex.split(os.environ.get("CAPITAL_QUIZ_LAUNCHER", "")) + [os.path.abspath(sys.argv.pop(1))]
    unittest.main()
