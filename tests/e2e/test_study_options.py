"""The learner's options through pipes: --lenient answers, --rounds sessions, the --stats picture,
and the decks of --deck (the shipped ones, a round of each, deck files and their faults)."""
import os
import re
import select
import shlex
import subprocess
import sys
import tempfile
import unittest

from harness.bank import CAPITALS, QUESTION

PROGRAM = None  # the command that starts the program: a launcher (wine), if any, and its path
REPLAY = "Press a key to play again"
DECK_SIZES = {"south-america": 12, "north-america": 23, "europe": 44, "africa": 54, "asia": 48, "oceania": 14}

# An accented vowel in UTF-8 and in code page 437, the two forms of redirected input.
ACCENTED = {"a": ("\u00e1".encode(), b"\xa0"), "e": ("\u00e9".encode(), b"\x82"), "i": ("\u00ed".encode(), b"\xa1"),
            "o": ("\u00f3".encode(), b"\xa2"), "u": ("\u00fa".encode(), b"\xa3")}


def run(*arguments, stdin=b""):
    """The program's answer, its line ends as on POSIX (a Windows build ends its messages with CR LF)."""
    result = subprocess.run([*PROGRAM, *arguments], input=stdin, capture_output=True, timeout=120)
    result.stderr = result.stderr.replace(b"\r\n", b"\n")
    return result


def play(arguments, answer):
    """Runs the program on two pipes, answering each question with answer(country) (bytes); after a
    replay prompt the next byte is a blind "?" answer. Returns the lines and the exit status."""
    proc = subprocess.Popen([*PROGRAM, *arguments], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, bufsize=0)
    lines, blind = [], False
    while True:
        if not select.select([proc.stdout], [], [], 60)[0]:
            proc.kill()
            raise AssertionError("no output within 60 s: " + "\n".join(lines[-5:]))
        raw = proc.stdout.readline()
        if not raw:
            break
        text = raw.rstrip(b"\r\n").decode("latin-1")
        lines.append(text)
        if text.startswith(QUESTION):
            if not blind:
                proc.stdin.write(answer(text[len(QUESTION):]) + b"\n")
            blind = False
        elif text == REPLAY:
            proc.stdin.write(b"?\n")
            blind = True
    proc.stdin.close()
    proc.stdout.close()
    proc.stderr.close()
    return lines, proc.wait(timeout=30)


def folded_forms(capital, n):
    """The capital as a learner may type it: in another letter case, with an accent on a vowel in
    UTF-8 or in code page 437, with blanks after it."""
    vowel = next(i for i, c in enumerate(capital.lower()) if c in ACCENTED)
    utf8, cp437 = ACCENTED[capital.lower()[vowel]]
    head, tail = capital[:vowel].encode(), capital[vowel + 1:].encode()
    return [capital.lower().encode() + b"  ", head.upper() + utf8 + tail.upper(), head + cp437 + tail][n % 3]


class Help(unittest.TestCase):
    def test_help_explains_each_option(self):
        result = run("--help")
        self.assertEqual(result.returncode, 0)
        text = result.stdout.decode().replace("\r\n", "\n")
        for option in ("--deck NAME|FILE", "--deck list", "--lenient", "--rounds N", "--stats"):
            self.assertIn(option, text)
        self.assertIn("capital-quiz --progress capitals.txt --lenient --rounds 3\n", text)


class Lenient(unittest.TestCase):
    def test_folded_answers_and_sucre_are_right_and_show_the_spelling(self):
        forms = iter(range(1000))
        answers = {**CAPITALS, "Bolivia": "sucre"}
        lines, status = play(["--lenient", "--rounds", "1"],
                             lambda country: folded_forms(answers[country], next(forms)))
        self.assertEqual(status, 0)
        asked = [line[len(QUESTION):] for line in lines if line.startswith(QUESTION)]
        self.assertEqual(len(asked), 12)
        for country in asked:
            verdict = lines.index(QUESTION + country) + 1
            spelling = "Sucre" if country == "Bolivia" else CAPITALS[country]
            self.assertEqual(lines[verdict:verdict + 2], ["Correct!", f"({spelling})"], country)
        self.assertIn(" 12of 12correct.", lines)

    def test_without_it_and_for_misspellings_answers_stay_wrong(self):
        for arguments, answer in [([], lambda country: CAPITALS[country].lower().encode()),
                                  (["--lenient"], lambda country: CAPITALS[country].encode() + b"x")]:
            with self.subTest(arguments):
                lines, status = play([*arguments, "--rounds", "1"], answer)
                self.assertEqual(status, 0)
                self.assertNotIn("Correct!", lines)
                self.assertIn(" 0of 12correct.", lines)


