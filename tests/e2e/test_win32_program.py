"""The Windows program, ormi.exe, under Wine: what only Windows has.

A job file written as on Windows (CR LF, Windows-1252, drive-letter paths) merges the bundled
example into the same document as the Linux binary's; the command line is taken whole from the
system, blanks, quotes and accented letters included; the exit statuses are those of Linux.
ORMI_WINDOWS_BINARY names ormi.exe; ORMI_BINARY the Linux binary the outputs are compared with.
"""

import os
import shutil
import tempfile
import time
import unittest
import zipfile

import wine
from ormi_e2e import SOURCE_DIR, all_text, job_line

WINDOWS_BINARY = os.environ.get("ORMI_WINDOWS_BINARY",
                                os.path.join(SOURCE_DIR, "build-windows", "ormi.exe"))
LINUX_BINARY = os.environ.get("ORMI_BINARY", os.path.join(SOURCE_DIR, "build", "ormi"))
EXAMPLE = os.path.join(SOURCE_DIR, "examples")


def example_variables():
    """The variable lines of the bundled example's job file, as they are."""
    with open(os.path.join(EXAMPLE, "lettera.txt"), "rb") as f:
        lines = f.read().decode("cp1252").split("\r\n")
    return [line for line in lines if line and not line.startswith("&")]


def write_job(path, file_in, file_out, file_log=None, extra=()):
    lines = [job_line("&IDENT", "prova windows"), job_line("&FILEIN", file_in),
             job_line("&FILEOUT", file_out)]
    if file_log:
        lines.append(job_line("&FILELOG", file_log))
    lines += list(extra)
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines + example_variables()) + "\r\n").encode("cp1252"))


def parts(path):
    with zipfile.ZipFile(path) as z:
        return {info.filename: z.read(info.filename) for info in z.infolist()}


def log_lines(path):
    with open(path, "rb") as f:
        return f.read().decode("cp1252").split("\r\n")


def undated(lines):
    """The log without its date-stamped lines and the document paths, which differ by
    system."""
    return [line for line in lines
            if not line.startswith(("***", "Documento Input:", "Documento Output:"))]


def setUpModule():
    if not os.path.exists(WINDOWS_BINARY):
        raise RuntimeError(WINDOWS_BINARY + " is missing: scripts/setup.sh builds it")
    wine.prefix()


class WindowsJobFileTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="ormi-win-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def linux_merge(self):
        folder = os.path.join(self.folder, "linux")
        os.makedirs(folder)
        shutil.copy(os.path.join(EXAMPLE, "lettera.docx"), folder)
        job = os.path.join(folder, "job.txt")
        write_job(job, os.path.join(folder, "lettera.docx"), os.path.join(folder, "out.docx"),
                  os.path.join(folder, "out.log"))
        import subprocess
        completed = subprocess.run([LINUX_BINARY, job, "#WORD"], capture_output=True, timeout=120)
        self.assertEqual(completed.returncode, 0, completed.stderr)
        return os.path.join(folder, "out.docx"), os.path.join(folder, "out.log")

    def test_example_job_written_on_windows_merges_as_on_linux(self):
        # A folder with a Windows-1252 letter in its name, named by a drive-letter path.
        folder = os.path.join(self.folder, "Pratiche è")
        os.makedirs(folder)
        shutil.copy(os.path.join(EXAMPLE, "lettera.docx"), folder)
        win = wine.windows_path(folder)
        job = os.path.join(folder, "job.txt")
        write_job(job, win + "\\lettera.docx", win + "\\lettera fusa.docx", win + "\\lettera.log")
        # Started as a Windows caller starts it: the path with its blank, unquoted.
        completed = wine.run_command_line(
            WINDOWS_BINARY, "ormi.exe " + wine.windows_path(job) + "#WORD")
        self.assertEqual(completed.returncode, 0, completed.stderr)

        linux_docx, linux_log = self.linux_merge()
        windows_docx = os.path.join(folder, "lettera fusa.docx")
        self.assertEqual(parts(windows_docx), parts(linux_docx))
        with open(windows_docx, "rb") as a, open(linux_docx, "rb") as b:
            self.assertEqual(a.read(), b.read())
        self.assertEqual(undated(log_lines(os.path.join(folder, "lettera.log"))),
                         undated(log_lines(linux_log)))
        self.assertIn("Documento Input:  " + win + "\\lettera.docx",
                      log_lines(os.path.join(folder, "lettera.log")))
        # Nothing is left beside the output but what the run was asked to write.
        self.assertEqual(sorted(os.listdir(folder)),
                         ["job.txt", "lettera fusa.docx", "lettera.docx", "lettera.log"])

    def test_exit_statuses(self):
        shutil.copy(os.path.join(EXAMPLE, "lettera.docx"), self.folder)
        win = wine.windows_path(self.folder)
        job = os.path.join(self.folder, "job.txt")
        cases = [
            # (what, template, editor, keywords, status, standard error holds)
            ("merged", "lettera.docx", "#WORD", [], 0, ""),
            ("missing template", "manca.docx", "#WORD", [], 1,
             "Errore - File di Input inesistente"),
            ("Writer, which the Windows program cannot drive yet", "lettera.docx", "#SWRITER", [],
             1, "Errore - Write non apre il documento"),
            ("printing with no print verb registered", "lettera.docx", "#WORD", ["&PRINT"], 1,
             "Errore - Stampa non riuscita"),
            ("no such editor", "lettera.docx", "#NESSUNO", [], 2,
             "ATTENZIONE: Nessun editor installato!"),
        ]
        for what, template, editor, keywords, status, message in cases:
            with self.subTest(what):
                write_job(job, win + "\\" + template, win + "\\out.docx",
                          extra=[job_line(k) for k in keywords])
                completed = wine.run_program(WINDOWS_BINARY, [wine.windows_path(job) + editor])
                self.assertEqual(completed.returncode, status, completed.stderr)
                self.assertIn(message, completed.stderr.decode("utf-8"))

    def test_a_read_only_output_is_kept_whole(self):
        # A file Windows will not replace, with the read-only attribute (which Wine takes from
        # the Unix mode): the open step's copy fails with its message and the system's reason,
        # the earlier output stays as it was and no temporary file is left beside it.
        shutil.copy(os.path.join(EXAMPLE, "lettera.docx"), self.folder)
        win = wine.windows_path(self.folder)
        out = os.path.join(self.folder, "out.docx")
        earlier = b"an earlier output that must survive"
        with open(out, "wb") as f:
            f.write(earlier)
        os.chmod(out, 0o444)
        job = os.path.join(self.folder, "job.txt")
        write_job(job, win + "\\lettera.docx", win + "\\out.docx", win + "\\out.log")
        completed = wine.run_program(WINDOWS_BINARY, [wine.windows_path(job) + "#WORD"])
        self.assertEqual(completed.returncode, 1, completed.stderr)
        self.assertIn("Errore - Copia nel file di Output non riuscita",
                      log_lines(os.path.join(self.folder, "out.log")))
        self.assertIn(win + "\\out.docx: Permission denied", completed.stderr.decode("utf-8"))
        with open(out, "rb") as f:
            self.assertEqual(f.read(), earlier)
        self.assertEqual(sorted(os.listdir(self.folder)),
                         ["job.txt", "lettera.docx", "out.docx", "out.log"])

    def test_writer_copies_the_template_then_fails_to_open(self):
        shutil.copy(os.path.join(EXAMPLE, "lettera.docx"), self.folder)
        win = wine.windows_path(self.folder)
        job = os.path.join(self.folder, "job.txt")
        write_job(job, win + "\\lettera.docx", win + "\\out.docx", win + "\\out.log")
        completed = wine.run_program(WINDOWS_BINARY, [wine.windows_path(job) + "#SWRITER"])
        self.assertEqual(completed.returncode, 1)
        self.assertIn("Errore - Write non apre il documento",
                      log_lines(os.path.join(self.folder, "out.log")))
        with open(os.path.join(self.folder, "out.docx"), "rb") as a, \
                open(os.path.join(EXAMPLE, "lettera.docx"), "rb") as b:
            self.assertEqual(a.read(), b.read())


