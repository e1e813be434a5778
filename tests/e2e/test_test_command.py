"""The test command's own scripts: installing the tools (scripts/install-tools.sh) and the summary
that scripts/test.sh ends with, its presets and static analysis stood in for by stubs."""
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
PRESETS = ["test", "sanitize", "tsan", "fuzz", "windows"]


def write_script(path, text):
    with open(path, "w") as script:
        script.write("#!/bin/sh\n" + text)
    os.chmod(path, stat.S_IRWXU | stat.S_IRGRP | stat.S_IXGRP | stat.S_IROTH | stat.S_IXOTH)


class InstallTools(unittest.TestCase):
    """The script with an apt-get on the PATH that only notes that it ran."""

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        os.chmod(self.folder.name, 0o755)  # for the run as another user
        self.script = os.path.join(self.folder.name, "install-tools.sh")
        shutil.copy(os.path.join(SOURCE, "scripts", "install-tools.sh"), self.script)
        self.bin = os.path.join(self.folder.name, "bin")
        os.mkdir(self.bin)
        self.apt_log = os.path.join(self.folder.name, "apt-get.log")
        write_script(os.path.join(self.bin, "apt-get"), f'echo "$*" >> {self.apt_log}\n')

    def run_script(self, path, as_user=None, **environment):
        env = {"PATH": path, **environment}
        user = [shutil.which("setpriv"), f"--reuid={as_user}", f"--regid={as_user}", "--clear-groups"]
        return subprocess.run([*(user if as_user else []), "/bin/bash", self.script], env=env, capture_output=True,
                              text=True, timeout=60)

    def apt_ran(self):
        return os.path.exists(self.apt_log)

    def test_nothing_missing_runs_no_apt(self):
        path = self.bin + ":" + os.environ["PATH"]
        if self.run_script(path, CAPITAL_QUIZ_NO_INSTALL="1").returncode != 0:
            self.skipTest("some of the tools are missing here")
        result = self.run_script(path)
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "", ""))
        self.assertFalse(self.apt_ran())

    def test_what_is_missing_is_named_when_installing_is_off_or_not_root(self):
        cases = [({"CAPITAL_QUIZ_NO_INSTALL": "1"}, None, "CAPITAL_QUIZ_NO_INSTALL is set")]
        if os.geteuid() == 0 and shutil.which("setpriv"):
            cases.append(({}, "65534", "not root"))
        elif not os.environ.get("CAPITAL_QUIZ_NO_INSTALL"):
            cases.append(({}, None, "not root"))
        for environment, user, why in cases:
            with self.subTest(why):
                # Not one of the commands it looks for is on this PATH.
                result = self.run_script(self.bin, as_user=user, **environment)
                self.assertEqual(result.returncode, 1)
                self.assertIn(f"install-tools: missing, not installed ({why}): cmake g++ ", result.stderr)
                self.assertRegex(result.stderr,
                                 r"install them as root with: apt-get install cmake g\+\+ .*clang-format\n")
                self.assertFalse(self.apt_ran())


class Summary(unittest.TestCase):
    """scripts/test.sh in a copy of the scripts folder, with cmake, ctest, install-tools.sh and lint.sh
    stubs that fail the steps named in $FAIL (such as "tsan:test fuzz:build lint")."""

    def run_test_command(self, fail):
        with tempfile.TemporaryDirectory() as folder:
            scripts = os.path.join(folder, "scripts")
            stubs = os.path.join(folder, "bin")
            os.mkdir(scripts)
            os.mkdir(stubs)
            shutil.copy(os.path.join(SOURCE, "scripts", "test.sh"), scripts)
            calls = os.path.join(folder, "calls")
            fails = 'case " $FAIL " in *" $1 "*) exit 1;; esac\n'
            write_script(os.path.join(scripts, "install-tools.sh"), "")
            write_script(os.path.join(scripts, "lint.sh"), 'set -- lint\n' + fails)
            write_script(os.path.join(stubs, "cmake"), f'echo "cmake $*" >> {calls}\n'
                         'if [ "$1" = --build ]; then set -- "$3:build"; else set -- "$2:configure"; fi\n' + fails)
            write_script(os.path.join(stubs, "ctest"), f'echo "ctest $*" >> {calls}\n'
                         'case " $FAIL " in *" $2:test "*) echo "71% tests passed, 2 tests failed out of 7"; exit 8;; '
                         'esac\necho "100% tests passed, 0 tests failed out of 7"\n')
            result = subprocess.run(["bash", os.path.join(scripts, "test.sh")], capture_output=True, text=True,
                                    env=dict(os.environ, PATH=stubs + ":" + os.environ["PATH"], FAIL=fail),
                                    timeout=60)
            with open(calls) as f:
                ran = f.read()
        summary = result.stdout.split("\n== summary\n", 1)[1]
        return result.returncode, re.sub(r" \(\d+ min \d\d s\)", "", summary), result.stderr, ran

    def test_every_step_is_summed_up(self):
        status, summary, _, ran = self.run_test_command("")
        self.assertEqual(status, 0)
        self.assertEqual(summary, "".join(f"{preset:<9} configured, built, 7 of 7 tests passed\n" for preset in PRESETS)
                         + "lint      clean\ntest.sh: all 6 steps passed\n")
        for preset in PRESETS:
            self.assertIn(f"ctest --preset {preset}\n", ran)

    def test_a_failed_step_does_not_stop_the_others_and_fails_the_command(self):
        status, summary, errors, ran = self.run_test_command("sanitize:test fuzz:build windows:configure lint")
        self.assertEqual(status, 1)
        self.assertEqual(summary, "test      configured, built, 7 of 7 tests passed\n"
                                  "sanitize  configured, built, 5 of 7 tests passed: FAILED\n"
                                  "tsan      configured, built, 7 of 7 tests passed\n"
                                  "fuzz      configured, build failed: FAILED\n"
                                  "windows   configure failed: FAILED\n"
                                  "lint      findings (above): FAILED\n")
        self.assertIn("test.sh: 4 of 6 steps failed\n", errors)
        self.assertIn("ctest --preset tsan\n", ran)
        self.assertNotIn("cmake --build --preset windows", ran)


if __name__ == "__main__":
    sys.argv.pop(1)  # the built program: these tests run the scripts
    unittest.main()
