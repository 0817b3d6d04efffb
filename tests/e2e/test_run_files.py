"""The files a run opens and replaces: only regular files are read or written
(a FIFO or a device is refused at once, never waited on), the log is never the
template or the output under another name, the output's temporary file fits
the longest name, a log on a file system that fills keeps whole lines, and the
output gets the mode of a new file, or keeps the one it had."""

import os
import stat
import tempfile
import unittest
import zipfile

from hostile_support import minimal_docx, paragraph
from ormi_e2e import Job, Variable, limits, run_ormi

TIMEOUT = 60  # a run that waits on a FIFO fails through this, killed by its PID


class RunFilesTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="ormi-files-")
        self.addCleanup(self.folder.cleanup)
        self.root = self.folder.name
        self.template = self.path("template.docx")
        self.template_bytes = minimal_docx(paragraph("Caro &amp;NOME&amp;"))
        with open(self.template, "wb") as f:
            f.write(self.template_bytes)
        self.out = self.path("out.docx")

    def path(self, name):
        return os.path.join(self.root, name)

    def job(self, **options):
        options.setdefault("file_out", self.out)
        return Job(self.root, self.template, variables=[Variable("NOME", "Mario")], **options)

    def run_job(self, job, preexec_fn=None, arguments=None):
        """Runs `job` (or ormi on `arguments`), leaving whatever its log names
        as it is; (status, log lines, standard error lines)."""
        if arguments is None:
            arguments = [job.write(), "#WORD"]
        completed = run_ormi(*arguments, timeout=TIMEOUT, preexec_fn=preexec_fn)
        log = []
        if job and job.log and os.path.isfile(job.log_path):
            with open(job.log_path, "rb") as f:
                log = f.read().decode("cp1252", "replace").split("\r\n")
        return completed.returncode, log, completed.stderr.decode("utf-8").splitlines()

    def assert_template_untouched(self):
        with open(self.template, "rb") as f:
            self.assertEqual(f.read(), self.template_bytes)

    def merged_text(self, path):
        with zipfile.ZipFile(path) as z:
            return z.read("word/document.xml").decode("utf-8")

    def test_only_a_regular_file_is_a_job_file_or_a_log(self):
        fifo = self.path("fifo")
        os.mkfifo(fifo)
        job_file = "Errore - Apertura del file parametri "
        log = "Errore - Apertura file di log "
        # (case, job file, log, message); a log may be a character device, on
        # purpose (/dev/null throws it away).
        cases = [
            ("job file on a FIFO", fifo, None, job_file),
            ("job file on a folder", self.root, None, job_file),
            ("job file on a device", "/dev/zero", None, job_file),
            ("log on a FIFO no one reads", None, fifo, log),
            ("log on a FIFO with a reader", None, fifo, log),
            ("log on a folder", None, self.root, log),
            ("log on the null device", None, "/dev/null", None),
        ]
        for name, job_path, log_path, message in cases:
            with self.subTest(name):
                job = self.job(log=log_path or False)
                reader = None
                if "with a reader" in name:
                    reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
                try:
                    status, _, stderr = self.run_job(job, arguments=[job_path or job.write(), "#WORD"])
                finally:
                    if reader is not None:
                        os.close(reader)
                self.assertEqual(status, 1 if message else 0, stderr)
                if message:
                    self.assertIn(message, stderr)
                    self.assertFalse(os.path.exists(self.out))
                else:
                    self.assertIn("Caro Mario", self.merged_text(self.out))
                    os.remove(self.out)

    def test_a_log_naming_the_template_is_refused_before_anything_is_written(self):
        os.symlink(self.template, self.path("link.log"))
        names = [self.template, os.path.join(self.root, ".", "template.docx"),
                 os.path.join(self.root, "..", os.path.basename(self.root), "template.docx"),
                 self.path("link.log")]
        for name in names:
            for flags in ([], ["&LOGAPPEND"]):
                with self.subTest(log=name, flags=flags):
                    status, _, stderr = self.run_job(self.job(log=name, flags=flags))
                    self.assertEqual(status, 1)
                    self.assertIn("Errore - Apertura file di log ", stderr)
                    self.assert_template_untouched()
                    self.assertFalse(os.path.exists(self.out))

    def test_an_output_naming_the_log_is_refused(self):
        # Both missing, or the log there from an earlier run; spelt the same
        # or not.
        spellings = [self.out, os.path.join(self.root, ".", "out.docx")]
        for log in spellings:
            for earlier in (False, True):
                with self.subTest(log=log, earlier=earlier):
                    if os.path.exists(self.out):
                        os.remove(self.out)
                    if earlier:
                        with open(self.out, "wb") as f:
                            f.write(b"an earlier log\r\n")
                    status, _, stderr = self.run_job(self.job(log=False, flags=[]),
                                                     arguments=[self.job(log=log).write(),
                                                                "#WORD"])
                    self.assertEqual(status, 1)
                    content = b""
                    if os.path.exists(self.out):
                        with open(self.out, "rb") as f:
                            content = f.read()
                    # The log is still a log: never replaced by the document.
                    self.assertFalse(content.startswith(b"PK"))
                    lines = content.decode("cp1252", "replace").split("\r\n") + stderr
                    self.assertTrue([l for l in lines if l.startswith("Errore - ")], lines)

    def test_an_output_naming_a_device_is_refused(self):
        devices = [self.path("null-link")]
        os.symlink("/dev/null", devices[0])
        if os.geteuid() == 0:
            node = self.path("null-node")
            os.mknod(node, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
            devices.append(node)
        for device in devices:
            with self.subTest(device=device):
                status, log_lines, _ = self.run_job(self.job(file_out=device))
                self.assertEqual(status, 1)
                self.assertIn("Errore - Copia nel file di Output non riuscita", log_lines)
                self.assertTrue(stat.S_ISCHR(os.stat(device).st_mode))
                self.assertEqual([n for n in os.listdir(self.root) if ".ormi-" in n], [])

    def test_an_output_name_of_up_to_255_bytes_is_written(self):
        for length in (240, 250, 253, 255):
            for letter in ("a", "\u00e8"):  # one byte, two bytes in UTF-8
                with self.subTest(length=length, letter=letter):
                    stem = letter * ((length - len(".docx")) // len(letter.encode()))
                    name = stem + "x" * (length - len(".docx") - len(stem.encode())) + ".docx"
                    self.assertEqual(len(name.encode()), length)
                    out = self.path(name)
                    result = self.job(file_out=out).run(timeout=TIMEOUT)
                    self.assertEqual(result.status, 0, result.log)
                    self.assertIn("Caro Mario", self.merged_text(out))
                    os.remove(out)
                    self.assertEqual([n for n in os.listdir(self.root) if ".ormi-" in n], [])

    def test_a_full_log_keeps_whole_lines(self):
        # The file-size limit stands in for a file system that fills: the
        # write that crosses it is cut short. The copy fails too, and its
        # message finds no room.
        for limit in (10, 50, 100, 150, 200, 250):
            with self.subTest(limit=limit):
                log = self.path("run.log")
                result = self.job(log=log).run(timeout=TIMEOUT,
                                               preexec_fn=limits(file_bytes=limit))
                self.assertEqual(result.status, 1)
                with open(log, "rb") as f:
                    content = f.read()
                self.assertLessEqual(len(content), limit)
                self.assertTrue(content == b"" or content.endswith(b"\r\n"), content)

    def test_the_output_gets_the_mode_of_a_new_file_or_keeps_its_own(self):
        os.chmod(self.template, 0o644)
        old_mask = os.umask(0o077)
        self.addCleanup(os.umask, old_mask)
        result = self.job().run(timeout=TIMEOUT)
        self.assertEqual(result.status, 0, result.log)
        self.assertEqual(stat.S_IMODE(os.stat(self.out).st_mode), 0o600)
        # An existing output keeps its mode, and its group where the process
        # may give it.
        os.chmod(self.out, 0o640)
        group = os.stat(self.out).st_gid
        if os.geteuid() == 0:
            group = 100 if group != 100 else 0
            os.chown(self.out, -1, group)
        result = self.job().run(timeout=TIMEOUT)
        self.assertEqual(result.status, 0, result.log)
        self.assertEqual(stat.S_IMODE(os.stat(self.out).st_mode), 0o640)
        self.assertEqual(os.stat(self.out).st_gid, group)
        self.assertIn("Caro Mario", self.merged_text(self.out))


if __name__ == "__main__":
    unittest.main()
