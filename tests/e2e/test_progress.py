"""The progress file (--progress FILE): study weights carried over between runs, a malformed or
held file refused before a question is asked, and a save that is whole at any moment."""
import atexit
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

from harness.bank import CAPITALS, QUESTION

PROGRAM = None  # the command that starts the program: a launcher (wine), if any, and its path
HELD_MESSAGE = "in use by another capital-quiz"
WINDOWS = bool(os.environ.get("CAPITAL_QUIZ_LAUNCHER"))  # the Windows build, run under Wine
# Runs a command as user nobody, as another user of the machine would.
NOBODY = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]
NOBODY_IDS = (65534, 65534)
SHARED_PROGRAM = None  # the program's copy that another user can start


def weights_in(text):
    """The weights a saved file holds; fails on anything that is not a whole save."""
    lines = text.decode("ascii").split("\n")
    # LF line ends on every platform.
    if "\r" in text.decode("ascii") or not (lines[0].startswith("# ") and lines[-1] == "" and
                                           len(lines) == len(CAPITALS) + 2):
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


def program_for(user):
    """The program as `user` can start it: another user gets a copy in a folder open to all, since
    the build folder may lie where only its owner can reach."""
    if not user:
        return PROGRAM
    global SHARED_PROGRAM
    if SHARED_PROGRAM is None:
        folder = tempfile.mkdtemp()
        atexit.register(shutil.rmtree, folder)
        os.chmod(folder, 0o755)
        SHARED_PROGRAM = shutil.copy(PROGRAM[-1], folder)
    return [*user, SHARED_PROGRAM]


def run(*arguments, stdin=b"", user=()):
    """The program's answer, its messages' line ends as on POSIX (a Windows build ends them with CR LF)."""
    result = subprocess.run([*program_for(user), *arguments], input=stdin, capture_output=True, timeout=60)
    result.stderr = result.stderr.replace(b"\r\n", b"\n")
    return result


def first_question(transcript):
    return next(line[len(QUESTION):] for line in transcript.decode().split("\r\n") if line.startswith(QUESTION))


def listing(folder):
    """Each name in the folder with its kind, owner, mode, size and time."""
    return {name: (lambda s: (s.st_mode, s.st_uid, s.st_size, s.st_mtime_ns))(os.lstat(os.path.join(folder, name)))
            for name in os.listdir(folder)}


def as_nobody(test):
    """A test of what another user of the machine meets: it needs root to act as user nobody."""
    return unittest.skipUnless(not WINDOWS and os.geteuid() == 0 and shutil.which("setpriv"),
                               "needs root and setpriv, to act as user nobody")(test)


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

    def test_a_second_quiz_is_refused_after_an_editor_replaced_the_file(self):
        holder = Quiz("--progress", self.path)
        holder.line()
        # An editor's save: a new file renamed over the old one, as sed -i makes it.
        with open(self.path + ".new", "w") as file:
            file.write("Peru 4\n")
        os.replace(self.path + ".new", self.path)
        refused = run("--progress", self.path)
        self.assertEqual((refused.returncode, refused.stderr.decode()),
                         (1, f"capital-quiz: {self.path}: {HELD_MESSAGE}\n"))
        self.assertEqual(holder.end(), 0)

    def test_a_file_with_crlf_line_ends_is_read_and_saved_with_lf(self):
        with open(self.path, "wb") as file:
            file.write(b"# notes\r\nPeru 4\r\nChile -2\r\n")
        result = run("--seed", "3", "--progress", self.path, stdin=b"\n")
        self.assertEqual(result.returncode, 0, result.stderr)
        weights = weights_in(self.read())
        asked = first_question(result.stdout)
        self.assertEqual(weights["Peru"] + weights["Chile"], 2 - (asked in ("Peru", "Chile")))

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
        for device in ["/dev/null", *(["NUL", "COM1"] if WINDOWS else [])]:
            with self.subTest(device):
                result = run("--progress", device, stdin=b"Lima\n")
                self.assertEqual((result.returncode, result.stdout, result.stderr.decode()),
                                 (1, b"", f"capital-quiz: {device}: not a regular file\n"))