class ShellVerbTest(unittest.TestCase):
    """Printing goes to the "print" verb registered for .docx files, and a document left open to
    the "open" verb; the prefix registers ormi_verb_recorder.exe for both in its classes (Wine
    reads them from HKCR only), which records what it was given."""

    @classmethod
    def setUpClass(cls):
        recorder = wine.windows_path(os.path.join(os.path.dirname(WINDOWS_BINARY),
                                                  "ormi_verb_recorder.exe"))
        keys = [("HKCR\\.docx", "OrmiTest.Document")]
        for verb in ("open", "print"):
            keys.append(("HKCR\\OrmiTest.Document\\shell\\%s\\command" % verb,
                         '"%s" %s "%%1"' % (recorder, verb)))
        for key, value in keys:
            completed = wine.run([wine.WINE, "reg", "add", key, "/ve", "/d", value, "/f"])
            assert completed.returncode == 0, completed.stderr

    @classmethod
    def tearDownClass(cls):
        # The other tests of the prefix print with no verb registered.
        for key in ("HKCR\\.docx", "HKCR\\OrmiTest.Document"):
            wine.run([wine.WINE, "reg", "delete", key, "/f"])

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="ormi-win-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        shutil.copy(os.path.join(EXAMPLE, "lettera.docx"), self.folder)
        self.record = os.path.join(self.folder, "record.txt")

    def run_job(self, keywords, status="0"):
        win = wine.windows_path(self.folder)
        job = os.path.join(self.folder, "job.txt")
        write_job(job, win + "\\lettera.docx", win + "\\out.docx", win + "\\out.log",
                  extra=[job_line(k) for k in keywords])
        env = dict(os.environ, ORMI_VERB_RECORD=wine.windows_path(self.record),
                   ORMI_VERB_STATUS=status, TMPDIR=self.folder)
        return wine.run_program(WINDOWS_BINARY, [wine.windows_path(job) + "#WORD"], env=env)

    def recorded(self):
        with open(self.record, "rb") as f:
            return f.read().decode("utf-16-le")

    def test_print_goes_to_the_print_verb_and_waits_for_it(self):
        completed = self.run_job(["&PRINT"])
        self.assertEqual(completed.returncode, 0, completed.stderr)
        self.assertIn(" print ", self.recorded())
        # The printer was given the merged document, which is gone again afterwards.
        self.assertIn("Bianchi Costruzioni S.p.A.", all_text(self.record + ".docx"))
        self.assertEqual(sorted(os.listdir(self.folder)),
                         ["job.txt", "lettera.docx", "out.docx", "out.log", "record.txt",
                          "record.txt.docx"])

    def test_a_failing_print_verb_fails_the_print(self):
        completed = self.run_job(["&PRINT"], status="3")
        self.assertEqual(completed.returncode, 1)
        self.assertIn("Errore - Stampa non riuscita", log_lines(os.path.join(self.folder, "out.log")))

    def test_a_document_left_open_goes_to_the_open_verb(self):
        completed = self.run_job(["&WORDOPEN", "&VISIBILE", "&WORDSAVE"])
        self.assertEqual(completed.returncode, 0, completed.stderr)
        for _ in range(100):  # the opener is not waited for
            if os.path.exists(self.record + ".docx"):
                break
            time.sleep(0.1)
        self.assertIn(" open ", self.recorded())
        self.assertIn(wine.windows_path(os.path.join(self.folder, "out.docx")), self.recorded())
        self.assertIn("Bianchi Costruzioni S.p.A.", all_text(self.record + ".docx"))