class Rounds(unittest.TestCase):
    def test_the_session_ends_after_its_rounds_with_its_summary(self):
        lines, status = play(["--rounds", "2"], lambda country: b"Lima")
        self.assertEqual(status, 0)
        self.assertEqual(lines.count("Study round over!"), 2)
        self.assertEqual(lines.count(REPLAY), 1)
        summary = lines[lines.index("Study session over!"):]
        self.assertEqual(summary[1], "Rounds played: 2")
        self.assertRegex(summary[2], r"\ARight answers: [12] of (1[3-9]|2[0-4])\Z")
        self.assertEqual(summary[3], "Missed most often:")
        self.assertEqual(len(summary), 4 + 5)
        self.assertTrue(all(re.fullmatch(r".+ , .+ \(2 times\)", line) for line in summary[4:]), summary)

    def test_redirected_input_stops_after_the_rounds_even_with_more_to_come(self):
        result = run("--rounds", "1", stdin=b"Lima\n" * 5000)
        self.assertEqual(result.returncode, 0)
        text = result.stdout.decode()
        self.assertEqual(text.count("Study round over!"), 1)
        self.assertNotIn(REPLAY, text)
        self.assertTrue(text.endswith("Rounds played: 1\r\nRight answers: 1 of 12\r\nMissed most often:\r\n"
                                      "Brazil , Brasilia (1 time)\r\nArgentina , Buenos Aires (1 time)\r\n"
                                      "Chile , Santiago (1 time)\r\nColombia , Bogota (1 time)\r\n"
                                      "Venezuela , Caracas (1 time)\r\n"), text[-300:])
        self.assertEqual(result.stderr, b"")

    def test_a_count_out_of_range_is_a_usage_error(self):
        for value in ("0", "1000001", "-1", "+2", "two", "", "99999999999"):
            with self.subTest(value):
                result = run(f"--rounds={value}")
                self.assertEqual((result.returncode, result.stdout), (2, b""))
                self.assertIn(f"capital-quiz: invalid number of rounds '{value}': a whole number from 1 to "
                              "1000000 is needed\n".encode(), result.stderr)
        self.assertIn(b"missing value of option '--rounds'", run("--rounds").stderr)
        self.assertEqual(run("--rounds", "1000000", stdin=b"").returncode, 0)


class Stats(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.folder.name, "progress.txt")

    def tearDown(self):
        self.folder.cleanup()

    def write(self, content):
        with open(self.path, "wb") as file:
            file.write(content)
        os.utime(self.path, (1000000000, 1000000000))

    def assert_untouched(self, content):
        with open(self.path, "rb") as file:
            self.assertEqual(file.read(), content)
        self.assertEqual(os.stat(self.path).st_mtime, 1000000000)
        self.assertEqual(os.listdir(self.folder.name), ["progress.txt"])

    def test_the_picture_of_a_progress_file(self):
        content = b"# notes\nPeru 3\nBrazil 10\nChile 5\nBolivia -2\nColombia 4\n"
        self.write(content)
        result = run("--progress", self.path, "--stats", stdin=b"Lima\n")
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(result.stdout.decode(), "\r\n".join([
            "Country    Capital       Weight  Chance",
            "Peru       Lima               3    64 %  #############",
            "Brazil     Brasilia          10    13 %  ### learnt",
            "Argentina  Buenos Aires       1   100 %  ####################",
            "Chile      Santiago           5    41 %  ######## learnt",
            "Colombia   Bogota             4    51 %  ##########",
            "Venezuela  Caracas            1   100 %  ####################",
            "Bolivia    La Paz            -2   100 %  ####################",
            "Uruguay    Montevideo         1   100 %  ####################",
            "Ecuador    Quito              1   100 %  ####################",
            "Guyana     Georgetown         1   100 %  ####################",
            "Paraguay   Asuncion           1   100 %  ####################",
            "Suriname   Paramaribo         1   100 %  ####################",
            "",
            "Learnt 2 of 12: weight 5 or more, asked in fewer than half of the rounds.",
            ""]))
        self.assert_untouched(content)

    def test_what_it_refuses(self):
        self.write(b"Algeria 3\n")
        for arguments, status, message in [
            (["--stats"], 2, "capital-quiz: option '--stats' needs --progress FILE\n"
                             "Try 'capital-quiz --help' for more information.\n"),
            (["--stats", "--progress", self.path], 2, f"capital-quiz: {self.path}:1: unknown country 'Algeria'\n"),
            (["--stats", "--progress", self.path + "x"], 1, None),
        ]:
            with self.subTest(arguments):
                result = run(*arguments)
                self.assertEqual((result.returncode, result.stdout), (status, b""))
                if message is None:
                    self.assertTrue(result.stderr.startswith(f"capital-quiz: {self.path}x: ".encode()), result.stderr)
                else:
                    self.assertEqual(result.stderr.decode(), message)
        self.assertEqual(run("--stats", "--progress", self.path, "--deck", "africa").returncode, 0)
        self.assert_untouched(b"Algeria 3\n")


