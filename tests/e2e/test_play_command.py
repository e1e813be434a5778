"""The README's play command on a machine with nothing but a compiler and CMake: GoogleTest, Google
Benchmark and python3 hidden in a mount namespace of its own, the command configures, builds the
program without a warning, and plays."""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

SOURCE = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
# What the tests and benchmarks need, and the program must not.
HIDDEN = ["/usr/include/gtest", "/usr/include/gmock", "/usr/src/googletest", "/usr/src/gtest",
          "/usr/lib/*/cmake/GTest", "/usr/lib/*/libgtest*", "/usr/lib/*/libgmock*",
          "/usr/include/benchmark", "/usr/lib/*/cmake/benchmark", "/usr/lib/*/libbenchmark*",
          "/usr/bin/python3*", "/usr/local/bin/python3*"]
PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"


def play_command():
    with open(os.path.join(SOURCE, "README.md")) as readme:
        text = readme.read()
    return re.search(r"\n## Play\n\n```sh\n(.*?)\n```", text, re.S).group(1)


def hiding_script():
    """Mounts over each hidden thing: an empty folder over a folder, /dev/null over a file."""
    lines = ["set -e"]
    for path in sorted({match for pattern in HIDDEN for match in glob.glob(pattern)}):
        if os.path.isdir(path) and not os.path.islink(path):
            lines.append(f"mount -t tmpfs none '{path}'")
        elif not os.path.islink(path):
            lines.append(f"mount --bind /dev/null '{path}'")
    return "\n".join(lines)


def namespaces_work():
    return shutil.which("unshare") and subprocess.run(["unshare", "-m", "true"], capture_output=True).returncode == 0


@unittest.skipUnless(namespaces_work(), "needs a mount namespace (unshare -m, as root)")
class PlayCommand(unittest.TestCase):
    def test_builds_and_plays_without_the_test_tools(self):
        with tempfile.TemporaryDirectory() as folder:
            tree = os.path.join(folder, "capital-quiz")
            shutil.copytree(SOURCE, tree, ignore=shutil.ignore_patterns("build*", ".git", "__pycache__"))
            script = "\n".join([hiding_script(), "! command -v python3", "cd " + tree,
                                "printf 'Lima\\n' | { " + play_command() + " ; }"])
            started = time.monotonic()
            result = subprocess.run(["unshare", "-m", "sh", "-c", script], capture_output=True, text=True,
                                    env={"PATH": PATH, "HOME": folder, "LANG": "C.UTF-8"}, timeout=1200)
            seconds = time.monotonic() - started
            output = result.stdout + result.stderr
            self.assertEqual(result.returncode, 0, output)
            for missing in ("GoogleTest", "Google Benchmark", "python3"):
                self.assertIn(f"-- {missing} not found", output)
            self.assertIn("Study round over!", output)
            self.assertNotRegex(output, r"(?i)warning")
            print(f"\nplay command: {seconds:.0f} s to configure, build and play", file=sys.stderr)


if __name__ == "__main__":
    sys.argv.pop(1)  # the built program: this test builds its own
    unittest.main()
