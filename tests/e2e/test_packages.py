"""Installing and packaging: `cmake --install`, the Debian package of cpack (its contents, licence,
hardening, lintian, dpkg), a packager's own build of it, and the .zip of the Windows build."""
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

PROGRAM = None  # the built program; its folder is the build folder
SOURCE = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
MANUAL = "usr/share/man/man6/capital-quiz.6.gz"
COPYRIGHT = "usr/share/doc/capital-quiz/copyright"
CHANGELOG = "usr/share/doc/capital-quiz/changelog.gz"
PIPE_PLAYER = "usr/share/doc/capital-quiz/examples/pipe_player.py"
DEBIAN_FILES = {"usr/bin/capital-quiz", MANUAL, COPYRIGHT, CHANGELOG, PIPE_PLAYER}
PLACEHOLDER_MAINTAINER = "capital-quiz developers <maintainers@users.noreply.c-seed-7d7f6fba.example>"


def windows_build():
    return PROGRAM.endswith(".exe")


def build_folder():
    return os.path.dirname(PROGRAM)


def make_package(generator, folder, build=None):
    """The package cpack makes of the build, in `folder`; its path."""
    subprocess.run(["cpack", "-G", generator, "--config", os.path.join(build or build_folder(), "CPackConfig.cmake"),
                    "-B", folder], check=True, capture_output=True, timeout=600)
    made = [name for name in os.listdir(folder) if name.endswith("." + generator.lower())]
    if len(made) != 1:
        raise AssertionError(f"cpack made {made}")
    return os.path.join(folder, made[0])


def field(package, name):
    return subprocess.run(["dpkg-deb", "-f", package, name], capture_output=True, text=True, check=True).stdout.strip()


def package_files(package):
    listing = subprocess.run(["dpkg-deb", "--contents", package], capture_output=True, text=True, check=True).stdout
    return {line.split()[-1].removeprefix("./") for line in listing.splitlines() if not line.startswith("d")}


class Install(unittest.TestCase):
    def setUp(self):
        if windows_build():
            self.skipTest("a POSIX build")

    def test_cmake_install_puts_the_program_and_its_manual_in_place(self):
        with tempfile.TemporaryDirectory() as prefix:
            subprocess.run(["cmake", "--install", build_folder(), "--prefix", prefix], check=True,
                           capture_output=True, timeout=120)
            program = os.path.join(prefix, "bin", "capital-quiz")
            version = subprocess.run([program, "--version"], capture_output=True, timeout=30)
            self.assertEqual(version.returncode, 0)
            with gzip.open(os.path.join(prefix, "share", "man", "man6", "capital-quiz.6.gz")) as manual:
                self.assertTrue(manual.read().startswith(b".TH CAPITAL-QUIZ 6 "))


