"""The run as a calling application sees it: job-file failures, the log, exit statuses."""
import os
import tempfile
import unittest

from ormi_e2e import job_line, run_ormi, write_job_lines


class CoreRunTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def write_job(self, lines, name="job.txt"):
        return write_job_lines(self.path(name), lines)

    def test_job_file_failures_print_on_stderr_and_exit_1(self):
        unwritable = os.path.join(self.path("no-such-dir"), "x.log")
        blank = self.write_job(["", "   ", ""], "blank.txt")
        bad_log = self.write_job([job_line("&FILELOG", unwritable), job_line("A", "x", type_letter="C")],
                                 "badlog.txt")
        empty = self.path("empty.txt")
        open(empty, "wb").close()
        # The message, and where the file service failed the cause on a line of its own.
        cases = [
            (self.path("missing.txt"), ["Errore - Apertura del file parametri ", self.path("missing.txt"),
                                        "ormi: %s: No such file or directory" % self.path("missing.txt")]),
            (self.dir.name, ["Errore - Apertura del file parametri ", self.dir.name,
                             "ormi: %s: not a regular file" % self.dir.name]),
            (empty, ["Errore - File parametri vuoto ", empty]),
            (blank, ["Errore - Nessun parametro per le sostituzioni "]),
            (bad_log, ["Errore - Apertura file di log ", unwritable,
                       "ormi: %s: No such file or directory" % unwritable]),
        ]
        for job, lines in cases:
            with self.subTest(job=job):
                result = run_ormi(job, "#WORD")
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr.decode("utf-8").splitlines(), lines)

    def test_no_usable_editor_warns_and_exits_2(self):
        log = self.path("run.log")
        with open(log, "wb") as f:
            f.write(b"earlier run\r\n")
        job = self.write_job([job_line("&FILELOG", log), job_line("A", "x", type_letter="C")])
        for editor in ["#", "#word", "#OPENOFFICE"]:
            with self.subTest(editor=editor):
                result = run_ormi(job, editor)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stderr.decode("utf-8").splitlines(),
                                 ["ATTENZIONE: Nessun editor installato!"])
                # The log is still opened (and emptied in overwrite mode), but gets no lines.
                self.assertEqual(os.path.getsize(log), 0)

    def test_no_variables_goes_to_the_open_log(self):
        log = self.path("run.log")
        job = self.write_job([job_line("&filelog", log), job_line("&LOGAPPEND")])
        for _ in range(2):
            result = run_ormi(job, "#WORD")
            self.assertEqual(result.returncode, 1)
            self.assertEqual(result.stderr, b"")
        with open(log, "rb") as f:
            self.assertEqual(f.read(), b"Errore - Nessun parametro per le sostituzioni \r\n" * 2)

    def test_arguments_split_by_the_shell_are_joined(self):
        # A path with blanks arrives as several arguments; joined with single blanks it is whole.
        spaced = self.path("job con spazi.txt")
        with open(spaced, "wb"):
            pass
        result = run_ormi(*spaced.split(" "), "#", "WORD")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.decode("utf-8").splitlines(),
                         ["Errore - File parametri vuoto ", spaced])


if __name__ == "__main__":
    unittest.main()