class RegistryTest(unittest.TestCase):
    """The registry reads of the editor detection, against Wine's registry (the prefix's own),
    through ormi_registry_probe.exe."""

    KEY = "HKLM\\Software\\OrmiTest\\App Paths"

    @classmethod
    def setUpClass(cls):
        values = [("Path", "REG_SZ", "C:\\Office"), ("Vuoto", "REG_SZ", ""),
                  ("Parola", "REG_DWORD", "0x12345678"), ("Uno", "REG_DWORD", "1"),
                  ("Corto", "REG_DWORD", "0x00ABCDEF"), ("Espanso", "REG_EXPAND_SZ", "%TEMP%"),
                  ("Binario", "REG_BINARY", "0102"), ("Lungo", "REG_SZ", "x" * 1100)]
        for name, kind, data in values:
            completed = wine.run([wine.WINE, "reg", "add", cls.KEY, "/v", name, "/t", kind,
                                  "/d", data, "/f"])
            assert completed.returncode == 0, completed.stderr

    def read(self, root, key, value):
        probe = os.path.join(os.path.dirname(WINDOWS_BINARY), "ormi_registry_probe.exe")
        completed = wine.run_program(probe, [root, key, value])
        self.assertEqual(completed.returncode, 0, completed.stderr)
        return completed.stdout.decode("utf-8")

    def test_values_by_type(self):
        key = self.KEY[len("HKLM\\"):]
        cases = [
            ("Path", "C:\\Office"),
            ("Vuoto", ""),
            ("Parola", "&h12345678"),  # bytes 78 56 34 12, from the last
            ("Uno", "&h001"),  # 01 00 00 00: the last zero byte dropped as for text
            ("Corto", "&hABCDEF"),
            ("Espanso", ""),  # any other type
            ("Binario", ""),
            ("Lungo", ""),  # over 1024 bytes
            ("Manca", ""),  # no such value
        ]
        for value, expected in cases:
            with self.subTest(value):
                self.assertEqual(self.read("HKLM", key, value), expected)
        self.assertEqual(self.read("HKLM", "Software\\OrmiTest\\Manca", "Path"), "")
        self.assertEqual(self.read("HKCU", key, "Path"), "")


class CommandLineTest(unittest.TestCase):
    """The argument text is everything after the program's own name, one string: not split at
    blanks, quotes kept, accented letters intact."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="ormi-win-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.program = '"' + wine.windows_path(WINDOWS_BINARY) + '"'

    def job_in(self, name):
        folder = os.path.join(self.folder, name)
        os.makedirs(folder)
        shutil.copy(os.path.join(EXAMPLE, "lettera.docx"), folder)
        win = wine.windows_path(folder)
        write_job(os.path.join(folder, "job.txt"), win + "\\lettera.docx", win + "\\out.docx",
                  win + "\\out.log")
        return folder, wine.windows_path(os.path.join(folder, "job.txt"))

    def test_blanks_and_accents_in_the_path(self):
        for name in ["con spazi", "spazi  doppi e   tripli", "Società Perù"]:
            with self.subTest(name):
                folder, job = self.job_in(name)
                # Blanks after the program's name and around the text are trimmed.
                completed = wine.run_command_line(WINDOWS_BINARY,
                                                  self.program + "   " + job + "#WORD  ")
                self.assertEqual(completed.returncode, 0, completed.stderr)
                self.assertTrue(os.path.exists(os.path.join(folder, "out.docx")))

    def test_quotes_stay_part_of_the_path(self):
        folder, job = self.job_in("virgolette")
        completed = wine.run_command_line(WINDOWS_BINARY, self.program + ' "' + job + '"#WORD')
        self.assertEqual(completed.returncode, 1)
        stderr = completed.stderr.decode("utf-8")
        self.assertIn("Errore - Apertura del file parametri", stderr)
        self.assertIn('"' + job + '"', stderr)
        self.assertFalse(os.path.exists(os.path.join(folder, "out.docx")))

    def test_a_quoted_argument_of_wine_keeps_its_quotes(self):
        # Wine quotes a Unix argument that holds a blank: the run sees the quotes, so the editor
        # name is 'WORD"', which is none.
        folder, job = self.job_in("un blank")
        completed = wine.run_program(WINDOWS_BINARY, [job + "#WORD"])
        self.assertEqual(completed.returncode, 2)
        self.assertIn("ATTENZIONE: Nessun editor installato!", completed.stderr.decode("utf-8"))

    def test_program_name_without_quotes(self):
        folder, job = self.job_in("senza")
        completed = wine.run_command_line(WINDOWS_BINARY, wine.windows_path(WINDOWS_BINARY) + " " +
                                          job + "#WORD")
        self.assertEqual(completed.returncode, 0, completed.stderr)
        self.assertTrue(os.path.exists(os.path.join(folder, "out.docx")))


if __name__ == "__main__":
    unittest.main()