@unittest.skipUnless(shutil.which("dpkg-deb"), "needs dpkg")
class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if windows_build():
            raise unittest.SkipTest("a POSIX build")
        cls.folder = tempfile.TemporaryDirectory()
        cls.package = make_package("DEB", cls.folder.name)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def field(self, name):
        return field(self.package, name)

    def test_files_in_their_usual_places_and_a_computed_description(self):
        self.assertEqual(package_files(self.package), DEBIAN_FILES)
        self.assertEqual(self.field("Package"), "capital-quiz")
        self.assertRegex(self.field("Depends"), r"\blibc6 \(>= [\d.]+\)")
        self.assertIn("\n capital-quiz asks, round after round", self.field("Description"))
        self.assertEqual(self.field("Maintainer"), PLACEHOLDER_MAINTAINER)
        self.assertEqual(self.field("Homepage"), "")

    def test_the_copyright_file_gives_the_licence_in_debians_format(self):
        with tempfile.TemporaryDirectory() as folder:
            subprocess.run(["dpkg-deb", "-x", self.package, folder], check=True, timeout=60)
            with open(os.path.join(folder, COPYRIGHT)) as installed:
                copyright_file = installed.read()
        self.assertTrue(copyright_file.startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"), copyright_file)
        self.assertRegex(copyright_file, r"\nFiles: \*\nCopyright: 2026 the capital-quiz developers\nLicense: Expat\n")
        # The licence's text, as a continued field: each line indented, a blank line written " .".
        text = copyright_file.split("\nLicense: Expat\n", 1)[1]
        with open(os.path.join(SOURCE, "LICENSE")) as licence:
            expected = licence.read().split("\n\n", 2)[2]
        self.assertEqual(re.sub(r"^ \.?", "", text, flags=re.M), expected)

    def test_the_program_is_hardened(self):
        with tempfile.TemporaryDirectory() as folder:
            subprocess.run(["dpkg-deb", "-x", self.package, folder], check=True, timeout=60)
            program = os.path.join(folder, "usr", "bin", "capital-quiz")
            readelf = {option: subprocess.run(["readelf", "--wide", option, program], capture_output=True, text=True,
                                              check=True).stdout
                       for option in ("--file-header", "--program-headers", "--dynamic", "--dyn-syms")}
        self.assertRegex(readelf["--file-header"], r"Type:\s+DYN ")  # position-independent
        self.assertIn("GNU_RELRO", readelf["--program-headers"])
        self.assertRegex(readelf["--dynamic"], r"\(FLAGS\)\s+BIND_NOW")
        self.assertIn("__stack_chk_fail", readelf["--dyn-syms"])
        self.assertRegex(readelf["--dyn-syms"], r"__\w+_chk\b(?<!__stack_chk)")  # a checked C library function

    @unittest.skipUnless(shutil.which("lintian"), "needs lintian")
    def test_lintian_finds_nothing_at_any_level(self):
        levels = "error,warning,info,pedantic,experimental"
        result = subprocess.run(["lintian", "--display-info", "--pedantic", "--display-experimental", "--fail-on",
                                 levels, self.package], capture_output=True, text=True, timeout=300)
        self.assertEqual((result.returncode, result.stdout), (0, ""))

    def test_dpkg_installs_and_purges_it(self):
        if os.geteuid() == 0:  # the dependencies, checked against this system without installing
            subprocess.run(["dpkg", "--no-act", "-i", self.package], check=True, capture_output=True, timeout=120)
        with tempfile.TemporaryDirectory() as root:
            admin = os.path.join(root, "var", "lib", "dpkg")
            os.makedirs(os.path.join(admin, "info"))
            os.makedirs(os.path.join(admin, "updates"))
            open(os.path.join(admin, "status"), "w").close()
            dpkg = ["dpkg", f"--root={root}", "--force-script-chrootless", "--force-not-root"]
            # The scratch root has no C library: the dependencies were checked above.
            subprocess.run([*dpkg, "--force-depends", "-i", self.package], check=True, capture_output=True, timeout=120)
            version = subprocess.run([os.path.join(root, "usr", "bin", "capital-quiz"), "--version"],
                                     capture_output=True, timeout=30)
            self.assertTrue(version.stdout.startswith(f"capital-quiz {self.field('Version')}\n".encode()))
            manual = subprocess.run(["groff", "-man", "-ww", "-z"], input=gzip.open(os.path.join(root, MANUAL)).read(),
                                    capture_output=True, timeout=30)
            self.assertEqual((manual.returncode, manual.stderr), (0, b""))
            subprocess.run([*dpkg, "--purge", "capital-quiz"], check=True, capture_output=True, timeout=120)
            left = [os.path.join(top, name) for top, _, names in os.walk(os.path.join(root, "usr")) for name in names]
            self.assertEqual(left, [])


@unittest.skipUnless(shutil.which("dpkg-deb"), "needs dpkg")
class PackagersBuild(unittest.TestCase):
    """A build of the program alone, as a packager makes it: installed into folders of the packager's
    choice, and packed with the packager's name and home page."""
    MAINTAINER = "A Packager <packager@example.org>"
    HOMEPAGE = "https://example.org/capital-quiz"

    @classmethod
    def setUpClass(cls):
        if windows_build():
            raise unittest.SkipTest("a POSIX build")
        cls.folder = tempfile.TemporaryDirectory()
        cls.build = os.path.join(cls.folder.name, "build")
        # The tests are configured too, when GoogleTest is there: cpack must leave them unbuilt.
        subprocess.run(["cmake", "-S", SOURCE, "-B", cls.build, "-DCMAKE_BUILD_TYPE=Release",
                        "-DCMAKE_INSTALL_BINDIR=games", f"-DCAPITAL_QUIZ_MAINTAINER={cls.MAINTAINER}",
                        f"-DCAPITAL_QUIZ_HOMEPAGE={cls.HOMEPAGE}"], check=True, capture_output=True, timeout=300)
        cls.package = make_package("DEB", cls.folder.name, cls.build)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_cpack_builds_the_program_alone(self):
        programs = set()
        for top, folders, names in os.walk(self.build):
            folders[:] = [name for name in folders if name not in ("CMakeFiles", "_CPack_Packages")]
            programs |= {name for name in names if os.access(os.path.join(top, name), os.X_OK)}
        self.assertEqual(programs, {"capital-quiz"})

    def test_the_package_names_the_packager_and_uses_the_folders(self):
        self.assertEqual(package_files(self.package),
                         DEBIAN_FILES - {"usr/bin/capital-quiz"} | {"usr/games/capital-quiz"})
        self.assertEqual(field(self.package, "Maintainer"), self.MAINTAINER)
        self.assertEqual(field(self.package, "Homepage"), self.HOMEPAGE)
        with tempfile.TemporaryDirectory() as folder:
            subprocess.run(["dpkg-deb", "-x", self.package, folder], check=True, timeout=60)
            with gzip.open(os.path.join(folder, CHANGELOG), "rt") as changelog:
                self.assertIn(f"\n -- {self.MAINTAINER}  ", changelog.read())

    def test_cmake_install_lists_every_file_it_puts_in_the_manifest(self):
        with tempfile.TemporaryDirectory() as prefix:
            subprocess.run(["cmake", "--install", self.build, "--prefix", prefix], check=True, capture_output=True,
                           timeout=120)
            installed = {os.path.join(top, name) for top, _, names in os.walk(prefix) for name in names}
            self.assertIn(os.path.join(prefix, "games", "capital-quiz"), installed)
            with open(os.path.join(self.build, "install_manifest.txt")) as manifest:
                self.assertEqual(set(manifest.read().splitlines()), installed)
            # The README's removal, for this build folder and prefix, leaves none of it.
            with open(os.path.join(SOURCE, "README.md")) as readme:
                removal = re.search(r"this removes them again.*?```sh\n(.*?)```", readme.read(), re.S).group(1)
            removal = removal.replace("build/", self.build + "/").replace("/usr/local", prefix)
            subprocess.run(["sh", "-ec", removal], check=True, timeout=60)
            left = [os.path.join(top, name) for top, folders, names in os.walk(prefix) for name in folders + names]
            self.assertEqual([path for path in left if "capital-quiz" in path or os.path.isfile(path)], [])


class WindowsZip(unittest.TestCase):
    def setUp(self):
        if not windows_build():
            self.skipTest("the Windows build")

    def test_the_zip_holds_the_program_the_readme_and_the_licence(self):
        with tempfile.TemporaryDirectory() as folder:
            with zipfile.ZipFile(make_package("ZIP", folder)) as archive:
                names = set(archive.namelist())
        self.assertEqual({name for name in names if not name.endswith("/")},
                         {"bin/capital-quiz.exe", "README.md", "LICENSE", "examples/pipe_player.py"})


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