class Decks(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.folder.cleanup()

    def file(self, name, content):
        path = os.path.join(self.folder.name, name)
        with open(path, "wb") as f:
            f.write(content)
        return path

    def test_the_list_names_each_shipped_deck_and_its_size(self):
        result = run("--deck", "list")
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        listed = [line.split() for line in result.stdout.decode().replace("\r\n", "\n").splitlines()]
        self.assertEqual({words[0]: int(words[1]) for words in listed}, DECK_SIZES)
        self.assertEqual(listed[0], ["south-america", "12", "countries", "(the", "default)"])

    def test_a_round_of_each_shipped_deck(self):
        """A first run learns the capitals from the verdicts; the same seed replays its round, and
        every answer is right."""
        for deck, size in DECK_SIZES.items():
            with self.subTest(deck):
                arguments = ["--deck", deck, "--seed", "11", "--rounds", "1"]
                lines, status = play(arguments, lambda country: b"?")
                self.assertEqual(status, 0)
                asked = [line[len(QUESTION):] for line in lines if line.startswith(QUESTION)]
                self.assertEqual(sorted(asked), sorted(set(asked)))
                self.assertEqual(len(asked), size)
                capitals = {country: lines[lines.index(QUESTION + country) + 2][len("Correct answer is "):]
                            for country in asked}
                lines, status = play(arguments, lambda country: capitals[country].encode())
                self.assertEqual(status, 0)
                self.assertIn(f" {size}of {size}correct.", lines)
                self.assertEqual(lines[-1], "Nothing missed.")

    def test_a_deck_file_is_asked_and_its_alternatives_count_when_lenient(self):
        path = self.file("deck.txt", b"# two countries\r\n\"Korea, South\",Seoul\r\nBolivia, La Paz, Sucre\r\n")
        lines, status = play(["--deck", path, "--lenient", "--rounds", "1"],
                             lambda country: b"seoul" if country == "Korea, South" else b"Sucre")
        self.assertEqual(status, 0)
        self.assertEqual(sorted(line for line in lines if line.startswith(QUESTION)),
                         [QUESTION + "Bolivia", QUESTION + "Korea, South"])
        self.assertIn("(Seoul)", lines)
        self.assertIn(" 2of 2correct.", lines)

    def test_a_progress_file_keeps_its_decks_countries(self):
        progress = os.path.join(self.folder.name, "africa.txt")
        lines, status = play(["--deck", "africa", "--progress", progress, "--rounds", "1"], lambda country: b"?")
        self.assertEqual(status, 0)
        with open(progress, "rb") as f:
            saved = f.read().decode()
        self.assertIn("\nSouth Africa 0\n", saved)
        self.assertEqual(saved.count("\n"), 1 + 54)
        result = run("--progress", progress)
        self.assertEqual((result.returncode, result.stdout), (2, b""))
        self.assertEqual(result.stderr.decode(), f"capital-quiz: {progress}:2: unknown country 'Algeria'\n")

    def test_a_deck_that_cannot_be_used_is_refused_before_anything_is_drawn(self):
        cases = [
            (b"Peru,Lima\nChile\n", ":2: no comma between a country and its capital"),
            (b"Peru,Lima\nPeru,Cuzco\n", ":2: Peru given twice"),
            (b",Lima\n", ":1: no country name"),
            ("Colombia,Bogot\u00e1\n".encode(), ":1: a character outside plain ASCII, which not every console shows"),
            (b"Peru,\x00\x01\xff\n", ":1: not text"),
            ("".join(f"Country {i},Capital\n" for i in range(55)).encode(), ":55: more than 54 countries"),
            (b"# nothing\n", ": not a deck: no countries"),
            (b"#" * 70000, ": not a deck: larger than 65536 bytes"),
        ]
        for content, fault in cases:
            with self.subTest(fault):
                path = self.file("bad.txt", content)
                result = run("--deck", path, stdin=b"Lima\n")
                self.assertEqual((result.returncode, result.stdout), (2, b""))
                self.assertEqual(result.stderr.decode(), f"capital-quiz: {path}{fault}\n")
        missing = os.path.join(self.folder.name, "afrika")
        result = run("--deck", missing)
        self.assertEqual((result.returncode, result.stdout), (2, b""))
        self.assertTrue(result.stderr.decode().startswith(
            f"capital-quiz: {missing}: no deck of this name (see --deck list), nor a file to read: "), result.stderr)
        self.assertIn(b"missing value of option '--deck'", run("--deck=").stderr)
        # A name that could work the terminal is shown escaped.
        result = run("--deck", missing + "\x1b[2J")
        self.assertEqual(result.returncode, 2)
        self.assertTrue(result.stderr.startswith(f"capital-quiz: {missing}\\e[2J: ".encode()), result.stderr)


if __name__ == "__main__":
    # CAPITAL_QUIZ_LAUNCHER runs the program through another, as wine runs a Windows build.
    PROGRAM = shlex.split(os.environ.get("CAPITAL_QUIZ_LAUNCHER", "")) + [os.path.abspath(sys.argv.pop(1))]
    unittest.main()
