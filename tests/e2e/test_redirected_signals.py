"""The built program with both standard streams redirected, ended by a signal: what it had printed
reaches the output, whole, and a reader that stopped reading does not hold the ending up."""
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from harness.bank import CAPITALS, QUESTION
from harness.process import stopped
from harness.terminal import wait_until

PROGRAM = None


def size(f):
    return os.fstat(f.fileno()).st_size


class EndingSignals(unittest.TestCase):
    def run_answering_lima(self, out):
        """The program answering "Lima" from a file, as fast as it can, for seconds: it never
        waits for input (which it would first write everything out for)."""
        answers = tempfile.TemporaryFile()
        answers.write(b"Lima\n" * 2_000_000)
        answers.seek(0)
        proc = subprocess.Popen([PROGRAM], stdin=answers, stdout=out)
        answers.close()
        self.addCleanup(proc.kill)
        return proc

    def assert_whole_questions(self, transcript):
        """Each question asked is followed by its verdict on "Lima", as the program printed them:
        no piece lost, doubled or out of order in between."""
        lines = transcript.split(b"\r\n")[:-1]
        for i, line in enumerate(lines[:-2]):
            if line.startswith(QUESTION.encode()):
                capital = CAPITALS[line[len(QUESTION):].decode()]
                verdict = [b"Correct!"] if capital == "Lima" else [b"Incorrect", f"Correct answer is {capital}".encode()]
                self.assertEqual(lines[i + 1:i + 1 + len(verdict)], verdict)

    def test_an_ending_signal_delivers_the_gathered_output(self):
        # Stopped while it runs at full speed, the program holds output not yet written (unless
        # stopped within the instant after writing it all); the ending signal comes before it
        # goes on.
        for ending in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(ending.name), tempfile.TemporaryFile() as out:
                proc = self.run_answering_lima(out)
                wait_until(lambda: size(out) > 256 * 1024, "a run at full speed")
                proc.send_signal(signal.SIGSTOP)
                wait_until(lambda: stopped(proc.pid), "the stop")
                written = size(out)
                proc.send_signal(ending)
                proc.send_signal(signal.SIGCONT)
                self.assertEqual(proc.wait(timeout=10), -ending)
                self.assertGreater(size(out), written)
                out.seek(0)
                self.assert_whole_questions(out.read())

    def test_a_reader_that_stopped_reading_does_not_hold_the_ending_up(self):
        proc = self.run_answering_lima(subprocess.PIPE)
        wait_until(lambda: os.read(proc.stdout.fileno(), 1) != b"", "output")
        time.sleep(0.5)  # the pipe fills; the program waits to write
        began = time.monotonic()
        proc.send_signal(signal.SIGTERM)
        self.assertEqual(proc.wait(timeout=20), -signal.SIGTERM)
        self.assertLess(time.monotonic() - began, 10)
        proc.stdout.close()


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