@unittest.skipIf(WINDOWS, "links, owners and modes of POSIX files")
class SavesHarmNothingElse(unittest.TestCase):
    """A save writes the learner's file and nothing else, whoever may write the folder."""

    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.path = os.path.join(self.folder, "p.txt")

    def tearDown(self):
        shutil.rmtree(self.folder)

    def file(self, name, content="", mode=0o644, owner=None):
        path = os.path.join(self.folder, name)
        with open(path, "w") as file:
            file.write(content)
        os.chmod(path, mode)
        if owner:
            os.chown(path, *owner)
        return path

    def read(self, name):
        with open(os.path.join(self.folder, name), "rb") as file:
            return file.read()

    def plant_link(self, target, name, user=()):
        subprocess.run([*user, "ln", "-s", target, os.path.join(self.folder, name)], check=True)

    def answer_once(self, path=None, user=()):
        result = run("--seed", "1", "--progress", path or self.path, stdin=b"x\n", user=user)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        return first_question(result.stdout)

    @as_nobody
    def test_a_planted_temporary_file_is_never_written_through(self):
        os.chmod(self.folder, 0o777)  # a class's shared folder: writable, but not sticky
        victim = self.file("victim", "precious\n", 0o600)
        self.plant_link(victim, "p.txt.tmp", NOBODY)
        self.answer_once()
        self.assertEqual((self.read("victim"), os.stat(victim).st_mode & 0o777), (b"precious\n", 0o600))
        self.assertEqual(os.readlink(os.path.join(self.folder, "p.txt.tmp")), victim)
        weights_in(self.read("p.txt"))

    def test_only_stale_temporaries_of_the_users_own_are_removed(self):
        self.file("p.txt.saving.Ab12Cd", "# capital-quiz: a country")  # a save that was ended midway
        self.file("p.txt.saving.XY34zw", "Peru 1\n", owner=NOBODY_IDS)
        self.file("p.txt.tmp.Ab12Cd", "mine\n")
        self.file("p.txt.saving.1", "mine\n")
        self.plant_link("victim", "p.txt.saving.Lnk000")
        self.answer_once()
        self.assertEqual(sorted(os.listdir(self.folder)),
                         ["p.txt", "p.txt.lock", "p.txt.saving.1", "p.txt.saving.Lnk000", "p.txt.saving.XY34zw",
                          "p.txt.tmp.Ab12Cd"])

    def test_a_link_given_as_the_file_is_saved_at_the_file_it_leads_to(self):
        os.mkdir(os.path.join(self.folder, "real"))
        self.file("real/progress.txt", "Peru 5\n")
        self.plant_link("real/progress.txt", "p.txt")
        self.plant_link(os.path.join(self.folder, "p.txt"), "chain.txt")
        self.plant_link("real/new.txt", "dangling.txt")
        for name, target, start in [("p.txt", "real/progress.txt", {"Peru": 5}),
                                    ("chain.txt", "real/progress.txt", None),
                                    ("dangling.txt", "real/new.txt", {})]:
            with self.subTest(name):
                before = weights_in(self.read(target)) if start is None else dict.fromkeys(CAPITALS, 1) | start
                asked = self.answer_once(os.path.join(self.folder, name))
                self.assertTrue(os.path.islink(os.path.join(self.folder, name)))
                self.assertEqual(weights_in(self.read(target)), before | {asked: before[asked] - 1})
        self.assertEqual(sorted(os.listdir(os.path.join(self.folder, "real"))),
                         ["new.txt", "new.txt.lock", "progress.txt", "progress.txt.lock"])

    @as_nobody
    def test_a_link_that_another_user_made_is_not_followed(self):
        os.chmod(self.folder, 0o777)
        victim = self.file("victim", "", 0o600)
        self.plant_link(victim, "p.txt", NOBODY)
        self.plant_link(os.path.join(self.folder, "made"), "dangling.txt", NOBODY)
        before = listing(self.folder)
        for name in ("p.txt", "dangling.txt"):
            with self.subTest(name):
                path = os.path.join(self.folder, name)
                result = run("--progress", path, stdin=b"x\n")
                self.assertEqual((result.returncode, result.stdout, result.stderr.decode()),
                                 (1, b"", f"capital-quiz: {path}: a link that another user made, not followed\n"))
        self.assertEqual(listing(self.folder), before)

    @as_nobody
    def test_a_save_keeps_the_owner_group_and_permissions_but_not_set_id_bits(self):
        os.chown(self.folder, *NOBODY_IDS)
        for mode, kept in [(0o640, 0o640), (0o604, 0o604), (0o4755, 0o755), (0o2770, 0o770)]:
            with self.subTest(oct(mode)):
                for name in os.listdir(self.folder):
                    os.remove(os.path.join(self.folder, name))
                self.file("p.txt", "", mode, NOBODY_IDS)
                self.answer_once()  # root's save, as through sudo
                status = os.stat(self.path)
                self.assertEqual((status.st_uid, status.st_gid, status.st_mode & 0o7777), (*NOBODY_IDS, kept))
                lock = os.stat(self.path + ".lock")
                self.assertEqual((lock.st_uid, lock.st_gid, lock.st_mode & 0o7777), (*NOBODY_IDS, kept & 0o666))
                # Neither the file nor its lock keeps its owner from the next run.
                self.answer_once(user=NOBODY)

    @as_nobody
    def test_a_file_that_cannot_be_saved_is_refused_before_the_first_question(self):
        for folder_mode, folder_owner, file_mode, file_owner, reason in [
                (0o755, (0, 0), 0o666, NOBODY_IDS, "Permission denied"),   # a folder nobody may not write
                (0o1777, (0, 0), 0o666, (0, 0), "Operation not permitted"),  # a sticky folder, root's file
                (0o755, NOBODY_IDS, 0o644, (0, 0), "Permission denied")]:  # a file nobody may not write
            with self.subTest(folder=oct(folder_mode), file=oct(file_mode)):
                for name in os.listdir(self.folder):
                    os.remove(os.path.join(self.folder, name))
                os.chmod(self.folder, folder_mode)
                os.chown(self.folder, *folder_owner)
                self.file("p.txt", "Peru 2\n", file_mode, file_owner)
                before = listing(self.folder)
                result = run("--progress", self.path, stdin=b"Lima\n", user=NOBODY)
                self.assertEqual((result.returncode, result.stdout, result.stderr.decode()),
                                 (1, b"", f"capital-quiz: {self.path}: cannot save: {reason}\n"))
                self.assertEqual(listing(self.folder), before)

    def test_a_lock_file_is_never_followed_or_shared(self):
        victim = self.file("victim", "precious\n", 0o600)
        for make, reason in [(lambda name: self.plant_link(victim, name), "its lock file: Too many levels of symbolic links"),
                             (lambda name: os.link(victim, os.path.join(self.folder, name)),
                              "its lock file is not a plain file")]:
            with self.subTest(reason):
                for name in ("p.txt", "p.txt.lock"):
                    if os.path.lexists(os.path.join(self.folder, name)):
                        os.remove(os.path.join(self.folder, name))
                make("p.txt.lock")
                result = run("--progress", self.path, stdin=b"x\n")
                self.assertEqual((result.returncode, result.stdout, result.stderr.decode()),
                                 (1, b"", f"capital-quiz: {self.path}: {reason}\n"))
                self.assertEqual((self.read("victim"), os.stat(victim).st_mode & 0o7777), (b"precious\n", 0o600))


