"""The Windows installer under Wine: installed silently for the whole machine, the installed
ormi.exe merges the bundled example from the installed files, and the silent uninstaller takes
back every installed file and the Add/Remove Programs entry, and only those.

ORMI_WINDOWS_INSTALLER names the installer (build-windows/ormi-<version>-setup.exe, written by
makensis from packaging/windows/ormi.nsi); ORMI_WINDOWS_BINARY the ormi.exe beside which
ormi_launch.exe gives the installer an exact command line. Every test of this file uses the one
prefix of its process (wine.py).
"""

import glob
import os
import shutil
import tempfile
import unittest

import wine
from ormi_e2e import SOURCE_DIR
from test_example import assert_example_merged

WINDOWS_BINARY = os.environ.get("ORMI_WINDOWS_BINARY",
                                os.path.join(SOURCE_DIR, "build-windows", "ormi.exe"))
INSTALLER = os.environ.get("ORMI_WINDOWS_INSTALLER") or next(
    iter(sorted(glob.glob(os.path.join(os.path.dirname(WINDOWS_BINARY), "ormi-*-setup.exe")))),
    "")
KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ORMI"
DEFAULT_FOLDER = "C:\\Program Files\\ORMI"
CHOSEN_FOLDER = "C:\\Programmi di prova\\ORMI è"
INSTALLED = ["README.md", "disinstalla.exe", "examples/lettera.docx", "examples/lettera.txt",
             "ormi.exe"]


def setUpModule():
    if not os.path.exists(INSTALLER):
        raise RuntimeError("the Windows installer is missing: scripts/setup.sh builds it")
    wine.prefix()


def unix_path(windows_path):
    """The prefix's own folder that a C: path names."""
    assert windows_path.startswith("C:\\"), windows_path
    return os.path.join(wine.prefix(), "drive_c", *windows_path[3:].split("\\"))


def files_under(folder):
    return sorted(os.path.relpath(os.path.join(top, name), folder).replace(os.sep, "/")
                  for top, _, names in os.walk(folder) for name in names)


def install(folder=None):
    """The installer run silently, into `folder` (/D=, unquoted, last) or its default one."""
    command_line = '"' + wine.windows_path(INSTALLER) + '" /S'
    if folder:
        command_line += " /D=" + folder
    return wine.run_command_line(WINDOWS_BINARY, command_line, timeout=120)


def uninstall_entry():
    """The Add/Remove Programs entry's values, read back by exporting the key (UTF-16, whatever
    the console's code page); None without it."""
    with tempfile.TemporaryDirectory() as folder:
        exported = os.path.join(folder, "ormi.reg")
        completed = wine.run([wine.WINE, "reg", "export", KEY, wine.windows_path(exported), "/y"],
                             timeout=120)
        if completed.returncode != 0:
            return None
        with open(exported, "rb") as f:
            lines = f.read().decode("utf-16").split("\r\n")
    values = {}
    for line in lines:
        if line.startswith('"'):
            name, _, value = line.partition('"=')
            if value.startswith('"'):
                value = value[1:-1].replace('\\"', '"').replace("\\\\", "\\")
            values[name[1:]] = value
    return values


def uninstall():
    """The entry's silent uninstall command, waited for to its end. The uninstaller starts a
    copy of itself from the temporary folder, so that it can remove its own file, and returns
    at once; that copy does the work and ends later. The launcher waits for every process the
    command started (ORMI_LAUNCH_WAIT_ALL), so that no uninstaller is still at work, holding
    or deleting files, when the test goes on or the next installer starts."""
    env = dict(os.environ, ORMI_LAUNCH_WAIT_ALL="1")
    return wine.run_command_line(WINDOWS_BINARY, uninstall_entry()["QuietUninstallString"],
                                 env=env, timeout=120)


class InstallerTest(unittest.TestCase):
    def assert_ran(self, completed):
        """A run of the installer or uninstaller ended with status 0; else what Wine said."""
        self.assertEqual(completed.returncode, 0, completed.stderr.decode("utf-8", "replace"))

    def tearDown(self):
        # A failed test leaves nothing installed to the next one.
        if uninstall_entry() is not None:
            uninstall()
        for folder in (DEFAULT_FOLDER, CHOSEN_FOLDER):
            shutil.rmtree(unix_path(folder), ignore_errors=True)

    def assert_installed(self, folder):
        root = unix_path(folder)
        self.assertEqual(files_under(root), INSTALLED)
        for name in ("README.md", "examples/lettera.docx", "examples/lettera.txt"):
            with open(os.path.join(SOURCE_DIR, name), "rb") as a, \
                    open(os.path.join(root, name), "rb") as b:
                self.assertEqual(a.read(), b.read(), name)
        # No folder of the machine that built it is written in what is installed.
        built_here = [os.fsencode(os.path.abspath(SOURCE_DIR)),
                      os.fsencode(os.path.dirname(os.path.abspath(INSTALLER)))]
        for name in INSTALLED:
            with open(os.path.join(root, name), "rb") as f:
                content = f.read()
            for path in built_here:
                self.assertNotIn(path, content, name)

        entry = uninstall_entry()
        version = wine.run([wine.WINE, folder + "\\ormi.exe", "--version"], timeout=120)
        self.assertEqual(version.returncode, 0, version.stderr)
        self.assertEqual(version.stdout.split(b"\n")[0].strip(),
                         b"ormi " + entry["DisplayVersion"].encode())
        self.assertEqual(os.path.basename(INSTALLER),
                         "ormi-" + entry["DisplayVersion"] + "-setup.exe")
        self.assertEqual({name: entry[name] for name in
                          ("DisplayName", "InstallLocation", "UninstallString",
                           "QuietUninstallString")}, {
            "DisplayName": "ORMI",
            "InstallLocation": folder,
            "UninstallString": '"' + folder + '\\disinstalla.exe"',
            "QuietUninstallString": '"' + folder + '\\disinstalla.exe" /S',
        })

    def test_installed_for_the_machine_merges_the_example_and_uninstalls(self):
        self.assert_ran(install())
        self.assert_installed(DEFAULT_FOLDER)

        # The example as a user runs it: its job and template copied to a folder of their own,
        # the installed program started there.
        work = tempfile.mkdtemp(prefix="ormi-installed-")
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        shutil.copytree(os.path.join(unix_path(DEFAULT_FOLDER), "examples"),
                        os.path.join(work, "examples"))
        os.mkdir(os.path.join(work, "out"))
        completed = wine.run([wine.WINE, DEFAULT_FOLDER + "\\ormi.exe",
                              "examples\\lettera.txt#WORD"], cwd=work, timeout=120)
        self.assertEqual((completed.returncode, completed.stderr), (0, b""))
        assert_example_merged(self, work)

        self.assert_ran(uninstall())
        self.assertIsNone(uninstall_entry())
        self.assertFalse(os.path.exists(unix_path(DEFAULT_FOLDER)))

    def test_installed_in_a_chosen_folder_leaves_the_users_files(self):
        folder = CHOSEN_FOLDER
        self.assert_ran(install(folder))
        self.assert_installed(folder)
        self.assertFalse(os.path.exists(unix_path(DEFAULT_FOLDER)))

        # A file the user put there stays, with the folders that hold it.
        root = unix_path(folder)
        os.makedirs(os.path.join(root, "examples", "out"))
        with open(os.path.join(root, "examples", "out", "mia.docx"), "wb") as f:
            f.write(b"dell'utente")
        self.assert_ran(uninstall())
        self.assertIsNone(uninstall_entry())
        self.assertEqual(files_under(root), ["examples/out/mia.docx"])


if __name__ == "__main__":
    unittest.main()
