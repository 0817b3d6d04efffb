"""The installed package: /usr/bin/ormi run from a folder outside the checkout,
with the example of its documentation folder, on the real LibreOffice found at
run time, also when that office lives where no install puts it and is reached
only through a symlink on PATH. Run by scripts/package-test.sh once the .deb
is installed; the merged documents are read back with python-docx."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import docx

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from ormi_e2e import job_line  # noqa: E402

ORMI = "/usr/bin/ormi"
EXAMPLES = "/usr/share/doc/ormi/examples"
OFFICE = "/usr/lib/libreoffice"


def environment(**changes):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update(changes)
    return env


class InstalledTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="ormi-installed-")
        self.work = self.tmp.name
        shutil.copytree(EXAMPLES, os.path.join(self.work, "examples"))
        os.mkdir(os.path.join(self.work, "out"))

    def tearDown(self):
        self.tmp.cleanup()

    def run_example(self, editor, command_prefix=(), env=None, extra_lines=()):
        job = os.path.join(self.work, "examples", "lettera.txt")
        if extra_lines:
            with open(job, "ab") as f:
                f.write("".join(line + "\r\n" for line in extra_lines).encode("cp1252"))
        result = subprocess.run([*command_prefix, ORMI, job, editor], cwd=self.work,
                                capture_output=True, timeout=300, env=env or environment())
        with open(os.path.join(self.work, "out", "lettera.log"), "rb") as f:
            log = f.read().decode("cp1252")
        return result, log

    def assert_merged(self):
        document = docx.Document(os.path.join(self.work, "out", "lettera.docx"))
        paragraphs = [p.text for p in document.paragraphs if p.text]
        self.assertIn("Spettabile Bianchi Costruzioni S.p.A.", paragraphs)
        self.assertIn("Totale: € 2.712,50", paragraphs)
        self.assertEqual([row.cells[0].text for row in document.tables[0].rows],
                         ["Descrizione", "Sopralluogo tecnico", "Progetto esecutivo",
                          "Direzione lavori"])

    def test_help_version_and_usage(self):
        cases = [(["--help"], 0, "stdout", "Uso: ormi"),
                 (["--version"], 0, "stdout", "LibreOffice 7"),
                 ([], 2, "stderr", "Uso: ormi"),
                 (["   "], 2, "stderr", "Uso: ormi")]
        for arguments, status, stream, text in cases:
            with self.subTest(arguments=arguments):
                result = subprocess.run([ORMI, *arguments], cwd=self.work, capture_output=True,
                                        text=True, timeout=60)
                self.assertEqual(result.returncode, status)
                self.assertIn(text, getattr(result, stream))

    def test_writer_merges_the_example(self):
        result, log = self.run_example("#SWRITER")
        self.assertEqual((result.returncode, result.stderr), (0, b""), log)
        self.assert_merged()

    def in_namespace_where(self, office_on_path):
        """A command prefix that runs ormi in a mount namespace of its own in
        which LibreOffice's install folder is empty: the office is at a
        folder of this test, reached through a symlink on PATH, or nowhere."""
        elsewhere = os.path.join(self.work, "elsewhere")
        # The office's own relative links climb to share/libreoffice beside it.
        os.makedirs(os.path.join(elsewhere, "lib", "libreoffice"))
        os.makedirs(os.path.join(elsewhere, "share"))
        os.symlink("/usr/share/libreoffice", os.path.join(elsewhere, "share", "libreoffice"))
        path_folder = os.path.join(self.work, "bin")
        os.mkdir(path_folder)
        if office_on_path:
            os.symlink(os.path.join(elsewhere, "lib", "libreoffice", "program", "soffice"),
                       os.path.join(path_folder, "soffice"))
        # Debian's office names its own folder in its bootstrap file; a moved
        # copy names the folder it was moved to.
        office = os.path.join(elsewhere, "lib", "libreoffice")
        bootstrap = os.path.join(self.work, "fundamentalrc")
        with open(os.path.join(OFFICE, "program", "fundamentalrc")) as f:
            text = f.read().replace("file://" + OFFICE, "file://" + office)
        with open(bootstrap, "w") as f:
            f.write(text)
        script = (f"mount --bind {OFFICE} {office} && "
                  f"mount --bind {bootstrap} {office}/program/fundamentalrc && "
                  f"mount -t tmpfs none {OFFICE} && exec \"$@\"")
        return ["unshare", "--mount", "--propagation", "private", "sh", "-c", script, "sh"], \
            environment(PATH=f"{path_folder}:/usr/bin:/bin")

    def require_namespaces(self):
        if os.geteuid() != 0:
            self.skipTest("mount namespaces need root")
        if subprocess.run(["unshare", "--mount", "true"]).returncode != 0:
            self.skipTest("no mount namespaces here")

    def test_office_reached_only_through_a_symlink_on_path(self):
        self.require_namespaces()
        prefix, env = self.in_namespace_where(office_on_path=True)
        version = subprocess.run([*prefix, ORMI, "--version"], capture_output=True, text=True,
                                 env=env, timeout=60)
        self.assertIn(os.path.join(self.work, "elsewhere", "lib", "libreoffice", "program"),
                      version.stdout)
        result, log = self.run_example("#SWRITER", prefix, env)
        self.assertEqual((result.returncode, result.stderr), (0, b""), log)
        self.assert_merged()
        # Printing renders the Word engine's merged copy in that office.
        result, log = self.run_example("#WORD", prefix, env, [job_line("&PRINT")])
        self.assertEqual(result.returncode, 0, log)
        self.assertNotIn("Errore - ", log)

    def test_without_any_office(self):
        self.require_namespaces()
        prefix, env = self.in_namespace_where(office_on_path=False)
        version = subprocess.run([*prefix, ORMI, "--version"], capture_output=True, text=True,
                                 env=env, timeout=60)
        self.assertIn("LibreOffice: non trovato", version.stdout)
        result, log = self.run_example("#SWRITER", prefix, env)
        self.assertEqual(result.returncode, 1)
        self.assertIn("Errore - Write non apre il documento", log)
        result, log = self.run_example("#WORD", prefix, env, [job_line("&PRINT")])
        self.assertEqual(result.returncode, 1)
        self.assertIn("Errore - Stampa non riuscita", log)


if __name__ == "__main__":
    unittest.main()