@unittest.skipUnless(WINDOWS, "spellings of a Windows path")
class WindowsPaths(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.folder.cleanup()

    def test_another_spelling_of_a_held_file_is_refused(self):
        path = os.path.join(self.folder.name, "prog.txt")
        holder = Quiz("--progress", path)
        holder.line()
        for spelling in (path + ".", path + " ", path.upper(), os.path.join(self.folder.name, ".", "x", "..", "prog.txt")):
            with self.subTest(spelling):
                refused = run("--progress", spelling)
                self.assertEqual((refused.returncode, refused.stderr.decode()),
                                 (1, f"capital-quiz: {spelling}: {HELD_MESSAGE}\n"))
        self.assertEqual(holder.end(), 0)

    def test_names_outside_the_ansi_code_page_and_long_paths_are_used(self):
        folder = os.path.join(self.folder.name, *["folder" * 8] * 5)
        os.makedirs(folder)
        for path in (os.path.join(self.folder.name, "进度 прогресс.txt"), os.path.join(folder, "progress.txt")):
            with self.subTest(len(path)):
                result = run("--progress", path, stdin=b"Lima\n")
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                with open(path, "rb") as file:
                    weights_in(file.read())


@unittest.skipIf(WINDOWS, "the launcher's system calls are not the program's")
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
